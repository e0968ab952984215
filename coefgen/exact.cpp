#include "exact.h"

#include <cmath>
#include <cstdint>

namespace {

// Whether k / n is, modulo 1, one of the fractions num[i] / den.
bool at(std::int64_t k, std::int64_t n, std::int64_t den, const std::int64_t* num, int count)
{
    const std::int64_t m = (den * k) % (den * n);
    for (int i = 0; i < count; ++i)
        if (m == num[i] * n)
            return true;
    return false;
}

// The exact halves: scale x (+-1/2) = +-(2^(width - 2) - 1/2), which goes
// away from zero to +-2^(width - 2).  cos = +-1/2 at k / n = 1/6, 5/6 and
// 1/3, 2/3; sin = +-1/2 at 1/12, 5/12 and 7/12, 11/12 (the negated sine is
// -1/2 at the first two).  These are the only rational values of cos and
// sin at rational angles besides 0 and +-1 (Niven), and the only ones that
// put 2^(width - 1) - 1, an odd number, on a half.
bool cos_half(std::int64_t k, std::int64_t n, int width, std::int32_t* q)
{
    static const std::int64_t sixths[] = {1, 5};
    static const std::int64_t thirds[] = {1, 2};
    const auto half = static_cast<std::int32_t>(std::int64_t{1} << (width - 2));
    if (at(k, n, 6, sixths, 2))
        *q = half;
    else if (at(k, n, 3, thirds, 2))
        *q = -half;
    else
        return false;
    return true;
}

bool neg_sin_half(std::int64_t k, std::int64_t n, int width, std::int32_t* q)
{
    static const std::int64_t upper[] = {1, 5};
    static const std::int64_t lower[] = {7, 11};
    const auto half = static_cast<std::int32_t>(std::int64_t{1} << (width - 2));
    if (at(k, n, 12, upper, 2))
        *q = -half;
    else if (at(k, n, 12, lower, 2))
        *q = half;
    else
        return false;
    return true;
}

// v x scale rounded, where v is within err of the true value, or false.
bool round_scaled(dd v, double scale, double err, std::int32_t* q)
{
    std::int64_t n = 0;
    // The product's own error is 6 x 2^-106 of it, folded into err.
    const bool decided = dd_round(dd_mul_d(v, scale), err * scale, &n);
    // |v scale| <= 2^31: only +2^31, at the scale 2^31 of 32 bits, is no
    // int32, and is then kept as the largest (as the caller keeps it).
    *q = static_cast<std::int32_t>(n > INT32_MAX ? INT32_MAX : n);
    return decided;
}

}  // namespace

tw_exact tw_exact_of(std::int32_t npts, int width, tw_scale kind)
{
    tw_exact t;
    t.npts = npts;
    t.width = width;
    t.kind = kind;
    t.scale = kind == tw_scale_max    ? std::ldexp(1.0, width - 1) - 1.0
              : kind == tw_scale_full ? std::ldexp(1.0, width - 1)
                                      : std::ldexp(1.0, width - 2);
    t.circle = turn_table_of(npts);
    return t;
}

bool tw_exact_entry(const tw_exact& t, std::int32_t k, std::int32_t* qc, std::int32_t* qs)
{
    // From the tables, each part within 2^-98; where that does not decide,
    // the direct series, within 2^-100; then the exact halves.
    const cdd w = turn_at(t.circle, k);
    bool c_ok = round_scaled(w.re, t.scale, 0x1p-97, qc);
    bool s_ok = round_scaled(dd_neg(w.im), t.scale, 0x1p-97, qs);
    if (!c_ok || !s_ok) {
        dd c = {};
        dd s = {};
        turn_cos_sin(k, t.npts, &c, &s);
        // Only the odd scale puts values on a half (the even ones put
        // +-1/2 on whole numbers).
        const bool odd = t.kind == tw_scale_max;
        c_ok = c_ok || round_scaled(c, t.scale, 0x1p-99, qc) ||
               (odd && cos_half(k, t.npts, t.width, qc));
        s_ok = s_ok || round_scaled(dd_neg(s), t.scale, 0x1p-99, qs) ||
               (odd && neg_sin_half(k, t.npts, t.width, qs));
    }
    // At scale 2^(width - 1), +1 is one past the largest value.
    const std::int32_t top = static_cast<std::int32_t>((std::int64_t{1} << (t.width - 1)) - 1);
    *qc = *qc > top ? top : *qc;
    *qs = *qs > top ? top : *qs;
    return c_ok && s_ok;
}
