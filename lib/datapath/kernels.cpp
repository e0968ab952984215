#include "datapath/kernels.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "arith/bits.h"

namespace {

// What a stage's butterflies do, as flags: the kernel of a known set of
// flags has them as constants (its arithmetic inlined, the rest
// dropped), the general one reads them at run time.  Both are the same
// code, so they give the same words.
enum : unsigned {
    f_r4 = 1u << 0,      // radix 4
    f_dif = 1u << 1,     // decimation in frequency
    f_each = 1u << 2,    // each product rounded on its own
    f_wrap = 1u << 3,    // the outputs wrap (else saturate)
    f_even = 1u << 4,    // some shift rounds halves to even
    f_left = 1u << 5,    // some shift goes left
    f_in = 1u << 6,      // the inputs are scaled
    f_mul = 1u << 7,     // by a multiplication
    f_inner = 1u << 8,   // an inner rule acts
    f_iwrap = 1u << 9,   // it wraps (else saturates)
    f_adder = 1u << 10,  // the adds wrap at a width
    f_mult = 1u << 11,   // the stage has a multiplier (its inputs pass the inner rule)
    f_swap = 1u << 12,   // radix 4: the memory of the legs 1 and 2 exchanged
    f_narrow = 1u << 13,  // the multiplier's inputs and twiddles lie within 32 bits
    f_sign = 1u << 14     // some shift rounds values below zero otherwise
};

struct run_kind {
    static constexpr bool fixed = false;
    unsigned flags;
    bool has(unsigned f) const { return (flags & f) != 0; }
};

template <unsigned F> struct known_kind {
    static constexpr bool fixed = true;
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
    lane_shift<L> in, level0, levelk, product, scaled, out0, outk;
    L in_mul;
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

unsigned flags_of(const kernel_stage& st)
{
    const auto some_even = [&](std::initializer_list<const kernel_shift*> list) {
        for (const kernel_shift* s : list)
            if (s->odd != 0)
                return true;
        return false;
    };
    const auto some_left = [&](std::initializer_list<const kernel_shift*> list) {
        for (const kernel_shift* s : list)
            if (s->left != 0)
                return true;
        return false;
    };
    const auto some_sign = [&](std::initializer_list<const kernel_shift*> list) {
        for (const kernel_shift* s : list)
            if (s->neg != 0)
                return true;
        return false;
    };
    const std::initializer_list<const kernel_shift*> all = {
        &st.in, &st.level0, &st.levelk, &st.product, &st.scaled, &st.out0, &st.outk};
    const bool flags[] = {st.radix == 4,
                          st.dif,
                          st.each,
                          st.outer.wrap,
                          some_even(all),
                          some_left(all),
                          st.in_active,
                          st.in_active && st.in_multiply,
                          st.inner.active,
                          st.inner.active && st.inner.wrap,
                          st.adder.active,
                          st.multiplier,
                          st.swap,
                          st.narrow,
                          some_sign(all)};
    unsigned f = 0;
    for (std::size_t i = 0; i < std::size(flags); ++i)
        if (flags[i])
            f |= 1u << i;
    return f;
}

// A stage's arithmetic: its constants and counts held by value, so that
// a row's copy of them lives in registers.
template <typename L, typename K> struct stage_code {
    using C = count_of<L>;
    K k;
    lanes<L> s;
    C outer = 0, inner = 0, adder = 0;

    // R(v, k) of a resolved shift.
    FFTDATA_INLINE L shift(L v, const lane_shift<L>& r) const
    {
        return shift_by<L>(
            v, r.left, r.right, r.add, r.neg, r.odd, k.has(f_left), k.has(f_sign), k.has(f_even));
    }

    // v brought into the rule's range, saturated or wrapped, and counted.
    FFTDATA_INLINE L bring(L v, const lane_rule<L>& r, bool wrap, C* n) const
    {
        using U = unsigned_of<L>;
        const L y = wrap ? wrapped_to<L, U>(v, r.lo, r.mask) : saturated_to<L, U>(v, r.lo, r.hi);
        *n = static_cast<C>(*n + static_cast<C>(y != v));
        return y;
    }

    FFTDATA_INLINE L add(L v) { return k.has(f_adder) ? bring(v, s.adder, true, &adder) : v; }
    FFTDATA_INLINE L in_rule(L v)
    {
        return k.has(f_inner) ? bring(v, s.inner, k.has(f_iwrap), &inner) : v;
    }
    FFTDATA_INLINE L out(L v, const lane_shift<L>& r)
    {
        return bring(shift(v, r), s.outer, k.has(f_wrap), &outer);
    }
    FFTDATA_INLINE static L neg(L v, L m) { return static_cast<L>((v ^ m) - m); }

    // The input's scaling.
    FFTDATA_INLINE L scale(std::int32_t x) const
    {
        L v = x;
        if (!k.has(f_in))
            return v;
        if (k.has(f_mul))
            v = static_cast<L>(v * s.in_mul);
        return shift(v, s.in);
    }

    // x times the twiddle (c, u).  Where they lie within 32 bits in wider
    // lanes, they are taken as 32-bit values: the same values, multiplied
    // as such.
    FFTDATA_INLINE void times(L xr, L xi, L c, L u, L* pr, L* pi)
    {
        if (k.has(f_narrow)) {
            xr = static_cast<L>(static_cast<std::int32_t>(xr));
            xi = static_cast<L>(static_cast<std::int32_t>(xi));
            c = static_cast<L>(static_cast<std::int32_t>(c));
            u = static_cast<L>(static_cast<std::int32_t>(u));
        }
        if (!k.has(f_each)) {
            *pr = shift(static_cast<L>(xr * c - xi * u), s.product);
            *pi = shift(static_cast<L>(xi * c + xr * u), s.product);
            return;
        }
        const L a = shift(static_cast<L>(xr * c), s.product);
        const L b = shift(neg(static_cast<L>(xi * u), s.nb), s.product);
        *pr = add(static_cast<L>(a + neg(b, s.na)));
        const L d = shift(static_cast<L>(xi * c), s.product);
        const L e = shift(static_cast<L>(xr * u), s.product);
        *pi = add(static_cast<L>(d + neg(e, s.nc)));
    }

    // One radix-2 butterfly on the values at p[0] (input 0) and q[0].
    FFTDATA_INLINE void radix2(std::int32_t* pr, std::int32_t* pi, std::int32_t* qr,
                               std::int32_t* qi, L c, L u)
    {
        L ar = scale(*pr);
        L ai = scale(*pi);
        L br = scale(*qr);
        L bi = scale(*qi);
        if (!k.has(f_dif)) {
            L tr;
            L ti;
            times(br, bi, c, u, &tr, &ti);
            ar = shift(ar, s.scaled);
            ai = shift(ai, s.scaled);
            *pr = static_cast<std::int32_t>(out(add(static_cast<L>(ar + tr)), s.out0));
            *pi = static_cast<std::int32_t>(out(add(static_cast<L>(ai + ti)), s.out0));
            *qr = static_cast<std::int32_t>(out(add(static_cast<L>(ar - tr)), s.outk));
            *qi = static_cast<std::int32_t>(out(add(static_cast<L>(ai - ti)), s.outk));
            return;
        }
        const L sr = add(static_cast<L>(ar + br));
        const L si = add(static_cast<L>(ai + bi));
        L dr = add(static_cast<L>(ar - br));
        L di = add(static_cast<L>(ai - bi));
        *pr = static_cast<std::int32_t>(out(sr, s.out0));
        *pi = static_cast<std::int32_t>(out(si, s.out0));
        if (k.has(f_mult)) {
            dr = in_rule(dr);
            di = in_rule(di);
        }
        L tr;
        L ti;
        times(dr, di, c, u, &tr, &ti);
        *qr = static_cast<std::int32_t>(out(tr, s.outk));
        *qi = static_cast<std::int32_t>(out(ti, s.outk));
    }

    // One radix-4 butterfly on the j-th values of the four places p[0 ... 3]
    // (h apart), the twiddles of inputs or outputs 1 ... 3.  Where the legs
    // are exchanged (f_swap), input 1 is read from p[2] in time, output 1
    // written to p[2] in frequency, and 2 from or to p[1].
    FFTDATA_INLINE void radix4(std::int32_t* __restrict r0, std::int32_t* __restrict r1,
                               std::int32_t* __restrict r2, std::int32_t* __restrict r3,
                               std::int32_t* __restrict i0, std::int32_t* __restrict i1,
                               std::int32_t* __restrict i2, std::int32_t* __restrict i3,
                               std::size_t j, const L* c, const L* u)
    {
        const bool in_swap = k.has(f_swap) && !k.has(f_dif);
        const bool out_swap = k.has(f_swap) && k.has(f_dif);
        L xr[4] = {scale(r0[j]),
                   scale(in_swap ? r2[j] : r1[j]),
                   scale(in_swap ? r1[j] : r2[j]),
                   scale(r3[j])};
        L xi[4] = {scale(i0[j]),
                   scale(in_swap ? i2[j] : i1[j]),
                   scale(in_swap ? i1[j] : i2[j]),
                   scale(i3[j])};
        if (!k.has(f_dif)) {
            // (Three calls, not a loop: the loop along j is the one to
            // vectorise.)
            times(xr[1], xi[1], c[0], u[0], &xr[1], &xi[1]);
            times(xr[2], xi[2], c[1], u[1], &xr[2], &xi[2]);
            times(xr[3], xi[3], c[2], u[2], &xr[3], &xi[3]);
            xr[0] = shift(xr[0], s.scaled);
            xi[0] = shift(xi[0], s.scaled);
        }
        const L u0r = in_rule(add(static_cast<L>(xr[0] + xr[2])));
        const L u0i = in_rule(add(static_cast<L>(xi[0] + xi[2])));
        const L u1r = in_rule(add(static_cast<L>(xr[0] - xr[2])));
        const L u1i = in_rule(add(static_cast<L>(xi[0] - xi[2])));
        const L v0r = in_rule(add(static_cast<L>(xr[1] + xr[3])));
        const L v0i = in_rule(add(static_cast<L>(xi[1] + xi[3])));
        const L v1r = in_rule(add(static_cast<L>(xr[1] - xr[3])));
        const L v1i = in_rule(add(static_cast<L>(xi[1] - xi[3])));
        // Output 0 from its own shift of u0 and v0, output 2 from the other.
        const L a0r = shift(u0r, s.level0);
        const L a0i = shift(u0i, s.level0);
        const L b0r = shift(v0r, s.level0);
        const L b0i = shift(v0i, s.level0);
        const L a2r = shift(u0r, s.levelk);
        const L a2i = shift(u0i, s.levelk);
        const L b2r = shift(v0r, s.levelk);
        const L b2i = shift(v0i, s.levelk);
        const L a1r = shift(u1r, s.levelk);
        const L a1i = shift(u1i, s.levelk);
        // -j v1 forward, +j v1 inverse: (v1.im, -v1.re) or its negation.
        const L jr = neg(shift(v1i, s.levelk), s.ninv);
        const L ji = neg(shift(v1r, s.levelk), s.ninv);
        L zr[4];
        L zi[4];
        zr[0] = add(static_cast<L>(a0r + b0r));
        zi[0] = add(static_cast<L>(a0i + b0i));
        zr[2] = add(static_cast<L>(a2r - b2r));
        zi[2] = add(static_cast<L>(a2i - b2i));
        zr[1] = add(static_cast<L>(a1r + jr));
        zi[1] = add(static_cast<L>(a1i - ji));
        zr[3] = add(static_cast<L>(a1r - jr));
        zi[3] = add(static_cast<L>(a1i + ji));
        L yr[4];
        L yi[4];
        yr[0] = out(zr[0], s.out0);
        yi[0] = out(zi[0], s.out0);
        const auto leg = [&](int q) FFTDATA_LAMBDA_INLINE {
            L vr = zr[q];
            L vi = zi[q];
            if (k.has(f_dif)) {
                if (k.has(f_mult)) {
                    vr = in_rule(vr);
                    vi = in_rule(vi);
                }
                times(vr, vi, c[q - 1], u[q - 1], &vr, &vi);
            }
            yr[q] = out(vr, s.outk);
            yi[q] = out(vi, s.outk);
        };
        leg(1);
        leg(2);
        leg(3);
        r0[j] = static_cast<std::int32_t>(yr[0]);
        i0[j] = static_cast<std::int32_t>(yi[0]);
        (out_swap ? r2 : r1)[j] = static_cast<std::int32_t>(yr[1]);
        (out_swap ? i2 : i1)[j] = static_cast<std::int32_t>(yi[1]);
        (out_swap ? r1 : r2)[j] = static_cast<std::int32_t>(yr[2]);
        (out_swap ? i1 : i2)[j] = static_cast<std::int32_t>(yi[2]);
        r3[j] = static_cast<std::int32_t>(yr[3]);
        i3[j] = static_cast<std::int32_t>(yi[3]);
    }
};

// The multiplier's input register acts only where there is a multiplier.
template <typename L> lanes<L> lanes_of(const kernel_stage& st)
{
    lanes<L> s{};
    s.in = lane_of<L>(st.in);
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
        total.outer += static_cast<std::int64_t>(c.outer);
        total.inner += static_cast<std::int64_t>(c.inner);
        total.adder += static_cast<std::int64_t>(c.adder);
    }

    // n radix-2 butterflies, one a twiddle.
    void radix2(std::int32_t* __restrict pr, std::int32_t* __restrict pi,
                std::int32_t* __restrict qr, std::int32_t* __restrict qi, P tc, P tu, std::size_t n)
    {
        code_t code = proto;
        FFTDATA_IVDEP
        for (std::size_t j = 0; j < n; ++j)
            code.radix2(
                pr + j, pi + j, qr + j, qi + j, static_cast<L>(tc[j]), static_cast<L>(tu[j]));
        add(code);
    }

    // n radix-2 butterflies step points apart, of one twiddle.
    void radix2_across(std::int32_t* re, std::int32_t* im, std::size_t h, std::size_t step,
                       std::size_t n, L c, L u)
    {
        code_t code = proto;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t g = i * step;
            code.radix2(re + g, im + g, re + g + h, im + g + h, c, u);
        }
        add(code);
    }

