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
    int lanes;           // 32 or 64
    int tables;          // the sizes of a twiddle entry: 2, 4, 8 bytes (1, 2, 4 summed)
    int product = -1;    // its products' right shift, where it is known
    bool floor = false;  // and that they are floored
};

constexpr unsigned cmsis2 = f_dif | f_each | f_wrap | f_inner | f_iwrap;
constexpr unsigned cmsis4 = f_r4 | f_dif | f_swap | f_wrap | f_inner | f_level;
constexpr unsigned kiss = f_mult | f_wrap | f_in | f_mul | f_inner | f_iwrap;
constexpr unsigned kiss_real = f_mult | f_wrap | f_in | f_mul | f_adder;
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
    {f_r4 | kiss | f_narrow, 32, t32, 31},  // int32, wide
    {kiss | f_narrow, 32, t32, 31},         //
    // kiss_fftr's complex part at 32 bits: every add wrapping in C's int.
    {f_r4 | kiss_real | f_narrow, 32, t32, 31},
    {kiss_real | f_narrow, 32, t32, 31},
    {kiss | f_other, 32, t16},          // its radix-3, radix-5, radix-8 and generic stages
    {kiss | f_other, 64, t32, 31},      //
    {cmsis2 | f_mult | f_in, 32, t16},  // CMSIS radix 2 Q15: first stage
    {cmsis2 | f_mult, 32, t16},         // the middle ones
    {cmsis2 | f_unit, 32, t16},         // the last
    // Q31, wide: 32-bit lanes, the products in 64 bits.
    {cmsis2_31 | f_mult | f_in | f_narrow, 32, t32, 32},
    {cmsis2_31 | f_mult | f_narrow, 32, t32, 32},
    {cmsis2_31 | f_narrow | f_unit, 32, t16},
    {cmsis4 | f_mult | f_in, 32, t16 | t32},  // CMSIS radix 4 Q15: the first stage
    {cmsis4 | f_mult, 32, t16 | t32},         // the middle ones
    {cmsis4 | f_unit, 32, t16},               // the last
    {f_dif | f_each | f_wrap | f_inner | f_mult | f_in, 32, t16},  // arm_cfft_q15's radix 2
    {cmsis4_31 | f_each | f_mult | f_in | f_left | f_narrow, 32, t32, 32, true},  // Q31, wide
    {cmsis4_31 | f_each | f_mult | f_narrow, 32, t32, 32, true},
    {cmsis4_31 | f_each | f_narrow | f_unit, 32, t16},
    {cmsis2_31 | f_mult | f_in | f_left | f_narrow, 32, t32, 32},  // arm_cfft_q31's
    {f_dif | f_even | f_mult, 32, t32},                            // an HDL core
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The known kernels are built for processors with AVX2, where the
// compiler's vectors are twice as wide: every call inlined into one
// function built for it.  Others take the general kernel.  Integers alone:
// the words are the same on every path.
#define FFTDATA_KERNEL_AVX2 1
template <typename L, typename TW, unsigned F, int Product, bool Floor>
[[gnu::target("avx2"), gnu::flatten]] kernel_counts
run_known(const kernel_stage& st, std::int32_t* re, std::int32_t* im, std::size_t first,
          std::size_t count, std::size_t j0, std::size_t j1)
{
    return run_stage<L, const TW*>(
        known_kind<F, Product, Floor>{}, st, re, im, first, count, j0, j1);
}

