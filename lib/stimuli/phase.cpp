#include "stimuli/phase.h"

#include <cmath>

#include "arith/bits.h"

namespace {

// |v| = m x 2^e with m odd (below 2^24), or m = 0.
void split(float v, std::uint64_t* m, int* e)
{
    int ex = 0;
    const float frac = std::frexp(std::fabs(v), &ex);  // exact, normalised
    auto mi = static_cast<std::uint64_t>(std::ldexp(frac, 24));
    ex -= 24;
    while (mi != 0 && (mi & 1u) == 0) {
        mi >>= 1;
        ++ex;
    }
    *m = mi;
    *e = ex;
}

// 2^k mod d, d > 0.
std::uint64_t pow2_mod(int k, std::uint64_t d)
{
    std::uint64_t result = 1 % d;
    std::uint64_t base = 2 % d;
    for (; k > 0; k >>= 1) {
        if ((k & 1) != 0)
            result = static_cast<std::uint64_t>(static_cast<u128>(result) * base % d);
        base = static_cast<std::uint64_t>(static_cast<u128>(base) * base % d);
    }
    return result;
}

int bit_width(std::uint64_t v)
{
    int n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

}  // namespace

float_ratio ratio_of(float f, float fs)
{
    float_ratio q = {};
    int ef = 0;
    int es = 0;
    split(f, &q.m, &ef);
    split(fs, &q.s, &es);
    q.k = ef - es;
    return q;
}

exact_phase exact_phase_at(float f, float fs, std::uint32_t n)
{
    // f / fs = mf 2^k / ms, with ms odd.
    const float_ratio q = ratio_of(f, fs);
    const std::uint64_t mf = q.m;
    const std::uint64_t ms = q.s;
    const int k = q.k;
    exact_phase p = {};
    if (ms == 0)  // fs > 0: never
        return p;
    if (k >= 0) {
        // A whole number of turns times 2^k over the odd ms.
        p.d = ms;
        p.step = static_cast<std::uint64_t>(static_cast<u128>(mf % ms) * pow2_mod(k, ms) % ms);
    } else if (bit_width(ms) - k <= 62) {
        p.d = ms << -k;
        p.step = mf % p.d;
    } else {
        // d is beyond 2^62 and n mf below 2^55: the fraction never wraps,
        // and r stays n mf.
        p.d = UINT64_MAX;
        p.step = mf;
        p.r = mf * n;
        p.inv = std::ldexp(1.0 / static_cast<double>(ms), k);
        return p;
    }
    p.r = static_cast<std::uint64_t>(static_cast<u128>(n % p.d) * p.step % p.d);
    p.inv = 1.0 / static_cast<double>(p.d);  // d = ms 2^j is exact as a double
    return p;
}
