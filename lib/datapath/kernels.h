// The stage loops of the datapath (datapath.h), inside the library: one
// stage's butterflies over a span of the memory, in integer lanes as wide
// as the stage's values need and no wider.
#ifndef FFTDATA_DATAPATH_KERNELS_H
#define FFTDATA_DATAPATH_KERNELS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "arith/bits.h"
#include "datapath/rules.h"

// A shift R(v, k), resolved by its rounding rule (rules.h).
using kernel_shift = shift_terms;

// A rule that brings a value into the range lo ... hi of w bits: where it
// is active, by saturation or (wrap) modulo 2^w.
struct kernel_rule {
    bool active = false;
    bool wrap = false;
    int width = 32;
};

// One stage, every value resolved.
struct kernel_stage {
    int radix = 2;
    bool dif = false;
    bool inverse = false;
    std::size_t span = 2;
    std::size_t h = 1;
    int width_in = 16;  // of the words it reads
    // Radix 4: the places of legs 1 and 2 exchanged (the inputs' in time,
    // the outputs' in frequency), so that the memory is in bit-reversed
    // order at the start (end).
    bool swap = false;
    // 1. the input's scaling: R(x m, in) where in_active (m = 1 for a shift)
    bool in_active = false;
    bool in_multiply = false;
    std::int64_t in_mul = 1;
    kernel_shift in;
    // 3. radix 4: the level-2 operands' shifts
    kernel_shift level0, levelk;
    // 5. the products: sum (fused too, with P = 0 here), or each term
    // rounded, re = RP(x.re c) + sa RP(sb x.im u), im = RP(x.im c) + sc
    // RP(x.re u), u the stored value of the table
    bool each = false;
    int sa = 1, sb = 1, sc = 1;
    kernel_shift product;
    bool multiplier = true;     // the stage has one: the inner rule acts on its inputs
    kernel_shift scaled;        // in time, the untwiddled input's scale: left by P where fused
    bool other_scaled = false;  // in time, fused: the untwiddled input times other_scale instead
    std::int64_t other_scale = 1;
    // 3. where a stage scales before its sums: the operand entering the
    // multiplier (twiddled), the untwiddled ones (other: in time input 0,
    // in frequency every input after its --input-shift)
    kernel_shift twiddled, other;
    // 6. the outputs' shifts (fused: with P more)
    kernel_shift out0, outk;
    kernel_rule outer, inner, adder;
    // The twiddles: for q = 1 ... r - 1, c[0..h) then u[0..h), entries of
    // tw_bytes bytes; the largest |c| or |u|, and |c| + |u|.
    const void* tw = nullptr;
    int tw_bytes = 4;
    std::int64_t tw_part = 0;
    std::int64_t tw_sum = 0;
    bool narrow = false;  // the multiplier's inputs and twiddles lie within 32 bits (kernel_lanes)
    // Exact trivial twiddles whose products the rounding would not give
    // back (add:C with C >= 2^P): the table holds 2c + 1, 2u of them (c, u
    // of 0 and +-1, applied without rounding), 2c, 2u of the others.
    bool marked = false;
};

// Every shift of a stage, for what looks at them all.
inline std::array<const kernel_shift*, 9> kernel_shifts(const kernel_stage& st)
{
    return {&st.in,
            &st.level0,
            &st.levelk,
            &st.product,
            &st.scaled,
            &st.out0,
            &st.outk,
            &st.twiddled,
            &st.other};
}

struct kernel_counts {
    std::int64_t outer = 0;
    std::int64_t inner = 0;
    std::int64_t adder = 0;
};

// The bits of the lanes that the stage's values need, from its widths,
// shifts and twiddles: 32, 64 or 128; 0 where they would need more.  And
// (narrow) whether the multiplier's inputs lie within 32 bits, where wider
// lanes multiply them as 32-bit values.
struct kernel_lanes_of {
    int bits = 0;
    bool narrow = false;
};
kernel_lanes_of kernel_lanes(const kernel_stage& st);

// The stage over the points first ... first + count - 1 of re and im
// (whole groups of span points), the butterflies j0 <= j < j1 of each
// group, in lanes of that many bits.
kernel_counts kernel_run(const kernel_stage& st, int lanes, std::int32_t* re, std::int32_t* im,
                         std::size_t first, std::size_t count, std::size_t j0, std::size_t j1);

#endif