bool has_known()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
template <typename L, typename TW, unsigned F, int Product, bool Floor>
kernel_counts run_known(const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                        std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    return run_stage<L, const TW*>(
        known_kind<F, Product, Floor>{}, st, re, im, first, count, j0, j1);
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
        const kernel_shift& p = st.product;
        if (flags == kk.flags && st.tw_bytes == Bytes &&
            (kk.product < 0 || p.right == kk.product) &&
            (!kk.floor || (p.add == 0 && p.neg == 0 && p.odd == 0))) {
            *done = true;
            return run_known<L, TW, kk.flags, kk.product, kk.floor>(
                st, re, im, first, count, j0, j1);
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

u128 magnitude(i128 a) { return static_cast<u128>(a < 0 ? -a : a); }

// The bounds of a stage's values, for its lanes: of every value held (in
// 32-bit lanes with 64-bit products, wide, of the values the 32-bit lanes
// hold), and, wide, whether every step there is exact: the products in 64
// bits and back within 32, the adds that wrap at 32 bits modulo 2^32 (told
// by their signs), any other value within 32 bits.
struct bounds {
    bool wide = false;
    bool unit = false;  // wide: every product x itself (unit_twiddles)
    bool exact = true;
    u128 most = 0;
    u128 products = 0;  // wide: of the products before their shift
    void see(u128 v)
    {
        if (v > most)
            most = v;
    }
    // Wide: whether R(v, k) takes every 32-bit value |v| <= b within 32
    // bits at each step: v shifted left, the rounding's terms added (add,
    // neg more below zero, odd at most where above zero).
    static bool within(u128 b, const kernel_shift& s)
    {
        const i128 top = (static_cast<i128>(1) << 31) - 1;
        const i128 hi = std::min(static_cast<i128>(b), top) << s.left;
        const i128 lo = -(static_cast<i128>(std::min(b, pow2(31))) << s.left);
        const i128 odd_lo = std::min(s.odd, i128{0});
        const i128 odd_hi = std::max(s.odd, i128{0});
        const i128 below = s.add + s.neg;
        return hi <= top && lo >= -top - 1 && hi + s.add + odd_hi <= top &&
               s.add + odd_lo >= -top - 1 && below + odd_hi - 1 <= top &&
               lo + below + odd_lo >= -top - 1;
    }
    // Of R(v, k) for |v| <= b, and the value before the shift.
    u128 shift(u128 b, const kernel_shift& s)
    {
        const u128 left = b << s.left;
        const u128 add = std::max(magnitude(s.add), magnitude(s.add + s.neg));
        if (wide)
            exact = exact && within(b, s);
        else
            see(left + add + 1);
        return (left >> s.right) + (add >> s.right) + 1;
    }
    // Of a product's shift: its value before the shift d.
    u128 product(u128 d, const kernel_shift& s)
    {
        if (!wide) {
            see(d);
            return shift(d, s);
        }
        if (unit)
            return d;
        const u128 left = d << s.left;
        const u128 add = std::max(magnitude(s.add), magnitude(s.add + s.neg));
        products = std::max(products, left + add + 1);
        const u128 r = (left >> s.right) + (add >> s.right) + 1;
        exact = exact && r < pow2(31);
        return r;
    }
    // Of a rule's result.
    static u128 rule(u128 b, const kernel_rule& r)
    {
        const u128 most = pow2(r.width - 1);
        return r.active && b > most ? most : b;
    }
    // Of a sum of bound s through the adders' rule (wide: told by the signs).
    u128 sum_of(u128 s, const kernel_rule& adder)
    {
        if (!(wide && adder.active))
            see(s);
        return rule(s, adder);
    }
    u128 sum(u128 a, u128 b, const kernel_rule& adder) { return sum_of(a + b, adder); }
    // Of a sum of bound s that goes to the outputs' rule shifted by 0 bits
    // where unshifted: wide, with no adders' rule, told by the signs where
    // the outputs wrap (at 32 bits).
    u128 output_sum(u128 s, const kernel_stage& st, bool unshifted)
    {
        if (wide && !st.adder.active && st.outer.wrap && unshifted)
            return pow2(31);
        return sum_of(s, st.adder);
    }
    // Of the sum of two products each rounded by s, their values before
    // the shifts within d together: each rounding adds less than 2.
    static u128 two_products(u128 d, const kernel_shift& s)
    {
        const u128 add = std::max(magnitude(s.add), magnitude(s.add + s.neg));
        return (((d << s.left) + 2 * (add + 1)) >> s.right) + 3;
    }
};

// The bounds through the steps of the butterfly as the kernel takes them;
// whether the multiplier's inputs lie within 32 bits (narrow).
bool walk(const kernel_stage& st, bounds& b)
{
    // Each shift's rounding adds at most its half (or 2^k - 1).
    u128 x = pow2(st.width_in - 1);
    if (!b.wide)
        b.see(x);
    if (st.in_active) {
        const auto mul = static_cast<u128>(st.in_mul < 0 ? -st.in_mul : st.in_mul);
        if (b.wide) {
            x = st.in_multiply ? b.product(x * mul, st.in) : b.shift(x, st.in);
        } else {
            b.see(x * mul);
            x = b.shift(x * mul, st.in);
        }
    }
    const auto unshifted = [](const kernel_shift& s) { return s.left == 0 && s.right == 0; };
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
        if (!st.each)
            return b.product(d * csum, st.product);
        const u128 one = b.product(d * c, st.product);
        // Wide: x.re c and x.im u are within d (|c| + |u|) together.
        const u128 two = b.wide ? bounds::two_products(d * csum, st.product) : one + one;
        return b.sum_of(std::min(one + one, two), st.adder);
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
        b.exact = false;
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
            const u128 s = b.output_sum(a + t, st, unshifted(st.out0) && unshifted(st.outk));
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
        const u128 z0 = b.output_sum(s0 + s0, st, unshifted(st.out0));
        const u128 zk =
            st.dif ? b.sum(sk, sk, st.adder) : b.output_sum(sk + sk, st, unshifted(st.outk));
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
    return narrow;
}

// Whether the stage runs wide: 32-bit lanes, its products in 64 bits.
// Radix 2 and 4 alone, with every rule at 32 bits (within which any value
// of the lanes lies: a rule of 32 bits leaves it as it is), twiddles of 32
// bits, each step exact in its lanes; no table of marked trivial twiddles.
bool runs_wide(const kernel_stage& st)
{
    if ((st.radix != 2 && st.radix != 4) || st.marked || st.tw_bytes > 4 || st.outer.width != 32 ||
        (st.inner.active && st.inner.width != 32) || (st.adder.active && st.adder.width != 32))
        return false;
    bounds w;
    w.wide = true;
    w.unit = unit_twiddles(st);
    walk(st, w);
    // The shifts in the lanes below 32 bits; the products' (and a
    // multiplied input's) in 64.
    int most_shift = 0;
    for (const kernel_shift* s : kernel_shifts(st))
        if (s != &st.product && !(s == &st.in && st.in_multiply))
            most_shift = std::max({most_shift, s->left, s->right});
    return w.exact && w.most < pow2(31) && w.products < pow2(63) && most_shift < 31 &&
           st.product.left < 31 && st.product.right < 63 && st.in.left < 31 && st.in.right < 63;
}

}  // namespace

kernel_lanes_of kernel_lanes(const kernel_stage& st)
{
    bounds b;
    bool narrow = walk(st, b);
    // Shifts by a lane's width or more are refused in the lanes' type.
    int most_shift = 0;
    for (const kernel_shift* s : kernel_shifts(st))
        most_shift = std::max({most_shift, s->left, s->right});
    narrow = narrow && st.tw_bytes <= 4;  // every twiddle within 32 bits
    if (b.most < pow2(31) && most_shift < 31)
        return {32, false};
    if (runs_wide(st))
        return {32, true};
    if (b.most < pow2(63) && most_shift < 63)
        return {64, narrow};
    if (b.most < pow2(126))
        return {128, narrow};
    return {0, false};
}