    // The radix-2 butterflies of groups of 2 H points (H < the lanes), the
    // H of a group unrolled: the groups go along the lanes.
    template <std::size_t H>
    void radix2_groups(std::int32_t* __restrict re, std::int32_t* __restrict im, std::size_t groups,
                       P tc, P tu)
    {
        code_t code = proto;
        L c[H];
        L u[H];
        for (std::size_t j = 0; j < H; ++j) {
            c[j] = static_cast<L>(tc[j]);
            u[j] = static_cast<L>(tu[j]);
        }
        for (std::size_t g = 0; g < groups; ++g) {
            std::int32_t* pr = re + 2 * H * g;
            std::int32_t* pi = im + 2 * H * g;
            for (std::size_t j = 0; j < H; ++j)
                code.radix2(pr + j, pi + j, pr + j + H, pi + j + H, c[j], u[j]);
        }
        add(code);
    }

    // The radix-4 butterflies of groups of 4 H points (H < the lanes), the
    // H of a group unrolled: the groups go along the lanes.
    template <std::size_t H>
    void radix4_groups(std::int32_t* __restrict re, std::int32_t* __restrict im, std::size_t groups,
                       P tw)
    {
        code_t code = proto;
        L c[H][3];
        L u[H][3];
        for (std::size_t j = 0; j < H; ++j)
            for (std::size_t q = 0; q < 3; ++q) {
                c[j][q] = static_cast<L>(tw[2 * q * H + j]);
                u[j][q] = static_cast<L>(tw[2 * q * H + H + j]);
            }
        for (std::size_t g = 0; g < groups; ++g) {
            std::int32_t* pr = re + 4 * H * g;
            std::int32_t* pi = im + 4 * H * g;
            for (std::size_t j = 0; j < H; ++j)
                code.radix4(pr,
                            pr + H,
                            pr + 2 * H,
                            pr + 3 * H,
                            pi,
                            pi + H,
                            pi + 2 * H,
                            pi + 3 * H,
                            j,
                            c[j],
                            u[j]);
        }
        add(code);
    }

