// The butterfly of any radix p, in time, as KISS FFT's generic one: each
// input x_q (scaled) times the twiddle of its input and output together,
//   y_k = x_0 + sum over q = 1 ... p - 1 of x_q W_m^(q (j + k h)),
// each product rounded on its own (--products), the sum exact but for
// --adder-width, then the output's shift and rule.  The stage's table is
// W_m^i, i = 0 ... m - 1 (c then u).
#ifndef FFTDATA_DATAPATH_GENERIC_H
#define FFTDATA_DATAPATH_GENERIC_H

#include <vector>

#include "datapath/kernel_code.h"

namespace dpk {

template <typename L, typename P, typename K>
void generic_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                   std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const std::size_t h = st.h;
    const std::size_t m = st.span;
    const std::size_t p = m / h;
    const P tc = table_of<P>(st);
    const P tu = tc + m;
    stage_code<L, K> code = r.proto;
    std::vector<L> xr(p);
    std::vector<L> xi(p);
    for (std::size_t g = first; g < first + count; g += m) {
        std::int32_t* r0 = re + g;
        std::int32_t* i0 = im + g;
        for (std::size_t j = j0; j < j1; ++j) {
            code.load(r0, i0, j, h, p, xr.data(), xi.data());
            xr[0] = code.untwiddled(xr[0]);
            xi[0] = code.untwiddled(xi[0]);
            for (std::size_t k = 0; k < p; ++k) {
                const std::size_t step = j + k * h;
                std::size_t at = 0;
                L yr = xr[0];
                L yi = xi[0];
                for (std::size_t q = 1; q < p; ++q) {
                    at += step;
                    if (at >= m)
                        at -= m;
                    L pr;
                    L pi;
                    code.times(
                        xr[q], xi[q], static_cast<L>(tc[at]), static_cast<L>(tu[at]), &pr, &pi);
                    yr = code.add(static_cast<L>(yr + pr));
                    yi = code.add(static_cast<L>(yi + pi));
                }
                r0[j + k * h] =
                    static_cast<std::int32_t>(code.out(yr, k == 0 ? code.s.out0 : code.s.outk));
                i0[j + k * h] =
                    static_cast<std::int32_t>(code.out(yi, k == 0 ? code.s.out0 : code.s.outk));
            }
        }
    }
    r.add(code);
}

}  // namespace dpk

#endif
