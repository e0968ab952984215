#include "datapath/kernels.h"

#include "datapath/generic.h"
#include "datapath/kernel_code.h"
#include "datapath/radix2.h"
#include "datapath/radix3.h"
#include "datapath/radix4.h"
#include "datapath/radix5.h"
#include "datapath/radix8.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "arith/bits.h"

namespace {

using namespace dpk;

// The butterflies by radix, as a transform library dispatches its passes:
// 2, 3, 4, 5 and 8 their own, any other the generic one.  A known kind
// compiles the loops of its radix alone.
// The radices but 2 and 4, by the stage's radix.
template <typename L, typename P, typename K>
void other_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                 std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    switch (st.radix) {
    case 3:
        radix3_stage(r, st, re, im, first, count, j0, j1);
        break;
    case 5:
        radix5_stage(r, st, re, im, first, count, j0, j1);
        break;
    case 8:
        radix8_stage(r, st, re, im, first, count, j0, j1);
        break;
    default:
        generic_stage(r, st, re, im, first, count, j0, j1);
        break;
    }
}

template <typename L, typename P, typename K>
kernel_counts run_stage(const K& k, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                        std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    rows<L, P, K> r{{k, lanes_of<L>(st)}, {}};
    if constexpr (K::fixed) {
        if constexpr (K::has(f_other))
            other_stage(r, st, re, im, first, count, j0, j1);
        else if constexpr (K::has(f_r4))
            radix4_stage(r, st, re, im, first, count, j0, j1);
        else
            radix2_stage(r, st, re, im, first, count, j0, j1);
    } else if (k.has(f_other)) {
        other_stage(r, st, re, im, first, count, j0, j1);
    } else if (k.has(f_r4)) {
        radix4_stage(r, st, re, im, first, count, j0, j1);
    } else {
        radix2_stage(r, st, re, im, first, count, j0, j1);
    }
    return r.total;
}

// The kinds of stage that have kernels of their own, their flags
// constants, in the lanes they take (32 or 64 bits, or both): the textbook
// datapath's stages, the libraries', an HDL core's.  Every other stage
// runs the general kernel.
struct known_kind_of {
    unsigned flags;
    int lanes;         // 32 or 64
    int tables;        // the sizes of a twiddle entry: 2, 4, 8 bytes (1, 2, 4 summed)
    int product = -1;  // its products' right shift, where it is known
};

