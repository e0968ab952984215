#include "stimuli/noise.h"

#include <cmath>

#include "arith/dd.h"
#include "stimuli/exact.h"

namespace {

// The uniform variates of sample n, both exact doubles (53 bits and a
// power of two): u1 in (0, 1], u2 in [0, 1), a multiple of 2^-53.
void uniforms(std::uint64_t seed, std::uint64_t n, double* u1, double* u2)
{
    const std::uint64_t a = splitmix64(seed, 2 * n) >> 11;
    const std::uint64_t b = splitmix64(seed, 2 * n + 1) >> 11;
    *u1 = static_cast<double>(a + 1) * 0x1p-53;
    *u2 = static_cast<double>(b) * 0x1p-53;
}

// 1 / (2k + 1), k = 0 .. 10, for the series of noise_log.
constexpr double odd_inv[] = {1.0,
                              1.0 / 3.0,
                              1.0 / 5.0,
                              1.0 / 7.0,
                              1.0 / 9.0,
                              1.0 / 11.0,
                              1.0 / 13.0,
                              1.0 / 15.0,
                              1.0 / 17.0,
                              1.0 / 19.0,
                              1.0 / 21.0};
constexpr int log_terms = sizeof odd_inv / sizeof odd_inv[0];

// ln 2 as hi + lo, hi with its low 32 bits zero so that e hi is exact for
// every |e| below 2^20.
constexpr double ln2_hi = 0x1.62e42feep-1;
constexpr double ln2_lo = 0x1.a39ef35793c76p-33;

}  // namespace

void gauss_pair(std::uint64_t seed, std::uint64_t n, dd* g1, dd* g2)
{
    double u1 = 0.0;
    double u2 = 0.0;
    uniforms(seed, n, &u1, &u2);
    // -2 ln u1 is at most 73.5, within 2^-99 of it (dd_log: 2^-100 plus
    // 2^-104 of the value); its root at most 8.6, within 2^-98; each of
    // cos and sin within 2^-101: the products within 2^-96.
    const dd r = dd_sqrt(dd_mul_d(dd_log({u1, 0.0}), -2.0));
    dd c = {};
    dd s = {};
    dd_turn({u2, 0.0}, &c, &s);
    *g1 = dd_mul(r, c);
    *g2 = dd_mul(r, s);
}

double noise_log(double x)
{
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)), exactly; ln m = 2 atanh s
    // = 2 s sum z^k / (2k + 1), s = (m - 1) / (m + 1), z = s^2 < 0.0295.
    // m - 1 is exact (Sterbenz), m + 1 and the quotient each rounded once:
    // s within 2 x 2^-53 of it (relative), z within 5 x 2^-53.  The sum
    // p, from 1 to 1.01, by Horner's rule: each step's rounding is damped
    // by z in the steps after it, the coefficients' and z's errors by z /
    // 3, so p is within 1.2 x 2^-53; the terms left out, from z^11 / 23,
    // are below 2^-60.  ln m = 2 s p, one more rounding: within 4.3 x
    // 2^-53 (relative), and below 0.347 in magnitude.
    int e = 0;
    double m = std::frexp(x, &e);  // x = m 2^e, m in [1/2, 1): exact
    if (m < 0.70710678118654752) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = odd_inv[log_terms - 1];
    for (int k = log_terms - 2; k >= 0; --k)
        p = p * z + odd_inv[k];
    const double log_m = 2.0 * s * p;
    if (e == 0)
        return log_m;
    // e ln 2 + ln m with e <= -1 (x <= 1): e hi exact, e lo and the inner
    // sum each rounded (below 2^-53 x 0.35), the last sum rounded once;
    // its magnitude is at least ln 2 - 0.347 > 0.346, so the 2^-53 x (0.35
    // + 0.35 + 4.3 x 0.347) of the parts and the final 2^-53 leave the
    // value within 6.4 x 2^-53 of ln x, relative: below 2^-50.
    const double ed = static_cast<double>(e);
    return ed * ln2_hi + (ed * ln2_lo + log_m);
}

void gauss_pair_d(std::uint64_t seed, std::uint64_t n, double* g1, double* g2)
{
    double u1 = 0.0;
    double u2 = 0.0;
    uniforms(seed, n, &u1, &u2);
    // -2 ln u1 within 2^-50 (relative; times -2 exact), its root (rounded
    // once, as IEEE arithmetic rounds every square root) within 2^-51 +
    // 2^-53 < 2^-50.6, at most 8.58.  turn_cos within 2^-50 of the cosine
    // (exact.h); the product, rounded once, is within r (2^-50.6 + 2^-50 +
    // 2^-53) < 8.58 x 2^-49.2 < 2^-46 of r cos 2 pi u2.  The sine is the
    // cosine a quarter turn earlier: u2 - 1/4, or u2 + 3/4 below a quarter,
    // both exact (multiples of 2^-53 in [0, 1)).
    const double r = std::sqrt(-2.0 * noise_log(u1));
    *g1 = r * turn_cos(u2);
    if (g2 != nullptr)
        *g2 = r * turn_cos(u2 >= 0.25 ? u2 - 0.25 : u2 + 0.75);
}
