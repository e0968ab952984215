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
    f_narrow = 1u << 13,  // the multiplier's inputs and twiddles lie within 32 bits (wide)
    f_sign = 1u << 14,    // some shift rounds values below zero otherwise
    f_other = 1u << 15,   // a radix but 2 and 4 (no known kind)
    f_place = 1u << 16,   // a shift before the sums or the multiplier, or --other-scale
    f_unit = 1u << 17,    // in frequency, every twiddle 1 and the products unshifted
    f_level = 1u << 18,   // radix 4: some level-2 operand shifted
    f_marked = 1u << 19   // exact trivial twiddles marked in the table (kernel_stage::marked)
};

// A kind may know its products' right shift too (product: -1 where it
// does not), and that they are floored (no term added): a constant shift
// of 64-bit lanes is the cheaper one.
struct run_kind {
    static constexpr bool fixed = false;
    static constexpr int product = -1;
    static constexpr bool floor = false;
    unsigned flags;
    bool has(unsigned f) const { return (flags & f) != 0; }
};

template <unsigned F, int Product = -1, bool Floor = false> struct known_kind {
    static constexpr bool fixed = true;
    static constexpr int product = Product;
    static constexpr bool floor = Floor;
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

// The type of a product where the lanes are of 32 bits and the products
// wider (f_narrow there: wide, kernel_lanes): 64 bits; in other lanes the
// lanes' own.
template <typename L>
using wide_of = std::conditional_t<std::is_same_v<L, std::int32_t>, std::int64_t, L>;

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
    lane_shift<wide_of<L>> wide, wide_in;  // the products' and the inputs' scaling's, wide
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

// Whether every twiddle of the stage is 1 (c = 1, u = 0) and its products
// unshifted, as in a stage without a multiplier whose butterflies are of
// one twiddle: each product is then its input itself.  (In frequency the
// input has passed the adds' rule, which then leaves the sum of a product
// and 0 as it is.)
inline bool unit_twiddles(const kernel_stage& st)
{
    const kernel_shift& p = st.product;
    const std::size_t h = st.h;
    const auto r = static_cast<std::size_t>(st.radix);
    if (st.tw == nullptr || st.tw_part != 1 || (r - 1) * 2 * h > 64 || p.left != 0 ||
        p.right != 0 || p.add != 0 || p.neg != 0 || p.odd != 0)
        return false;
    const any_table t = table_of<any_table>(st);
    for (std::size_t q = 0; q + 1 < r; ++q)
        for (std::size_t j = 0; j < h; ++j)
            if (t[2 * q * h + j] != 1 || t[2 * q * h + h + j] != 0)
                return false;
    return true;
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
    const bool place = st.twiddled.right != 0 || st.twiddled.left != 0 || st.other.right != 0 ||
                       st.other.left != 0 || st.other_scaled;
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
                          place,
                          st.dif && (st.radix == 2 || st.radix == 4) && !place && unit_twiddles(st),
                          st.radix == 4 && (st.level0.right != 0 || st.level0.left != 0 ||
                                            st.levelk.right != 0 || st.levelk.left != 0),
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
    // Wide: the adds wrapped, told by their signs: by the adders' rule, or
    // (none) by the outputs' rule, which takes the sums unshifted.
    C wraps = 0, wraps_out = 0;

    // 32-bit lanes whose products are taken in 64 bits (kernel_lanes): its
    // rules all of 32 bits, which every value of the lanes lies within,
    // and the adds that wrap at 32 bits told by the signs.
    FFTDATA_INLINE bool wide() const { return sizeof(L) == 4 && k.has(f_narrow); }

    // R(v, k) of a resolved shift.
    FFTDATA_INLINE L shift(L v, const lane_shift<L>& r) const
    {
        return shift_by<L>(
            v, r.left, r.right, r.add, r.neg, r.odd, k.has(f_left), k.has(f_sign), k.has(f_even));
    }

    // Radix 4: a level-2 operand's shift (none of 0 bits).
    FFTDATA_INLINE L level(L v, const lane_shift<L>& r) const
    {
        return k.has(f_level) ? shift(v, r) : v;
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

    // a + m b (m 1 or, with n = -1, -1) through the adder's rule.  Wide:
    // modulo 2^32, a wrap where a and m b have one sign and the sum the
    // other.
    FFTDATA_INLINE L wide_sum(L a, L b, L n)
    {
        using U = unsigned_of<L>;
        const auto ub = static_cast<U>(b);
        const auto un = static_cast<U>(n);
        const auto t = static_cast<L>(static_cast<U>(a) + ((ub ^ un) - un));
        const auto o = static_cast<L>((a ^ b ^ ~n) & (a ^ t));
        if (k.has(f_adder))
            wraps = static_cast<C>(wraps - (o >> (8 * sizeof(L) - 1)));
        else if (k.has(f_wrap))
            wraps_out = static_cast<C>(wraps_out - (o >> (8 * sizeof(L) - 1)));
        return t;
    }
    FFTDATA_INLINE L sum(L a, L b)
    {
        return wide() ? wide_sum(a, b, L{0}) : add(static_cast<L>(a + b));
    }
    FFTDATA_INLINE L dif(L a, L b)
    {
        return wide() ? wide_sum(a, b, L{-1}) : add(static_cast<L>(a - b));
    }
    // a + neg(b, n), a - neg(b, n).
    FFTDATA_INLINE L sum_neg(L a, L b, L n)
    {
        return wide() ? wide_sum(a, b, n) : add(static_cast<L>(a + neg(b, n)));
    }
    FFTDATA_INLINE L dif_neg(L a, L b, L n)
    {
        return wide() ? wide_sum(a, b, static_cast<L>(~n)) : add(static_cast<L>(a - neg(b, n)));
    }
    FFTDATA_INLINE L in_rule(L v)
    {
        if (wide())
            return v;
        return k.has(f_inner) ? bring(v, s.inner, k.has(f_iwrap), &inner, &seen_inner) : v;
    }
    FFTDATA_INLINE L out(L v, const lane_shift<L>& r)
    {
        if (wide())
            return shift(v, r);
        return bring(shift(v, r), s.outer, k.has(f_wrap), &outer, &seen_outer);
    }
    template <typename V> FFTDATA_INLINE static V neg(V v, V m)
    {
        return static_cast<V>((v ^ m) - m);
    }

    // The input's scaling.
    FFTDATA_INLINE L scale(std::int32_t x) const
    {
        L v = x;
        if (k.has(f_in)) {
            if (wide() && k.has(f_mul))
                v = narrowed(static_cast<wide_of<L>>(static_cast<wide_of<L>>(x) *
                                                     static_cast<wide_of<L>>(s.in_mul)),
                             s.wide_in,
                             -1,
                             false);
            else if (k.has(f_mul))
                v = shift(static_cast<L>(v * s.in_mul), s.in);
            else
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

    // A butterfly's r inputs at j, h apart, scaled.
    FFTDATA_INLINE void load(const std::int32_t* r0, const std::int32_t* i0, std::size_t j,
                             std::size_t h, std::size_t r, L* xr, L* xi) const
    {
        for (std::size_t q = 0; q < r; ++q) {
            xr[q] = scale(r0[j + q * h]);
            xi[q] = scale(i0[j + q * h]);
        }
    }

    // In time, a butterfly's inputs as its sums take them: the untwiddled
    // one placed, each other one times its twiddle of the table tw (into
    // tr, ti, which may be xr, xi).
    template <std::size_t R, typename P>
    FFTDATA_INLINE void twiddled(P tw, std::size_t j, std::size_t h, L* xr, L* xi, L* tr, L* ti)
    {
        xr[0] = untwiddled(xr[0]);
        xi[0] = untwiddled(xi[0]);
        for (std::size_t q = 1; q < R; ++q)
            times(xr[q],
                  xi[q],
                  static_cast<L>(tw[2 * (q - 1) * h + j]),
                  static_cast<L>(tw[2 * (q - 1) * h + h + j]),
                  &tr[q],
                  &ti[q]);
    }

    // x times the twiddle (c, u), x first shifted by --twiddled-shift
    // (placed: a twiddle's operand, not a product inside the butterfly).
    // Where they lie within 32 bits in wider lanes, they are taken as
    // 32-bit values: the same values, multiplied as such.
    FFTDATA_INLINE void times(L xr, L xi, L c, L u, L* pr, L* pi, bool placed = true)
    {
        if (k.has(f_unit)) {
            *pr = xr;
            *pi = xi;
            return;
        }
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
        if (wide()) {
            times_wide(xr, xi, c, u, pr, pi);
            return;
        }
        if (!k.has(f_each)) {
            *pr = product(static_cast<L>(xr * c - xi * u));
            *pi = product(static_cast<L>(xi * c + xr * u));
            return;
        }
        const L a = product(static_cast<L>(xr * c));
        const L b = product(neg(static_cast<L>(xi * u), s.nb));
        *pr = sum_neg(a, b, s.na);
        const L d = product(static_cast<L>(xi * c));
        const L e = product(static_cast<L>(xr * u));
        *pi = sum_neg(d, e, s.nc);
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
        *pr = sum_neg(static_cast<L>(xr * c), neg(static_cast<L>(xi * u), s.nb), s.na);
        *pi = sum_neg(static_cast<L>(xi * c), static_cast<L>(xr * u), s.nc);
    }

    // The same in 64 bits, each product's shift bringing it back to 32.
    FFTDATA_INLINE void times_wide(L xr, L xi, L c, L u, L* pr, L* pi)
    {
        using W = wide_of<L>;
        const auto wr = static_cast<W>(xr);
        const auto wi = static_cast<W>(xi);
        const auto wc = static_cast<W>(c);
        const auto wu = static_cast<W>(u);
        const auto p = [&](W v) FFTDATA_LAMBDA_INLINE {
            return narrowed(v, s.wide, K::product, K::floor);
        };
        if (!k.has(f_each)) {
            *pr = p(static_cast<W>(wr * wc - wi * wu));
            *pi = p(static_cast<W>(wi * wc + wr * wu));
            return;
        }
        *pr = sum_neg(p(static_cast<W>(wr * wc)), p(neg(static_cast<W>(wi * wu), W{s.nb})), s.na);
        *pi = sum_neg(p(static_cast<W>(wi * wc)), p(static_cast<W>(wr * wu)), s.nc);
    }

    // A product of 64 bits brought back into the lanes by its shift r, its
    // result within 32 bits (kernel_lanes), the shift's right bits known
    // (else -1), and that it is a floor: the rounding's terms added in 64
    // bits, then, for a shift of 32 bits or fewer, the low 32 bits of a
    // logical shift, the same bits as the arithmetic one's.
    FFTDATA_INLINE L narrowed(wide_of<L> v, const lane_shift<wide_of<L>>& r, int known,
                              bool floor) const
    {
        using W = wide_of<L>;
        const int right = known >= 0 ? known : r.right;
        if (known < 0 && k.has(f_left))
            v = static_cast<W>(v << r.left);
        const auto t =
            floor ? v
                  : static_cast<W>(
                        v + shift_terms_at<W>(
                                v, right, r.add, r.neg, r.odd, k.has(f_sign), k.has(f_even)));
        if (right > 32)
            return static_cast<L>(t >> right);
        return static_cast<L>(static_cast<std::uint64_t>(t) >> right);
    }

    // A product's shift, by a constant where the kind knows it.
    template <typename V> FFTDATA_INLINE V product_of(V v, const lane_shift<V>& r) const
    {
        if constexpr (K::product >= 0)
            return shift_by<V>(
                v, 0, K::product, r.add, r.neg, r.odd, false, k.has(f_sign), k.has(f_even));
        else
            return shift_by<V>(v,
                               r.left,
                               r.right,
                               r.add,
                               r.neg,
                               r.odd,
                               k.has(f_left),
                               k.has(f_sign),
                               k.has(f_even));
    }
    FFTDATA_INLINE L product(L v) const { return product_of<L>(v, s.product); }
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
    s.wide = lane_of<wide_of<L>>(st.product);
    s.wide_in = lane_of<wide_of<L>>(st.in);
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
        total.outer += c.seen_outer - static_cast<std::int64_t>(c.outer) +
                       static_cast<std::int64_t>(c.wraps_out);
        total.inner += c.seen_inner - static_cast<std::int64_t>(c.inner);
        total.adder +=
            c.seen_adder - static_cast<std::int64_t>(c.adder) + static_cast<std::int64_t>(c.wraps);
    }
};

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
