// The code that every butterfly of the datapath's kernels (kernels.h) is
// made of: the flags of a stage, a stage's constants in its lanes, the
// steps of a butterfly (shifts, rules, products; rules.h's arithmetic),
// the rows that count what the rules did, and the twiddle tables.  Each
// radix's butterfly and loops are a file of their own (radix2.h,
// radix4.h), registered in kernels.cpp.
#ifndef FFTDATA_DATAPATH_KERNEL_CODE_H
#define FFTDATA_DATAPATH_KERNEL_CODE_H

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>

#include "arith/bits.h"
#include "datapath/kernels.h"

namespace dpk {

// What a stage's butterflies do, as flags: the kernel of a known set of
// flags has them as constants (its arithmetic inlined, the rest
// dropped), the general one reads them at run time.  Both are the same
// code, so they give the same words.
enum : unsigned {
    f_r4 = 1u << 0,       // radix 4
    f_dif = 1u << 1,      // decimation in frequency
    f_each = 1u << 2,     // each product rounded on its own
    f_wrap = 1u << 3,     // the outputs wrap (else saturate)
    f_even = 1u << 4,     // some shift rounds halves to even
    f_left = 1u << 5,     // some shift goes left
    f_in = 1u << 6,       // the inputs are scaled
    f_mul = 1u << 7,      // by a multiplication
    f_inner = 1u << 8,    // an inner rule acts
    f_iwrap = 1u << 9,    // it wraps (else saturates)
    f_adder = 1u << 10,   // the adds wrap at a width
    f_mult = 1u << 11,    // the stage has a multiplier (its inputs pass the inner rule)
    f_swap = 1u << 12,    // radix 4: the memory of the legs 1 and 2 exchanged
    f_narrow = 1u << 13,  // the multiplier's inputs and twiddles lie within 32 bits
    f_sign = 1u << 14,    // some shift rounds values below zero otherwise
    f_other = 1u << 15,   // a radix but 2 and 4 (no known kind)
    f_place = 1u << 16,   // a shift before the sums or the multiplier, or --other-scale
    f_marked = 1u << 17   // exact trivial twiddles marked in the table (kernel_stage::marked)
};

// A kind may know its products' right shift too (product: -1 where it
// does not): a constant shift of 64-bit lanes is the cheaper one.
struct run_kind {
    static constexpr bool fixed = false;
    static constexpr int product = -1;
    unsigned flags;
    bool has(unsigned f) const { return (flags & f) != 0; }
};

template <unsigned F, int Product = -1> struct known_kind {
    static constexpr bool fixed = true;
    static constexpr int product = Product;
    static constexpr bool has(unsigned f) { return (F & f) != 0; }
};

// The loops along the butterflies of a group: no two of their iterations
// touch one place, which GCC cannot prove of the pointers once the rows are
// inlined (Clang keeps their restrict).
#if defined(__GNUC__) && !defined(__clang__)
#define FFTDATA_IVDEP _Pragma("GCC ivdep")
#else
#define FFTDATA_IVDEP
#endif

template <typename L> struct unsigned_type {
    using type = std::make_unsigned_t<L>;
};
template <> struct unsigned_type<i128> {
    using type = u128;
};
template <typename L> using unsigned_of = typename unsigned_type<L>::type;

// The counts kept in the lanes' own type, which vectorises with them:
// a call counts at most 2^27 values.
template <typename L> using count_of = std::conditional_t<std::is_same_v<L, i128>, std::int64_t, L>;

template <typename L> struct lane_shift {
    L add, neg, odd;
    int left, right;
};

template <typename L> struct lane_rule {
    L lo, hi;
    unsigned_of<L> mask;
};

// A stage's constants in the lanes' type.
template <typename L> struct lanes {
    lane_shift<L> in, level0, levelk, product, scaled, out0, outk, twiddled, other;
    L in_mul, other_scale;
    lane_rule<L> outer, inner, adder;
    L na, nb, nc, ninv;  // 0, or -1 to negate
};

template <typename L> lane_shift<L> lane_of(const kernel_shift& s)
{
    return {static_cast<L>(s.add), static_cast<L>(s.neg), static_cast<L>(s.odd), s.left, s.right};
}

template <typename L> lane_rule<L> lane_of(const kernel_rule& r)
{
    using U = unsigned_of<L>;
    const int w = r.width;
    const L lo = static_cast<L>(-(static_cast<i128>(1) << (w - 1)));
    const L hi = static_cast<L>((static_cast<i128>(1) << (w - 1)) - 1);
    const U mask = static_cast<U>((static_cast<u128>(1) << w) - 1);
    return {lo, hi, mask};
}

inline unsigned flags_of(const kernel_stage& st)
{
    // Radix 2 and 4 apply the inner rule to sums alone: where the adders
    // wrap at its width or narrower, it never acts.
    const bool inner = st.inner.active && !((st.radix == 2 || st.radix == 4) && st.adder.active &&
                                            st.adder.width <= st.inner.width);
    const auto all = kernel_shifts(st);
    const auto some = [&](auto term) {
        return std::any_of(all.begin(), all.end(), [&](const kernel_shift* s) { return term(*s); });
    };
    const bool flags[] = {st.radix == 4,
                          st.dif,
                          st.each,
                          st.outer.wrap,
                          some([](const kernel_shift& s) { return s.odd != 0; }),
                          some([](const kernel_shift& s) { return s.left != 0; }),
                          st.in_active,
                          st.in_active && st.in_multiply,
                          inner,
                          inner && st.inner.wrap,
                          st.adder.active,
                          st.multiplier,
                          st.swap,
                          st.narrow,
                          some([](const kernel_shift& s) { return s.neg != 0; }),
                          st.radix != 2 && st.radix != 4,
                          st.twiddled.right != 0 || st.twiddled.left != 0 || st.other.right != 0 ||
                              st.other.left != 0 || st.other_scaled,
                          st.marked};
    unsigned f = 0;
    for (std::size_t i = 0; i < std::size(flags); ++i)
        if (flags[i])
            f |= 1u << i;
    return f;
}

// A stage's arithmetic: its constants and counts held by value, so that
// a row's copy of them lives in registers.
template <typename L, typename K> struct stage_code {
    using lane = L;
    using C = count_of<L>;
    K k;
    lanes<L> s;
    // Of each rule, the values it left as they were (counted where that is
    // one compare and one subtract), and how many it saw.
    C outer = 0, inner = 0, adder = 0;
    std::int64_t seen_outer = 0, seen_inner = 0, seen_adder = 0;

    // R(v, k) of a resolved shift.
    FFTDATA_INLINE L shift(L v, const lane_shift<L>& r) const
    {
        return shift_by<L>(
            v, r.left, r.right, r.add, r.neg, r.odd, k.has(f_left), k.has(f_sign), k.has(f_even));
    }

    // v brought into the rule's range, saturated or wrapped, and counted.
    FFTDATA_INLINE L bring(L v, const lane_rule<L>& r, bool wrap, C* n, std::int64_t* seen) const
    {
        using U = unsigned_of<L>;
        const L y = wrap ? wrapped_to<L, U>(v, r.lo, r.mask) : saturated_to<L, U>(v, r.lo, r.hi);
        *n = static_cast<C>(*n + static_cast<C>(y == v));
        ++*seen;
        return y;
    }

    FFTDATA_INLINE L add(L v)
    {
        return k.has(f_adder) ? bring(v, s.adder, true, &adder, &seen_adder) : v;
    }
    FFTDATA_INLINE L in_rule(L v)
    {
        return k.has(f_inner) ? bring(v, s.inner, k.has(f_iwrap), &inner, &seen_inner) : v;
    }
    FFTDATA_INLINE L out(L v, const lane_shift<L>& r)
    {
        return bring(shift(v, r), s.outer, k.has(f_wrap), &outer, &seen_outer);
    }
    FFTDATA_INLINE static L neg(L v, L m) { return static_cast<L>((v ^ m) - m); }

    // The input's scaling.
    FFTDATA_INLINE L scale(std::int32_t x) const
    {
        L v = x;
        if (k.has(f_in)) {
            if (k.has(f_mul))
                v = static_cast<L>(v * s.in_mul);
            v = shift(v, s.in);
        }
        if (k.has(f_place) && k.has(f_dif))
            v = shift(v, s.other);
        return v;
    }

    // In time: the untwiddled input's shift before the sums, then its
    // scale to a fused sum's (2^P, or --other-scale).
    FFTDATA_INLINE L untwiddled(L v) const
    {
        if (k.has(f_place))
            v = shift(v, s.other);
        if (k.has(f_place) && s.other_scale != 1)
            return static_cast<L>(v * s.other_scale);
        return shift(v, s.scaled);
    }

    // x times the twiddle (c, u), x first shifted by --twiddled-shift
    // (placed: a twiddle's operand, not a product inside the butterfly).
    // Where they lie within 32 bits in wider lanes, they are taken as
    // 32-bit values: the same values, multiplied as such.
    FFTDATA_INLINE void times(L xr, L xi, L c, L u, L* pr, L* pi, bool placed = true)
    {
        if (k.has(f_place) && placed) {
            xr = shift(xr, s.twiddled);
            xi = shift(xi, s.twiddled);
        }
        if (k.has(f_marked)) {
            // 2c + 1, 2u of an exact trivial twiddle (parts 0 or +-1, no
            // rounding), 2c, 2u of the others.
            const bool trivial = (c & 1) != 0;
            c = static_cast<L>(c >> 1);
            u = static_cast<L>(u >> 1);
            if (trivial) {
                rotated(xr, xi, c, u, pr, pi);
                return;
            }
        }
        if (k.has(f_narrow)) {
            xr = static_cast<L>(static_cast<std::int32_t>(xr));
            xi = static_cast<L>(static_cast<std::int32_t>(xi));
            c = static_cast<L>(static_cast<std::int32_t>(c));
            u = static_cast<L>(static_cast<std::int32_t>(u));
        }
        if (!k.has(f_each)) {
            *pr = product(static_cast<L>(xr * c - xi * u));
            *pi = product(static_cast<L>(xi * c + xr * u));
            return;
        }
        const L a = product(static_cast<L>(xr * c));
        const L b = product(neg(static_cast<L>(xi * u), s.nb));
        *pr = add(static_cast<L>(a + neg(b, s.na)));
        const L d = product(static_cast<L>(xi * c));
        const L e = product(static_cast<L>(xr * u));
        *pi = add(static_cast<L>(d + neg(e, s.nc)));
    }

    // x times an exact trivial twiddle (c, u of 0 and +-1), as times()
    // but for the products' rounding.
    FFTDATA_INLINE void rotated(L xr, L xi, L c, L u, L* pr, L* pi)
    {
        if (!k.has(f_each)) {
            *pr = static_cast<L>(xr * c - xi * u);
            *pi = static_cast<L>(xi * c + xr * u);
            return;
        }
        *pr = add(static_cast<L>(xr * c + neg(neg(static_cast<L>(xi * u), s.nb), s.na)));
        *pi = add(static_cast<L>(xi * c + neg(static_cast<L>(xr * u), s.nc)));
    }

    // A product's shift, by a constant where the kind knows it.
    FFTDATA_INLINE L product(L v) const
    {
        if constexpr (K::product >= 0)
            return shift_by<L>(v,
                               0,
                               K::product,
                               s.product.add,
                               s.product.neg,
                               s.product.odd,
                               false,
                               k.has(f_sign),
                               k.has(f_even));
        else
            return shift(v, s.product);
    }
};

// The multiplier's input register acts only where there is a multiplier.
template <typename L> lanes<L> lanes_of(const kernel_stage& st)
{
    lanes<L> s{};
    s.in = lane_of<L>(st.in);
    s.twiddled = lane_of<L>(st.twiddled);
    s.other = lane_of<L>(st.other);
    s.other_scale = static_cast<L>(st.other_scale);
    s.level0 = lane_of<L>(st.level0);
    s.levelk = lane_of<L>(st.levelk);
    s.product = lane_of<L>(st.product);
    s.scaled = lane_of<L>(st.scaled);
    s.out0 = lane_of<L>(st.out0);
    s.outk = lane_of<L>(st.outk);
    s.in_mul = static_cast<L>(st.in_mul);
    s.outer = lane_of<L>(st.outer);
    s.inner = lane_of<L>(st.inner);
    s.adder = lane_of<L>(st.adder);
    s.na = st.sa < 0 ? L{-1} : L{0};
    s.nb = st.sb < 0 ? L{-1} : L{0};
    s.nc = st.sc < 0 ? L{-1} : L{0};
    s.ninv = st.inverse ? L{-1} : L{0};
    return s;
}

// Where the butterflies of a group are fewer than a vector's lanes, the
// loops run twiddle by twiddle across the groups; otherwise group by
// group along the twiddles, which the compiler vectorises.
constexpr std::size_t short_rows = 8;

template <typename L, typename P, typename K> struct rows {
    using code_t = stage_code<L, K>;
    code_t proto;
    kernel_counts total;

    void add(const code_t& c)
    {
        total.outer += c.seen_outer - static_cast<std::int64_t>(c.outer);
        total.inner += c.seen_inner - static_cast<std::int64_t>(c.inner);
        total.adder += c.seen_adder - static_cast<std::int64_t>(c.adder);
    }
};

// The twiddles of the general kernel: entries of 2, 4 or 8 bytes, each
// read by its size.
struct any_table {
    const char* p;
    int bytes;
    any_table operator+(std::size_t k) const
    {
        return {p + k * static_cast<std::size_t>(bytes), bytes};
    }
    std::int64_t operator[](std::size_t j) const
    {
        const char* at = p + j * static_cast<std::size_t>(bytes);
        if (bytes == 2) {
            std::int16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        if (bytes == 4) {
            std::int32_t v;
            std::memcpy(&v, at, 4);
            return v;
        }
        std::int64_t v;
        std::memcpy(&v, at, 8);
        return v;
    }
};

template <typename P> P table_of(const kernel_stage& st)
{
    if constexpr (std::is_same_v<P, any_table>)
        return {static_cast<const char*>(st.tw), st.tw_bytes};
    else
        return static_cast<P>(st.tw);
}

// f(H) for the short groups of H = 1, 2 or 4 butterflies (a constant) run
// whole; whether it was.
template <typename F> bool short_groups(std::size_t h, bool whole, F f)
{
    if (!whole)
        return false;
    if (h == 1)
        f(std::integral_constant<std::size_t, 1>{});
    else if (h == 2)
        f(std::integral_constant<std::size_t, 2>{});
    else if (h == 4)
        f(std::integral_constant<std::size_t, 4>{});
    else
        return false;
    return true;
}

}  // namespace dpk

#endif
