// The radix-8 butterfly, in time or in frequency, and its loop over a
// stage: in time inputs 1 ... 7 times their twiddles first, in frequency
// outputs 1 ... 7 after (through the inner rule); between, three levels
// of sums, each stored value through the inner rule I:
//   a_k = x_k + x_(k+4), b_k = (x_k - x_(k+4)) W_8^k (k = 0 ... 3: W_8
//   and W_8^3 products of the stage's own constants, W_8^2 = -j exact),
//   c = a_0 + a_2, a_0 - a_2, a_1 + a_3, -j (a_1 - a_3), and d the same of b,
//   y_0, y_4 = c_0 +- c_2; y_2, y_6 = c_1 +- c_3; y_1, y_5 = d_0 +- d_2;
//   y_3, y_7 = d_1 +- d_3 (the inverse: +j for -j, the conjugate
//   constants).
#ifndef FFTDATA_DATAPATH_RADIX8_H
#define FFTDATA_DATAPATH_RADIX8_H

#include "datapath/kernel_code.h"

namespace dpk {

template <typename L, typename P, typename K>
void radix8_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                  std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const std::size_t h = st.h;
    const std::size_t m = st.span;
    const P tw = table_of<P>(st);
    const P own = tw + 14 * h;  // W_8^1 ... W_8^7: (c, u) each
    stage_code<L, K> code = r.proto;
    const L c1 = static_cast<L>(own[0]);
    const L u1 = static_cast<L>(own[1]);
    const L c3 = static_cast<L>(own[4]);
    const L u3 = static_cast<L>(own[5]);
    const bool dif = code.k.has(f_dif);
    using C = stage_code<L, K>;
    const auto I = [&](L v) FFTDATA_LAMBDA_INLINE { return code.in_rule(code.add(v)); };
    for (std::size_t g = first; g < first + count; g += m) {
        std::int32_t* r0 = re + g;
        std::int32_t* i0 = im + g;
        for (std::size_t j = j0; j < j1; ++j) {
            L xr[8];
            L xi[8];
            code.load(r0, i0, j, h, 8, xr, xi);
            if (!dif)
                code.template twiddled<8>(tw, j, h, xr, xi, xr, xi);
            L ar[4];
            L ai[4];
            L br[4];
            L bi[4];
            for (std::size_t k = 0; k < 4; ++k) {
                ar[k] = I(static_cast<L>(xr[k] + xr[k + 4]));
                ai[k] = I(static_cast<L>(xi[k] + xi[k + 4]));
                br[k] = I(static_cast<L>(xr[k] - xr[k + 4]));
                bi[k] = I(static_cast<L>(xi[k] - xi[k + 4]));
            }
            // b_1 W_8, b_2 (-j), b_3 W_8^3: the butterfly's own products.
            code.times(br[1], bi[1], c1, u1, &br[1], &bi[1], false);
            code.times(br[3], bi[3], c3, u3, &br[3], &bi[3], false);
            br[1] = code.in_rule(br[1]);
            bi[1] = code.in_rule(bi[1]);
            br[3] = code.in_rule(br[3]);
            bi[3] = code.in_rule(bi[3]);
            {
                const L tr = br[2];
                // -j (re, im) = (im, -re); the inverse's +j: (-im, re).
                br[2] = C::neg(bi[2], code.s.ninv);
                bi[2] = C::neg(tr, static_cast<L>(~code.s.ninv));
            }
            L yr[8];
            L yi[8];
            const auto four = [&](const L* vr, const L* vi, std::size_t base)
                                  FFTDATA_LAMBDA_INLINE {
                                      const L sr0 = I(static_cast<L>(vr[0] + vr[2]));
                                      const L si0 = I(static_cast<L>(vi[0] + vi[2]));
                                      const L sr1 = I(static_cast<L>(vr[0] - vr[2]));
                                      const L si1 = I(static_cast<L>(vi[0] - vi[2]));
                                      const L sr2 = I(static_cast<L>(vr[1] + vr[3]));
                                      const L si2 = I(static_cast<L>(vi[1] + vi[3]));
                                      const L dr = I(static_cast<L>(vr[1] - vr[3]));
                                      const L di = I(static_cast<L>(vi[1] - vi[3]));
                                      const L sr3 = C::neg(di, code.s.ninv);
                                      const L si3 = C::neg(dr, static_cast<L>(~code.s.ninv));
                                      yr[base] = static_cast<L>(sr0 + sr2);
                                      yi[base] = static_cast<L>(si0 + si2);
                                      yr[base + 4] = static_cast<L>(sr0 - sr2);
                                      yi[base + 4] = static_cast<L>(si0 - si2);
                                      yr[base + 2] = static_cast<L>(sr1 + sr3);
                                      yi[base + 2] = static_cast<L>(si1 + si3);
                                      yr[base + 6] = static_cast<L>(sr1 - sr3);
                                      yi[base + 6] = static_cast<L>(si1 - si3);
                                  };
            four(ar, ai, 0);
            four(br, bi, 1);
            for (std::size_t q = 0; q < 8; ++q) {
                L vr = code.add(yr[q]);
                L vi = code.add(yi[q]);
                if (dif && q > 0) {
                    vr = code.in_rule(vr);
                    vi = code.in_rule(vi);
                    code.times(vr,
                               vi,
                               static_cast<L>(tw[2 * (q - 1) * h + j]),
                               static_cast<L>(tw[2 * (q - 1) * h + h + j]),
                               &vr,
                               &vi);
                }
                r0[j + q * h] =
                    static_cast<std::int32_t>(code.out(vr, q == 0 ? code.s.out0 : code.s.outk));
                i0[j + q * h] =
                    static_cast<std::int32_t>(code.out(vi, q == 0 ? code.s.out0 : code.s.outk));
            }
        }
    }
    r.add(code);
}

}  // namespace dpk

#endif
