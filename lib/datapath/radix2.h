// The radix-2 butterfly (datapath.h, steps 1 to 6) and its loops over a
// stage: along the butterflies of a group, across the groups where they
// are short, and whole short groups unrolled.
#ifndef FFTDATA_DATAPATH_RADIX2_H
#define FFTDATA_DATAPATH_RADIX2_H

#include "datapath/kernel_code.h"

namespace dpk {

// One radix-2 butterfly on the values at p[0] (input 0) and q[0].
template <typename C, typename L = typename C::lane>
FFTDATA_INLINE void butterfly2(C& code, std::int32_t* pr, std::int32_t* pi, std::int32_t* qr,
                               std::int32_t* qi, L c, L u)
{
    // All four words are read into locals before anything is stored, so the butterfly can write
    // its results over its inputs.
    L ar = code.scale(*pr);
    L ai = code.scale(*pi);
    L br = code.scale(*qr);
    L bi = code.scale(*qi);
    // In time the twiddle comes first: input 1 is multiplied, then the sum goes to p and the
    // difference to q.
    if (!code.k.has(f_dif)) {
        L tr;
        L ti;
        code.times(br, bi, c, u, &tr, &ti);
        // Input 0 has no product; untwiddled takes the place of times for it, before the two meet
        // in a sum.
        ar = code.untwiddled(ar);
        ai = code.untwiddled(ai);
        *pr = static_cast<std::int32_t>(code.out(code.sum(ar, tr), code.s.out0));
        *pi = static_cast<std::int32_t>(code.out(code.sum(ai, ti), code.s.out0));
        *qr = static_cast<std::int32_t>(code.out(code.dif(ar, tr), code.s.outk));
        *qi = static_cast<std::int32_t>(code.out(code.dif(ai, ti), code.s.outk));
        return;
    }
    // In frequency the sum and difference come first, and only the difference is multiplied by the
    // twiddle.
    const L sr = code.sum(ar, br);
    const L si = code.sum(ai, bi);
    L dr = code.dif(ar, br);
    L di = code.dif(ai, bi);
    *pr = static_cast<std::int32_t>(code.out(sr, code.s.out0));
    *pi = static_cast<std::int32_t>(code.out(si, code.s.out0));
    // With f_mult the difference goes through the inner rule before it becomes a factor; the sum,
    // already stored, does not.
    if (code.k.has(f_mult)) {
        dr = code.in_rule(dr);
        di = code.in_rule(di);
    }
    L tr;
    L ti;
    code.times(dr, di, c, u, &tr, &ti);
    *qr = static_cast<std::int32_t>(code.out(tr, code.s.outk));
    *qi = static_cast<std::int32_t>(code.out(ti, code.s.outk));
}

// n radix-2 butterflies, one a twiddle.
template <typename L, typename P, typename K>
void radix2_row(rows<L, P, K>& r, std::int32_t* __restrict pr, std::int32_t* __restrict pi,
                std::int32_t* __restrict qr, std::int32_t* __restrict qi, P tc, P tu, std::size_t n)
{
    // The loop works on its own copy of the stage's prototype, handed back through r.add once the
    // loop is done.
    stage_code<L, K> code = r.proto;
    // The iterations are independent as long as the p and q ranges don't overlap: radix2_stage
    // sets them h apart and passes at most h butterflies.
    FFTDATA_IVDEP
    for (std::size_t j = 0; j < n; ++j)
        butterfly2(
            code, pr + j, pi + j, qr + j, qi + j, static_cast<L>(tc[j]), static_cast<L>(tu[j]));
    r.add(code);
}

// n radix-2 butterflies step points apart, of one twiddle.
template <typename L, typename P, typename K>
void radix2_across(rows<L, P, K>& r, std::int32_t* re, std::int32_t* im, std::size_t h,
                   std::size_t step, std::size_t n, L c, L u)
{
    stage_code<L, K> code = r.proto;
    for (std::size_t i = 0; i < n; ++i) {
        // With h = 2 and step = 4, i = 0, 1, 2 pairs points 0 and 2, 4 and 6, 8 and 10.
        const std::size_t g = i * step;
        butterfly2(code, re + g, im + g, re + g + h, im + g + h, c, u);
    }
    r.add(code);
}

// The radix-2 butterflies of groups of 2 H points (H < the lanes), the
// H of a group unrolled: the groups go along the lanes.
template <std::size_t H, typename L, typename P, typename K>
void radix2_groups(rows<L, P, K>& r, std::int32_t* __restrict re, std::int32_t* __restrict im,
                   std::size_t groups, P tc, P tu)
{
    stage_code<L, K> code = r.proto;
    // Every group uses the same H twiddles, so they are converted once, ahead of the loop over
    // groups.
    L c[H];
    L u[H];
    for (std::size_t j = 0; j < H; ++j) {
        c[j] = static_cast<L>(tc[j]);
        u[j] = static_cast<L>(tu[j]);
    }
    for (std::size_t g = 0; g < groups; ++g) {
        // For H = 2, group 3 starts at point 12 and pairs 12 with 14 and 13 with 15.
        std::int32_t* pr = re + 2 * H * g;
        std::int32_t* pi = im + 2 * H * g;
        for (std::size_t j = 0; j < H; ++j)
            butterfly2(code, pr + j, pi + j, pr + j + H, pi + j + H, c[j], u[j]);
    }
    r.add(code);
}

// Runs butterflies j0 to j1 - 1 of each group in the count points from first. count must be a
// multiple of the span: count / m would drop a partial group, while the row loop would run past
// its end.
template <typename L, typename P, typename K>
void radix2_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                  std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const std::size_t h = st.h;
    const std::size_t m = st.span;
    const P tc = table_of<P>(st);
    // The table holds the h values of c, then the h values of u.
    const P tu = tc + h;
    // The unrolled groups always do all their butterflies, so a partial range of j has to use the
    // loops below.
    const bool whole = j0 == 0 && j1 == h;
    if (short_groups(h, whole, [&](auto len) {
            radix2_groups<decltype(len)::value>(r, re + first, im + first, count / m, tc, tu);
        })) {
        return;
    }
    // Short groups swap the loops: with h = 2, a span of 4 and 64 points, two passes of 16
    // butterflies replace 16 rows of two.
    if (h < short_rows) {
        for (std::size_t j = j0; j < j1; ++j)
            radix2_across(r,
                          re + first + j,
                          im + first + j,
                          h,
                          m,
                          count / m,
                          static_cast<L>(tc[j]),
                          static_cast<L>(tu[j]));
    } else {
        // The data and the twiddles are both advanced by j0, so the row's index 0 still meets its
        // own twiddle.
        for (std::size_t g = first; g < first + count; g += m)
            radix2_row(r,
                       re + g + j0,
                       im + g + j0,
                       re + g + h + j0,
                       im + g + h + j0,
                       tc + j0,
                       tu + j0,
                       j1 - j0);
    }
}

}  // namespace dpk

#endif