    // The radix-4 butterflies j0 ... j1 - 1 of the group at the places p.
    void radix4(std::int32_t* __restrict r0, std::int32_t* __restrict r1,
                std::int32_t* __restrict r2, std::int32_t* __restrict r3,
                std::int32_t* __restrict i0, std::int32_t* __restrict i1,
                std::int32_t* __restrict i2, std::int32_t* __restrict i3, P c0, P c1, P c2, P u0,
                P u1, P u2, std::size_t j0, std::size_t j1)
    {
        code_t code = proto;
        FFTDATA_IVDEP
        for (std::size_t j = j0; j < j1; ++j) {
            const L c[3] = {static_cast<L>(c0[j]), static_cast<L>(c1[j]), static_cast<L>(c2[j])};
            const L u[3] = {static_cast<L>(u0[j]), static_cast<L>(u1[j]), static_cast<L>(u2[j])};
            code.radix4(r0, r1, r2, r3, i0, i1, i2, i3, j, c, u);
        }
        add(code);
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

template <typename L, typename P, typename K>
void radix2_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                  std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const std::size_t h = st.h;
    const std::size_t m = st.span;
    const P tc = table_of<P>(st);
    const P tu = tc + h;
    const bool whole = j0 == 0 && j1 == h;
    if (short_groups(h, whole, [&](auto len) {
            r.template radix2_groups<decltype(len)::value>(
                re + first, im + first, count / m, tc, tu);
        })) {
        return;
    }
    if (h < short_rows) {
        for (std::size_t j = j0; j < j1; ++j)
            r.radix2_across(re + first + j,
                            im + first + j,
                            h,
                            m,
                            count / m,
                            static_cast<L>(tc[j]),
                            static_cast<L>(tu[j]));
    } else {
        for (std::size_t g = first; g < first + count; g += m)
            r.radix2(re + g + j0,
                     im + g + j0,
                     re + g + h + j0,
                     im + g + h + j0,
                     tc + j0,
                     tu + j0,
                     j1 - j0);
    }
}

template <typename L, typename P, typename K>
void radix4_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                  std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const std::size_t h = st.h;
    const std::size_t m = st.span;
    const P tw = table_of<P>(st);
    const bool whole = j0 == 0 && j1 == h;
    if (short_groups(h, whole, [&](auto len) {
            r.template radix4_groups<decltype(len)::value>(re + first, im + first, count / m, tw);
        })) {
        return;
    }
    for (std::size_t g = first; g < first + count; g += m)
        r.radix4(re + g,
                 re + g + h,
                 re + g + 2 * h,
                 re + g + 3 * h,
                 im + g,
                 im + g + h,
                 im + g + 2 * h,
                 im + g + 3 * h,
                 tw,
                 tw + 2 * h,
                 tw + 4 * h,
                 tw + h,
                 tw + 3 * h,
                 tw + 5 * h,
                 j0,
                 j1);
}

