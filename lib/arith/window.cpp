#include "arith/window.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "arith/bits.h"

std::string window_name(window_kind k)
{
    const char* n = window_names;
    for (int i = 0; i < k; ++i)
        n = std::strchr(n, '|') + 1;
    const char* end = std::strchr(n, '|');
    return {n, end != nullptr ? end : n + std::strlen(n)};
}

bool window_of_name(const std::string& name, window_kind* k)
{
    for (int w = window_none; w <= window_flat_top; ++w)
        if (window_name(static_cast<window_kind>(w)) == name) {
            *k = static_cast<window_kind>(w);
            return true;
        }
    return false;
}

namespace {

// a_k with the sign it takes in the sum, (-1)^k num[k]: w(j) = (1 / den)
// sum over k of c(k) cos(2 pi k j / n).
std::int64_t signed_term(const window_shape& s, int k) { return k % 2 == 0 ? s.num[k] : -s.num[k]; }

// The sum over j < n of cos(2 pi m j / n): n where n divides m, else 0.
bool divides(std::uint32_t n, int m) { return m % static_cast<std::int64_t>(n) == 0; }

// p / q (q > 0) correctly rounded to double, halves to even: the quotient's
// first 55 significant bits by long division, and a sticky bit for the rest.
double ratio(i128 p, i128 q)
{
    if (p == 0)
        return 0.0;
    const bool neg = p < 0;
    const auto den = static_cast<u128>(q);
    u128 num = static_cast<u128>(neg ? -p : p);
    // The integer part, then bits of the fraction one at a time, until the
    // significand holds 55 bits.
    u128 m = num / den;
    u128 rest = num % den;
    int e = 0;  // value = m 2^e + rest / den 2^e
    const auto bits = [](u128 v) {
        int b = 0;
        while (v != 0) {
            v >>= 1;
            ++b;
        }
        return b;
    };
    while (bits(m) < 55) {
        rest <<= 1;  // rest < den < 2^126: no overflow
        m = (m << 1) | (rest >= den ? 1 : 0);
        if (rest >= den)
            rest -= den;
        --e;
    }
    // More than 55 bits only from a large integer part: fold the extra ones
    // into the sticky bit.
    bool sticky = rest != 0;
    while (bits(m) > 55) {
        sticky = sticky || (m & 1) != 0;
        m >>= 1;
        ++e;
    }
    // 55 bits: 53 kept, the guard bit and the sticky ones decide.
    const u128 guard = (m >> 1) & 1;
    sticky = sticky || (m & 1) != 0;
    u128 top = m >> 2;
    if (guard != 0 && (sticky || (top & 1) != 0))
        ++top;  // may reach 2^53: still exact as a double
    const double v = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(top)), e + 2);
    return neg ? -v : v;
}

// G: den times the mean, sum over k with n | k of c(k).
i128 mean_sum(const window_shape& s, std::uint32_t n)
{
    i128 g = 0;
    for (int k = 0; k < s.terms; ++k)
        if (divides(n, k))
            g += signed_term(s, k);
    return g;
}

}  // namespace

double window_gain_at(window_kind k, std::uint32_t n)
{
    const window_shape& s = window_shapes[k];
    return ratio(mean_sum(s, n), s.den);
}

double window_bandwidth_at(window_kind k, std::uint32_t n)
{
    // sum over j of w(j)^2 = (n / 2 den^2) sum over a, b of c(a) c(b) ([n |
    // a - b] + [n | a + b]), and sum of w(j) = n G / den: the bandwidth n
    // sum w^2 / (sum w)^2 is Q / 2 G^2, Q the double sum (below 2^67).
    const window_shape& s = window_shapes[k];
    i128 q = 0;
    for (int a = 0; a < s.terms; ++a)
        for (int b = 0; b < s.terms; ++b) {
            const int hits = (divides(n, a - b) ? 1 : 0) + (divides(n, a + b) ? 1 : 0);
            q += static_cast<i128>(signed_term(s, a)) * signed_term(s, b) * hits;
        }
    const i128 g = mean_sum(s, n);
    if (g == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return ratio(q, 2 * g * g);
}
