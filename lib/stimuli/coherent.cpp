#include "stimuli/coherent.h"

#include <cmath>

#include "arith/bits.h"
#include "arith/dd.h"
#include "stimuli/phase.h"

namespace {

std::uint64_t gcd(std::uint64_t a, std::uint64_t b)
{
    while (b != 0) {
        const std::uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// x = |f| n / fs exactly, as q + rem / den with rem < den; q is capped at
// n, beyond every M, where it is larger.
struct ratio {
    std::int64_t q;
    u128 rem;
    u128 den;
};

ratio cycles(float f, float fs, std::uint32_t n)
{
    // |f| / fs = mf 2^k / ms, so x = n mf 2^k / ms: n mf is below 2^55,
    // and the shifts are kept within 128 bits; beyond them x is above 2^36
    // (past every M) or below 2^-45 (nearest 0).
    const float_ratio fr = ratio_of(f, fs);
    const std::uint64_t mf = fr.m;
    const std::uint64_t ms = fr.s;
    const int k = fr.k;
    const u128 num = static_cast<u128>(n) * mf;
    ratio r = {0, 0, 1};
    if (mf == 0)
        return r;
    if (k > 60) {
        r.q = n;
        return r;
    }
    if (k < -100) {
        r.rem = 1;
        r.den = 4;
        return r;
    }
    const u128 top = k >= 0 ? num << k : num;
    r.den = k >= 0 ? static_cast<u128>(ms) : static_cast<u128>(ms) << -k;
    const u128 q = top / r.den;
    if (q >= n) {
        r.q = n;
        return r;
    }
    r.q = static_cast<std::int64_t>(q);
    r.rem = top % r.den;
    return r;
}

// Whether lo, i below q, is at least as near to x as hi, j above q + 1:
// x - lo = i + rem / den against hi - x = j + 1 - rem / den, that is
// (i - j - 1) + 2 rem / den <= 0, decided by the integer part first.
bool lo_nearer(std::int64_t i, std::int64_t j, const ratio& x)
{
    const std::int64_t d = i - j - 1;
    if (d >= 1)
        return false;
    if (d <= -2)
        return true;
    if (d == 0)
        return x.rem == 0;
    return 2 * x.rem <= x.den;
}

}  // namespace

bool coherent_bins(const float f[], int tones, float fs, std::uint32_t n, bool complex,
                   std::int64_t m[], int* bad)
{
    const auto max_m = static_cast<std::int64_t>(n > 0 ? (n - 1) / 2 : 0);  // 2M < n
    for (int t = 0; t < tones; ++t) {
        const ratio x = cycles(f[t], fs, n);
        const std::int64_t sign = f[t] < 0.0f ? -1 : 1;
        const auto taken = [&](std::int64_t c) {
            for (int u = 0; u < t; ++u)
                if (complex ? m[u] == sign * c : (m[u] == c || m[u] == -c))
                    return true;
            return false;
        };
        // The candidates in the order of their distance from x, the lower
        // first of two equally near: lo going down from q, hi up from q + 1.
        std::int64_t lo = x.q < max_m ? x.q : max_m;
        std::int64_t hi = x.q + 1;
        std::int64_t found = 0;
        while (found == 0) {
            const bool lo_in = lo >= 1;
            const bool hi_in = hi <= max_m;
            if (!lo_in && !hi_in) {
                *bad = t;
                return false;
            }
            const bool take_lo = lo_in && (!hi_in || lo_nearer(x.q - lo, hi - x.q - 1, x));
            const std::int64_t c = take_lo ? lo : hi;
            if (gcd(static_cast<std::uint64_t>(c), n) == 1 && !taken(c))
                found = c;
            else if (take_lo)
                --lo;
            else
                ++hi;
        }
        m[t] = sign * found;
    }
    return true;
}

double coherent_freq(std::int64_t m, float fs, std::uint32_t n)
{
    // M fs is exact as a double-double, the quotient within 2^-104 of it:
    // its high part is the quotient rounded to nearest but within that of a
    // tie.
    const dd p = two_prod(static_cast<double>(m), static_cast<double>(fs));
    const dd v = dd_div_d(p, static_cast<double>(n));
    return v.hi;
}
