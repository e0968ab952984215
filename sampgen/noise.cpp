#include "noise.h"

#include "dd.h"

void gauss_pair(std::uint64_t seed, std::uint64_t n, dd* g1, dd* g2)
{
    const std::uint64_t a = splitmix64(seed, 2 * n) >> 11;
    const std::uint64_t b = splitmix64(seed, 2 * n + 1) >> 11;
    // u1 and u2 are exact doubles (53 bits and a power of two).
    const double u1 = static_cast<double>(a + 1) * 0x1p-53;
    const double u2 = static_cast<double>(b) * 0x1p-53;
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
