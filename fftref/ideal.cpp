#include "ideal.h"

#include <cmath>
#include <complex>

#include "dd.h"
#include "dd_dft.h"
#include "fft.h"
#include "bits.h"

namespace {

// The range of a word and what is known of a part.
struct word_range {
    double lo, hi;  // -2^(W-1), 2^(W-1) - 1
};

std::int32_t clamp(std::int64_t q, const word_range& r)
{
    const auto lo = static_cast<std::int64_t>(r.lo);
    const auto hi = static_cast<std::int64_t>(r.hi);
    return static_cast<std::int32_t>(q < lo ? lo : q > hi ? hi : q);
}

// The word of a part whose value lies within err of y; false when that is
// not decided.  Far beyond the range it saturates whatever the rounding.
bool decide(dd y, double err, const word_range& r, std::int32_t* w)
{
    const double v = y.hi;
    if (v - err >= r.hi + 1.0) {
        *w = static_cast<std::int32_t>(r.hi);
        return true;
    }
    if (v + err <= r.lo - 1.0) {
        *w = static_cast<std::int32_t>(r.lo);
        return true;
    }
    if (err >= 0.25)
        return false;
    std::int64_t q = 0;
    if (!dd_round(y, err, &q))
        return false;
    *w = clamp(q, r);
    return true;
}

// y on a half, as near as the double-double bound can tell: away from
// zero.
std::int32_t tie(dd y, const word_range& r)
{
    const double h = std::floor(y.hi) + 0.5;  // the half nearest y
    return clamp(static_cast<std::int64_t>(h > 0 ? h + 0.5 : h - 0.5), r);
}

// X / D in double-double: exact for a power of two, within 4 x 2^-106
// otherwise.
dd scaled(dd x, double divisor, bool pow2)
{
    if (pow2) {
        const double s = 1.0 / divisor;
        return {x.hi * s, x.lo * s};
    }
    return dd_div_d(x, divisor);
}

}  // namespace

void ideal_fft(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
               bool inverse, double divisor, int width, std::vector<std::int32_t>* out_re,
               std::vector<std::int32_t>* out_im, ideal_stats* stats)
{
    const std::size_t n = re.size();
    const word_range range = {-std::ldexp(1.0, width - 1), std::ldexp(1.0, width - 1) - 1.0};
    int exponent = 0;
    const bool pow2_divisor = std::frexp(divisor, &exponent) == 0.5;
    *stats = {};

    std::vector<std::complex<double>> x(n);
    std::complex<double>* xp = x.data();
    double sq = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const auto r = static_cast<double>(re[j]);
        const auto i = static_cast<double>(im[j]);
        xp[j] = {r, i};
        sq += r * r + i * i;
    }
    fft_double(x.data(), n, inverse);

    // Each bin of X within e of the exact sum (the bound of the library's
    // transform; the norm's own rounding, below 2^-28 of it for n <= 2^24,
    // in the margin).  y = X / D adds half an ulp where D is not a power of
    // two: 2^-52 |y| covers it.
    const double nd = static_cast<double>(n);
    const double e = fft_double_bound(n) * std::sqrt(nd) * std::sqrt(sq) * (1.0 + 0x1p-20);
    out_re->resize(n);  // every part is written below
    out_im->resize(n);
    std::vector<std::size_t> open;  // 2k for the real part of bin k, 2k + 1 for the imaginary
    // The fast path: y = X / D (times 1 / D, exact, for a power of two),
    // within err of its value, rounds to the integer nearest |y| when the
    // fraction of |y| is farther than err from a half; elsewhere (near a
    // half, near or beyond the range, err too large) decide() settles it.
    const double inv = pow2_divisor ? 1.0 / divisor : 0.0;
    const double e_y = e / divisor;
    const double fast_max = range.hi;
    const auto fast = [&](double v, std::size_t index, std::int32_t* w) {
        const double y = pow2_divisor ? v * inv : v / divisor;
        const double a = std::fabs(y);
        const double err = e_y + a * 0x1p-52;
        if (a < fast_max && err < 0.25) {
            // a < 2^31: truncation is the floor, without a call.
            const auto fl = static_cast<std::int64_t>(a);
            const double frac = a - static_cast<double>(fl);  // exact
            if (std::fabs(frac - 0.5) > err) {
                const std::int64_t q = frac > 0.5 ? fl + 1 : fl;
                *w = static_cast<std::int32_t>(y < 0 ? -q : q);
                return;
            }
        }
        if (!decide({y, 0.0}, err, range, w))
            open.push_back(index);
    };
    for (std::size_t k = 0; k < n; ++k) {
        fast(x[k].real(), 2 * k, &(*out_re)[k]);
        fast(x[k].imag(), 2 * k + 1, &(*out_im)[k]);
    }
    stats->undecided = static_cast<std::int64_t>(open.size());
    if (open.empty())
        return;

    // Bin by bin, a direct sum costs n operations a bin; past about 2 log2 n
    // bins the whole transform costs less.
    const int bins = 2 * log2_of(static_cast<std::int64_t>(n)) + 16;
    const auto limit = static_cast<std::size_t>(bins);
    const auto put = [&](std::size_t part, dd v, double err) {
        std::int32_t* w = part % 2 == 0 ? &(*out_re)[part / 2] : &(*out_im)[part / 2];
        const dd y = scaled(v, divisor, pow2_divisor);
        const double ey = err / divisor + std::fabs(y.hi) * 0x1p-100;
        if (!decide(y, ey, range, w)) {
            *w = tie(y, range);
            ++stats->ties;
        }
    };
    if (open.size() <= limit) {
        const turn_table circle = turn_table_of(static_cast<std::int64_t>(n));
        const double err = dd_bin_bound(re, im);
        std::size_t last = n;  // the bin computed last, for its other part
        cdd bin = {};
        for (const std::size_t part : open) {
            if (part / 2 != last) {
                last = part / 2;
                bin = dd_bin(re, im, circle, static_cast<std::int64_t>(last), inverse);
            }
            put(part, part % 2 == 0 ? bin.re : bin.im, err);
        }
        return;
    }
    stats->whole = true;
    const std::vector<cdd> all = dd_dft(re, im, inverse);
    const double err = dd_dft_bound(re, im);
    for (const std::size_t part : open)
        put(part, part % 2 == 0 ? all[part / 2].re : all[part / 2].im, err);
}
