// The radix-4 butterfly (datapath.h, steps 1 to 6: two levels of sums,
// -j on the fourth leg) and its loops over a stage.
#ifndef FFTDATA_DATAPATH_RADIX4_H
#define FFTDATA_DATAPATH_RADIX4_H

#include "datapath/kernel_code.h"

namespace dpk {

// One radix-4 butterfly on the j-th values of the four places p[0 ... 3]
// (h apart), the twiddles of inputs or outputs 1 ... 3.  Where the legs
// are exchanged (f_swap), input 1 is read from p[2] in time, output 1
// written to p[2] in frequency, and 2 from or to p[1].
template <typename C, typename L = typename C::lane>
FFTDATA_INLINE void butterfly4(C& code, std::int32_t* __restrict r0, std::int32_t* __restrict r1,
                               std::int32_t* __restrict r2, std::int32_t* __restrict r3,
                               std::int32_t* __restrict i0, std::int32_t* __restrict i1,
                               std::int32_t* __restrict i2, std::int32_t* __restrict i3,
                               std::size_t j, const L* c, const L* u)
{
    const bool in_swap = code.k.has(f_swap) && !code.k.has(f_dif);
    const bool out_swap = code.k.has(f_swap) && code.k.has(f_dif);
    L xr[4] = {code.scale(r0[j]),
               code.scale(in_swap ? r2[j] : r1[j]),
               code.scale(in_swap ? r1[j] : r2[j]),
               code.scale(r3[j])};
    L xi[4] = {code.scale(i0[j]),
               code.scale(in_swap ? i2[j] : i1[j]),
               code.scale(in_swap ? i1[j] : i2[j]),
               code.scale(i3[j])};
    if (!code.k.has(f_dif)) {
        // (Three calls, not a loop: the loop along j is the one to
        // vectorise.)
        code.times(xr[1], xi[1], c[0], u[0], &xr[1], &xi[1]);
        code.times(xr[2], xi[2], c[1], u[1], &xr[2], &xi[2]);
        code.times(xr[3], xi[3], c[2], u[2], &xr[3], &xi[3]);
        xr[0] = code.untwiddled(xr[0]);
        xi[0] = code.untwiddled(xi[0]);
    }
    const L u0r = code.in_rule(code.sum(xr[0], xr[2]));
    const L u0i = code.in_rule(code.sum(xi[0], xi[2]));
    const L u1r = code.in_rule(code.dif(xr[0], xr[2]));
    const L u1i = code.in_rule(code.dif(xi[0], xi[2]));
    const L v0r = code.in_rule(code.sum(xr[1], xr[3]));
    const L v0i = code.in_rule(code.sum(xi[1], xi[3]));
    const L v1r = code.in_rule(code.dif(xr[1], xr[3]));
    const L v1i = code.in_rule(code.dif(xi[1], xi[3]));
    // Output 0 from its own shift of u0 and v0, output 2 from the other.
    const L a0r = code.level(u0r, code.s.level0);
    const L a0i = code.level(u0i, code.s.level0);
    const L b0r = code.level(v0r, code.s.level0);
    const L b0i = code.level(v0i, code.s.level0);
    const L a2r = code.level(u0r, code.s.levelk);
    const L a2i = code.level(u0i, code.s.levelk);
    const L b2r = code.level(v0r, code.s.levelk);
    const L b2i = code.level(v0i, code.s.levelk);
    const L a1r = code.level(u1r, code.s.levelk);
    const L a1i = code.level(u1i, code.s.levelk);
    // -j v1 forward, +j v1 inverse: (v1.im, -v1.re) or its negation.
    const L jr = code.level(v1i, code.s.levelk);
    const L ji = code.level(v1r, code.s.levelk);
    const L inv = code.s.ninv;
    L zr[4];
    L zi[4];
    zr[0] = code.sum(a0r, b0r);
    zi[0] = code.sum(a0i, b0i);
    zr[2] = code.dif(a2r, b2r);
    zi[2] = code.dif(a2i, b2i);
    zr[1] = code.sum_neg(a1r, jr, inv);
    zi[1] = code.dif_neg(a1i, ji, inv);
    zr[3] = code.dif_neg(a1r, jr, inv);
    zi[3] = code.sum_neg(a1i, ji, inv);
    L yr[4];
    L yi[4];
    yr[0] = code.out(zr[0], code.s.out0);
    yi[0] = code.out(zi[0], code.s.out0);
    const auto leg = [&](int q) FFTDATA_LAMBDA_INLINE {
        L vr = zr[q];
        L vi = zi[q];
        if (code.k.has(f_dif)) {
            if (code.k.has(f_mult)) {
                vr = code.in_rule(vr);
                vi = code.in_rule(vi);
            }
            code.times(vr, vi, c[q - 1], u[q - 1], &vr, &vi);
        }
        yr[q] = code.out(vr, code.s.outk);
        yi[q] = code.out(vi, code.s.outk);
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
// The radix-4 butterflies of groups of 4 H points (H < the lanes), the
// H of a group unrolled: the groups go along the lanes.
template <std::size_t H, typename L, typename P, typename K>
void radix4_groups(rows<L, P, K>& r, std::int32_t* __restrict re, std::int32_t* __restrict im,
                   std::size_t groups, P tw)
{
    stage_code<L, K> code = r.proto;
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
            butterfly4(code,
                       pr,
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
    r.add(code);
}

// The radix-4 butterflies j0 ... j1 - 1 of the group at the places p.
template <typename L, typename P, typename K>
void radix4_row(rows<L, P, K>& r, std::int32_t* __restrict r0, std::int32_t* __restrict r1,
                std::int32_t* __restrict r2, std::int32_t* __restrict r3,
                std::int32_t* __restrict i0, std::int32_t* __restrict i1,
                std::int32_t* __restrict i2, std::int32_t* __restrict i3, P c0, P c1, P c2, P u0,
                P u1, P u2, std::size_t j0, std::size_t j1)
{
    stage_code<L, K> code = r.proto;
    FFTDATA_IVDEP
    for (std::size_t j = j0; j < j1; ++j) {
        const L c[3] = {static_cast<L>(c0[j]), static_cast<L>(c1[j]), static_cast<L>(c2[j])};
        const L u[3] = {static_cast<L>(u0[j]), static_cast<L>(u1[j]), static_cast<L>(u2[j])};
        butterfly4(code, r0, r1, r2, r3, i0, i1, i2, i3, j, c, u);
    }
    r.add(code);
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
            radix4_groups<decltype(len)::value>(r, re + first, im + first, count / m, tw);
        })) {
        return;
    }
    for (std::size_t g = first; g < first + count; g += m)
        radix4_row(r,
                   re + g,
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

}  // namespace dpk

#endif