// A known kind compiles the loops of its radix alone.
template <typename L, typename P, typename K>
kernel_counts run_stage(const K& k, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                        std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    rows<L, P, K> r{{k, lanes_of<L>(st)}, {}};
    if constexpr (K::fixed) {
        if constexpr (K::has(f_r4))
            radix4_stage(r, st, re, im, first, count, j0, j1);
        else
            radix2_stage(r, st, re, im, first, count, j0, j1);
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
    int lanes;   // 32 or 64
    int tables;  // the sizes of a twiddle entry: 2, 4, 8 bytes (1, 2, 4 summed)
};

constexpr unsigned cmsis2 = f_dif | f_each | f_wrap | f_inner | f_iwrap;
constexpr unsigned cmsis4 = f_r4 | f_dif | f_swap | f_wrap | f_inner;
constexpr unsigned kiss = f_mult | f_wrap | f_in | f_mul | f_inner | f_iwrap;
constexpr int t16 = 1, t32 = 2, t64 = 4;
constexpr known_kind_of known[] = {
    {f_mult, 32, t16 | t32},                                       // textbook
    {f_mult | f_even, 32, t16},                                    // textbook, halves to even
    {f_mult | f_wrap, 32, t16},                                    // textbook, wrapping
    {f_mult, 64, t32},                                             // textbook, wide
    {f_r4 | kiss, 32, t16},                                        // KISS FFT int16: radix 4
    {kiss, 32, t16},                                               // its radix-2 stage
    {f_r4 | kiss | f_narrow, 64, t32},                             // int32
    {kiss | f_narrow, 64, t32},                                    //
    {cmsis2 | f_mult | f_in, 32, t16},                             // CMSIS radix 2 Q15: first stage
    {cmsis2 | f_mult, 32, t16},                                    // the middle ones
    {cmsis2, 32, t16},                                             // the last
    {cmsis2 | f_mult | f_adder | f_in | f_narrow, 64, t32 | t64},  // Q31
    {cmsis2 | f_mult | f_adder | f_narrow, 64, t32 | t64},
    {cmsis2 | f_adder, 64, t16},
    {cmsis4 | f_mult | f_in, 32, t16 | t32},  // CMSIS radix 4 Q15: the first stage
    {cmsis4 | f_mult, 32, t16 | t32},         // the middle ones
    {cmsis4, 32, t16},                        // the last
    {f_dif | f_each | f_wrap | f_inner | f_mult | f_in, 32, t16},  // arm_cfft_q15's radix 2
    {cmsis4 | f_each | f_iwrap | f_adder | f_mult | f_in | f_left | f_narrow, 64, t32 | t64},
    {cmsis4 | f_each | f_iwrap | f_adder | f_mult | f_narrow, 64, t32 | t64},  // Q31
    {cmsis4 | f_each | f_iwrap | f_adder, 64, t16},
    {cmsis2 | f_mult | f_adder | f_in | f_left | f_narrow, 64, t32 | t64},  // arm_cfft_q31's
    {f_dif | f_even | f_mult, 32, t32},                                     // an HDL core
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The known kernels are built for processors with AVX2, where the
// compiler's vectors are twice as wide: every call inlined into one
// function built for it.  Others take the general kernel.  Integers alone:
// the words are the same on every path.
#define FFTDATA_KERNEL_AVX2 1
template <typename L, typename TW, unsigned F>
[[gnu::target("avx2"), gnu::flatten]] kernel_counts
run_known(const kernel_stage& st, std::int32_t* re, std::int32_t* im, std::size_t first,
          std::size_t count, std::size_t j0, std::size_t j1)
{
    return run_stage<L, const TW*>(known_kind<F>{}, st, re, im, first, count, j0, j1);
}

bool has_known()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
template <typename L, typename TW, unsigned F>
kernel_counts run_known(const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                        std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    return run_stage<L, const TW*>(known_kind<F>{}, st, re, im, first, count, j0, j1);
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
        if (flags == kk.flags && st.tw_bytes == Bytes) {
            *done = true;
            return run_known<L, TW, kk.flags>(st, re, im, first, count, j0, j1);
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
    if (st.radix == 2) {
        if (!st.dif) {
            into(x, false);
            const u128 t = product(x);
            const u128 a = b.shift(x, st.scaled);
            const u128 s = b.sum(a, t, st.adder);
            b.shift(s, st.out0);
            b.shift(s, st.outk);
        } else {
            const u128 s = b.sum(x, x, st.adder);
            b.shift(s, st.out0);
            const bool ruled = st.multiplier && st.inner.active;
            const u128 d = st.multiplier ? bounds::rule(s, st.inner) : s;
            into(d, ruled);
            b.shift(product(d), st.outk);
        }
    } else {
        u128 t0 = x;
        u128 tq = x;
        if (!st.dif) {
            into(x, false);
            tq = product(x);
            t0 = b.shift(x, st.scaled);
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
            b.shift(product(d), st.outk);
        }
    }
    // Shifts by a lane's width or more are refused in the lanes' type.
    int most_shift = 0;
    for (const kernel_shift* s :
         {&st.in, &st.level0, &st.levelk, &st.product, &st.scaled, &st.out0, &st.outk})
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