constexpr unsigned cmsis2 = f_dif | f_each | f_wrap | f_inner | f_iwrap;
constexpr unsigned cmsis4 = f_r4 | f_dif | f_swap | f_wrap | f_inner;
constexpr unsigned kiss = f_mult | f_wrap | f_in | f_mul | f_inner | f_iwrap;
// Q31: every add wrapping at 32 bits, the inner rule moot.
constexpr unsigned cmsis2_31 = f_dif | f_each | f_wrap | f_adder;
constexpr unsigned cmsis4_31 = f_r4 | f_dif | f_swap | f_wrap | f_adder;
constexpr int t16 = 1, t32 = 2, t64 = 4;
constexpr known_kind_of known[] = {
    {f_mult, 32, t16 | t32},                // textbook
    {f_mult | f_even, 32, t16},             // textbook, halves to even
    {f_mult | f_wrap, 32, t16},             // textbook, wrapping
    {f_mult, 64, t32},                      // textbook, wide
    {f_r4 | kiss, 32, t16},                 // KISS FFT int16: radix 4
    {kiss, 32, t16},                        // its radix-2 stage
    {f_r4 | kiss | f_narrow, 64, t32, 31},  // int32
    {kiss | f_narrow, 64, t32, 31},         //
    {kiss | f_other, 32, t16},              // its radix-3, radix-5, radix-8 and generic stages
    {kiss | f_other, 64, t32, 31},          //
    {cmsis2 | f_mult | f_in, 32, t16},      // CMSIS radix 2 Q15: first stage
    {cmsis2 | f_mult, 32, t16},             // the middle ones
    {cmsis2, 32, t16},                      // the last
    {cmsis2_31 | f_mult | f_in | f_narrow, 64, t32 | t64, 32},  // Q31
    {cmsis2_31 | f_mult | f_narrow, 64, t32 | t64, 32},
    {cmsis2_31, 64, t16},
    {cmsis4 | f_mult | f_in, 32, t16 | t32},  // CMSIS radix 4 Q15: the first stage
    {cmsis4 | f_mult, 32, t16 | t32},         // the middle ones
    {cmsis4, 32, t16},                        // the last
    {f_dif | f_each | f_wrap | f_inner | f_mult | f_in, 32, t16},  // arm_cfft_q15's radix 2
    {cmsis4_31 | f_each | f_mult | f_in | f_left | f_narrow, 64, t32 | t64, 32},
    {cmsis4_31 | f_each | f_mult | f_narrow, 64, t32 | t64, 32},  // Q31
    {cmsis4_31 | f_each, 64, t16},
    {cmsis2_31 | f_mult | f_in | f_left | f_narrow, 64, t32 | t64, 32},  // arm_cfft_q31's
    {f_dif | f_even | f_mult, 32, t32},                                  // an HDL core
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The known kernels are built for processors with AVX2, where the
// compiler's vectors are twice as wide: every call inlined into one
// function built for it.  Others take the general kernel.  Integers alone:
// the words are the same on every path.
#define FFTDATA_KERNEL_AVX2 1
template <typename L, typename TW, unsigned F, int Product>
[[gnu::target("avx2"), gnu::flatten]] kernel_counts
run_known(const kernel_stage& st, std::int32_t* re, std::int32_t* im, std::size_t first,
          std::size_t count, std::size_t j0, std::size_t j1)
{
    return run_stage<L, const TW*>(known_kind<F, Product>{}, st, re, im, first, count, j0, j1);
}

bool has_known()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
template <typename L, typename TW, unsigned F, int Product>
kernel_counts run_known(const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                        std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    return run_stage<L, const TW*>(known_kind<F, Product>{}, st, re, im, first, count, j0, j1);
}

bool has_known() { return true; }
#endif

template <typename L, int Bytes, std::size_t I>
kernel_counts dispatch_one(unsigned flags, const kernel_stage& st, std::int32_t* re,
                           std::int32_t* im, std::size_t first, std::size_t count, std::size_t j0,
                           std::size_t j1, bool* done)
{
    using TW = std::conditional_t<Bytes == 2,
                                  std::int16_t,
                                  std::conditional_t<Bytes == 4, std::int32_t, std::int64_t>>;
    constexpr known_kind_of kk = known[I];
    constexpr int bit = Bytes == 2 ? t16 : Bytes == 4 ? t32 : t64;
    if constexpr (kk.lanes == static_cast<int>(sizeof(L) * 8) && (kk.tables & bit) != 0) {
        if (flags == kk.flags && st.tw_bytes == Bytes &&
            (kk.product < 0 || st.product.right == kk.product)) {
            *done = true;
            return run_known<L, TW, kk.flags, kk.product>(st, re, im, first, count, j0, j1);
        }
    }
    return {};
}

template <typename L, std::size_t I = 0>
kernel_counts dispatch(unsigned flags, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                       std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    if constexpr (I < std::size(known)) {
        bool done = false;
        kernel_counts c = dispatch_one<L, 2, I>(flags, st, re, im, first, count, j0, j1, &done);
        if (!done)
            c = dispatch_one<L, 4, I>(flags, st, re, im, first, count, j0, j1, &done);
        if (!done)
            c = dispatch_one<L, 8, I>(flags, st, re, im, first, count, j0, j1, &done);
        return done ? c : dispatch<L, I + 1>(flags, st, re, im, first, count, j0, j1);
    } else {
        return run_stage<L, any_table>(run_kind{flags}, st, re, im, first, count, j0, j1);
    }
}

template <typename L>
kernel_counts run_lanes(const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                        std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const unsigned flags = flags_of(st);
    if (has_known() && !std::is_same_v<L, i128>)
        return dispatch<L>(flags, st, re, im, first, count, j0, j1);
    return run_stage<L, any_table>(run_kind{flags}, st, re, im, first, count, j0, j1);
}

}  // namespace

kernel_counts kernel_run(const kernel_stage& st, int lanes, std::int32_t* re, std::int32_t* im,
                         std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    if (lanes == 32)
        return run_lanes<std::int32_t>(st, re, im, first, count, j0, j1);
    if (lanes == 64)
        return run_lanes<std::int64_t>(st, re, im, first, count, j0, j1);
    return run_lanes<i128>(st, re, im, first, count, j0, j1);
}

namespace {

// Bounds on magnitudes, exact in 128 bits.
u128 pow2(int k) { return static_cast<u128>(1) << k; }

struct bounds {
    u128 most = 0;  // of any value held on the way
    void see(u128 v)
    {
        if (v > most)
            most = v;
    }
    // Of R(v, k) for |v| <= b, and the value before the shift.
    u128 shift(u128 b, const kernel_shift& s)
    {
        const u128 left = b << s.left;
        const auto mag = [](i128 a) { return static_cast<u128>(a < 0 ? -a : a); };
        const u128 add = std::max(mag(s.add), mag(s.add + s.neg));
        see(left + add + 1);
        return (left >> s.right) + (add >> s.right) + 1;
    }
    // Of a rule's result.
    static u128 rule(u128 b, const kernel_rule& r)
    {
        const u128 most = pow2(r.width - 1);
        return r.active && b > most ? most : b;
    }
    u128 sum(u128 a, u128 b, const kernel_rule& adder)
    {
        see(a + b);
        return rule(a + b, adder);
    }
};

}  // namespace

