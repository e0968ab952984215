// The radix-5 butterfly, in time, in KISS FFT's fixed-point form, and its
// loop over a stage.  Inputs 1 ... 4 times their twiddles (t1 ... t4);
// then, each stored value through the inner rule I, a = W_5 and b = W_5^2
// (as the products use them), S(v, w) = I(RP(v w)) of one part:
//   p = I(t1 + t4), q = I(t1 - t4), u = I(t2 + t3), v = I(t2 - t3),
//   y0 = x0 + p + u,
//   A = x0 + S(p, a.re) + S(u, b.re) (each part),
//   B = (S(q.im, a.im) + S(v.im, b.im), -S(q.re, a.im) - S(v.re, b.im)),
//   y1 = A - B, y4 = A + B,
//   C = x0 + S(p, b.re) + S(u, a.re),
//   D = (S(v.im, a.im) - S(q.im, b.im), S(q.re, b.im) - S(v.re, a.im)),
//   y2 = C + D, y3 = C - D.
#ifndef FFTDATA_DATAPATH_RADIX5_H
#define FFTDATA_DATAPATH_RADIX5_H

#include "datapath/kernel_code.h"

namespace dpk {

template <typename L, typename P, typename K>
void radix5_stage(rows<L, P, K>& r, const kernel_stage& st, std::int32_t* re, std::int32_t* im,
                  std::size_t first, std::size_t count, std::size_t j0, std::size_t j1)
{
    const std::size_t h = st.h;
    const std::size_t m = st.span;
    const P tw = table_of<P>(st);
    const P own = tw + 8 * h;  // W_5^1 ... W_5^4: (c, u) each
    stage_code<L, K> code = r.proto;
    const L ar = static_cast<L>(own[0]);
    const L ai = static_cast<L>(own[1]);
    const L br = static_cast<L>(own[2]);
    const L bi = static_cast<L>(own[3]);
    const auto S = [&](L v, L w) FFTDATA_LAMBDA_INLINE {
        return code.in_rule(code.shift(static_cast<L>(v * w), code.s.product));
    };
    const auto I = [&](L v) FFTDATA_LAMBDA_INLINE { return code.in_rule(code.add(v)); };
    for (std::size_t g = first; g < first + count; g += m) {
        std::int32_t* r0 = re + g;
        std::int32_t* i0 = im + g;
        for (std::size_t j = j0; j < j1; ++j) {
            L xr[5];
            L xi[5];
            code.load(r0, i0, j, h, 5, xr, xi);
            L tr[5];
            L ti[5];
            code.template twiddled<5>(tw, j, h, xr, xi, tr, ti);
            const L pr = I(static_cast<L>(tr[1] + tr[4]));
            const L pi = I(static_cast<L>(ti[1] + ti[4]));
            const L qr = I(static_cast<L>(tr[1] - tr[4]));
            const L qi = I(static_cast<L>(ti[1] - ti[4]));
            const L ur = I(static_cast<L>(tr[2] + tr[3]));
            const L ui = I(static_cast<L>(ti[2] + ti[3]));
            const L vr = I(static_cast<L>(tr[2] - tr[3]));
            const L vi = I(static_cast<L>(ti[2] - ti[3]));
            const L Ar = I(static_cast<L>(xr[0] + S(pr, ar) + S(ur, br)));
            const L Ai = I(static_cast<L>(xi[0] + S(pi, ar) + S(ui, br)));
            const L Br = I(static_cast<L>(S(qi, ai) + S(vi, bi)));
            const L Bi = I(static_cast<L>(-S(qr, ai) - S(vr, bi)));
            const L Cr = I(static_cast<L>(xr[0] + S(pr, br) + S(ur, ar)));
            const L Ci = I(static_cast<L>(xi[0] + S(pi, br) + S(ui, ar)));
            const L Dr = I(static_cast<L>(-S(qi, bi) + S(vi, ai)));
            const L Di = I(static_cast<L>(S(qr, bi) - S(vr, ai)));
            const auto put =
                [&](std::size_t q, L vr_, L vi_, const auto& sh) FFTDATA_LAMBDA_INLINE {
                    r0[j + q * h] = static_cast<std::int32_t>(code.out(code.add(vr_), sh));
                    i0[j + q * h] = static_cast<std::int32_t>(code.out(code.add(vi_), sh));
                };
            put(0, static_cast<L>(xr[0] + pr + ur), static_cast<L>(xi[0] + pi + ui), code.s.out0);
            put(1, static_cast<L>(Ar - Br), static_cast<L>(Ai - Bi), code.s.outk);
            put(4, static_cast<L>(Ar + Br), static_cast<L>(Ai + Bi), code.s.outk);
            put(2, static_cast<L>(Cr + Dr), static_cast<L>(Ci + Di), code.s.outk);
            put(3, static_cast<L>(Cr - Dr), static_cast<L>(Ci - Di), code.s.outk);
        }
    }
    r.add(code);
}

}  // namespace dpk

#endif
