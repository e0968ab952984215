// The radix-3 butterfly, in time, in KISS FFT's fixed-point form, and its
// loop over a stage.  Inputs 1 and 2 times their twiddles (t1, t2); then,
// each stored value through the inner rule I, with e the imaginary part
// of W_3 (as the products use it) and >> 1 an arithmetic halving:
//   s = I(t1 + t2), d = I(t1 - t2), h = I(x0 - (s >> 1)),
//   d' = I(RP(d e)) part by part,
//   y0 = x0 + s, y1 = h + j d' (h.re - d'.im, h.im + d'.re), y2 = h - j d'.
#ifndef FFTDATA_DATAPATH_RADIX3_H
#define FFTDATA_DATAPATH_RADIX3_H

#include "datapath/kernel_code.h"

namespace dpk {

template <typename L, typename P, typename K>
void radix3_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                  std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const std::size_t h = st.h;
    const std::size_t m = st.span;
    const P tw = table_of<P>(st);
    const P own = tw + 4 * h;  // W_3^1, W_3^2: (c, u) each
    stage_code<L, K> code = r.proto;
    const L e = static_cast<L>(own[1]);
    for (std::size_t g = first; g < first + count; g += m) {
        std::int32_t* r0 = re + g;
        std::int32_t* i0 = im + g;
        for (std::size_t j = j0; j < j1; ++j) {
            L xr[3];
            L xi[3];
            code.load(r0, i0, j, h, 3, xr, xi);
            L tr[3];
            L ti[3];
            code.template twiddled<3>(tw, j, h, xr, xi, tr, ti);
            const L sr = code.in_rule(code.add(static_cast<L>(tr[1] + tr[2])));
            const L si = code.in_rule(code.add(static_cast<L>(ti[1] + ti[2])));
            const L dr0 = code.in_rule(code.add(static_cast<L>(tr[1] - tr[2])));
            const L di0 = code.in_rule(code.add(static_cast<L>(ti[1] - ti[2])));
            const L hr = code.in_rule(code.add(static_cast<L>(xr[0] - (sr >> 1))));
            const L hi = code.in_rule(code.add(static_cast<L>(xi[0] - (si >> 1))));
            const L dr = code.in_rule(code.shift(static_cast<L>(dr0 * e), code.s.product));
            const L di = code.in_rule(code.shift(static_cast<L>(di0 * e), code.s.product));
            r0[j] = static_cast<std::int32_t>(
                code.out(code.add(static_cast<L>(xr[0] + sr)), code.s.out0));
            i0[j] = static_cast<std::int32_t>(
                code.out(code.add(static_cast<L>(xi[0] + si)), code.s.out0));
            r0[j + 2 * h] =
                static_cast<std::int32_t>(code.out(code.add(static_cast<L>(hr + di)), code.s.outk));
            i0[j + 2 * h] =
                static_cast<std::int32_t>(code.out(code.add(static_cast<L>(hi - dr)), code.s.outk));
            r0[j + h] =
                static_cast<std::int32_t>(code.out(code.add(static_cast<L>(hr - di)), code.s.outk));
            i0[j + h] =
                static_cast<std::int32_t>(code.out(code.add(static_cast<L>(hi + dr)), code.s.outk));
        }
    }
    r.add(code);
}

}  // namespace dpk

#endif