kernel_lanes_of kernel_lanes(const kernel_stage& st)
{
    // Bounds grow through the steps of the butterfly as the kernel takes
    // them; each shift's rounding adds at most its half (or 2^k - 1).
    bounds b;
    u128 x = pow2(st.width_in - 1);
    b.see(x);
    if (st.in_active) {
        const auto mul = static_cast<u128>(st.in_mul < 0 ? -st.in_mul : st.in_mul);
        b.see(x * mul);
        x = b.shift(x * mul, st.in);
    }
    const auto c = static_cast<u128>(st.tw_part);
    const auto csum = static_cast<u128>(st.tw_sum);
    // The largest multiplier input: within 32 bits where below 2^31, or
    // brought there by a rule of 32 bits or fewer.
    bool narrow = true;
    const auto into = [&](u128 d, bool ruled) {
        if (!(d < pow2(31) || (ruled && st.inner.width <= 32)))
            narrow = false;
    };
    const auto product = [&](u128 d) {
        if (!st.each) {
            b.see(d * csum);
            return b.shift(d * csum, st.product);
        }
        b.see(d * c);
        const u128 one = b.shift(d * c, st.product);
        return b.sum(one, one, st.adder);
    };
    // The untwiddled operand in time: its shift, then its scale.
    const auto untwiddled = [&](u128 v) {
        v = b.shift(v, st.other);
        if (st.other_scaled) {
            const auto f = static_cast<u128>(st.other_scale < 0 ? -st.other_scale : st.other_scale);
            b.see(v * f);
            return v * f;
        }
        return b.shift(v, st.scaled);
    };
    if (st.dif)
        x = b.shift(x, st.other);
    // The operand entering the multiplier: its shift first.
    const auto product_of = product;
    const auto product_in = [&](u128 d) { return product_of(b.shift(d, st.twiddled)); };
    if (st.radix != 2 && st.radix != 4) {
        // Radix 3, 5, generic (in time): the products of the inputs, sums
        // of r of them, their products again (radix 3, 5), sums of r more.
        into(x, false);
        narrow = false;
        const auto r = static_cast<u128>(st.radix);
        const u128 t = std::max(x, product_in(x));
        const u128 level = bounds::rule(b.sum(r * t, 0, st.adder), st.inner);
        const u128 again = b.shift(level * c, st.product);
        b.see(level * c);
        const u128 s = b.sum(level, r * again, st.adder);
        b.shift(s, st.out0);
        b.shift(s, st.outk);
    } else if (st.radix == 2) {
        if (!st.dif) {
            into(x, false);
            const u128 t = product_in(x);
            const u128 a = untwiddled(x);
            const u128 s = b.sum(a, t, st.adder);
            b.shift(s, st.out0);
            b.shift(s, st.outk);
        } else {
            const u128 s = b.sum(x, x, st.adder);
            b.shift(s, st.out0);
            const bool ruled = st.multiplier && st.inner.active;
            const u128 d = st.multiplier ? bounds::rule(s, st.inner) : s;
            into(d, ruled);
            b.shift(product_in(d), st.outk);
        }
    } else {
        u128 t0 = x;
        u128 tq = x;
        if (!st.dif) {
            into(x, false);
            tq = product_in(x);
            t0 = untwiddled(x);
        }
        const u128 l1 =
            bounds::rule(b.sum(t0 > tq ? t0 : tq, t0 > tq ? t0 : tq, st.adder), st.inner);
        const u128 s0 = b.shift(l1, st.level0);
        const u128 sk = b.shift(l1, st.levelk);
        const u128 z0 = b.sum(s0, s0, st.adder);
        const u128 zk = b.sum(sk, sk, st.adder);
        b.shift(z0, st.out0);
        if (!st.dif) {
            b.shift(zk, st.outk);
        } else {
            const bool ruled = st.multiplier && st.inner.active;
            const u128 d = st.multiplier ? bounds::rule(zk, st.inner) : zk;
            into(d, ruled);
            b.shift(product_in(d), st.outk);
        }
    }
    // Shifts by a lane's width or more are refused in the lanes' type.
    int most_shift = 0;
    for (const kernel_shift* s : kernel_shifts(st))
        most_shift = std::max({most_shift, s->left, s->right});
    narrow = narrow && st.tw_bytes <= 4;  // every twiddle within 32 bits
    if (b.most < pow2(31) && most_shift < 31)
        return {32, false};
    if (b.most < pow2(63) && most_shift < 63)
        return {64, narrow};
    if (b.most < pow2(126))
        return {128, narrow};
    return {0, false};
}
