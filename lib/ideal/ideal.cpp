#include "ideal/ideal.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "arith/bits.h"
#include "arith/dd.h"
#include "arith/fft.h"
#include "files/progress.h"
#include "ideal/dd_dft.h"

namespace {

// The range of a word and what is known of a part.
struct word_range {
    double lo, hi;  // -2^(W-1), 2^(W-1) - 1
};

// q brought into the range, counted in *saturated where it is beyond.
std::int32_t clamp(std::int64_t q, const word_range& r, std::int64_t* saturated)
{
    const auto lo = static_cast<std::int64_t>(r.lo);
    const auto hi = static_cast<std::int64_t>(r.hi);
    *saturated += static_cast<std::int64_t>(q < lo || q > hi);
    return static_cast<std::int32_t>(q < lo ? lo : q > hi ? hi : q);
}

// The word of a part whose value lies within err of y; false when that is
// not decided.  Far beyond the range it saturates whatever the rounding.
bool decide(dd y, double err, const word_range& r, std::int32_t* w, std::int64_t* saturated)
{
    const double v = y.hi;
    if (v - err >= r.hi + 1.0) {
        *w = static_cast<std::int32_t>(r.hi);
        ++*saturated;
        return true;
    }
    if (v + err <= r.lo - 1.0) {
        *w = static_cast<std::int32_t>(r.lo);
        ++*saturated;
        return true;
    }
    if (err >= 0.25)
        return false;
    std::int64_t q = 0;
    if (!dd_round(y, err, &q))
        return false;
    *w = clamp(q, r, saturated);
    return true;
}

// y on a half, as near as the double-double bound can tell: away from
// zero.
std::int32_t tie(dd y, const word_range& r, std::int64_t* saturated)
{
    const double h = std::floor(y.hi) + 0.5;  // the half nearest y
    return clamp(static_cast<std::int64_t>(h > 0 ? h + 0.5 : h - 0.5), r, saturated);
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

// The fast path: y = v / D (times 1 / D, exact, for a power of two),
// within err of its value, rounds to the integer nearest |y| when the
// fraction of |y| is farther than err from a half; elsewhere (near a half,
// near or beyond the range, err too large) decide() settles it, or the part
// goes to later.
struct fast_words {
    double divisor;
    bool pow2_divisor;
    double e_y;
    word_range range;
    std::int64_t* saturated;  // of the parts of bins below counted; the others' in *spare
    std::size_t counted;
    std::int64_t* spare;
    std::vector<std::size_t>* later;
    std::int64_t* tally(std::size_t part) const { return part / 2 < counted ? saturated : spare; }
    void put(double v, std::size_t part, std::int32_t* w) const
    {
        const double y = pow2_divisor ? v * (1.0 / divisor) : v / divisor;
        const double a = std::fabs(y);
        const double err = e_y + a * 0x1p-52;
        if (a < range.hi && err < 0.25) {
            // a < 2^31: truncation is the floor, without a call.
            const auto fl = static_cast<std::int64_t>(a);
            const double frac = a - static_cast<double>(fl);  // exact
            if (std::fabs(frac - 0.5) > err) {
                const std::int64_t q = frac > 0.5 ? fl + 1 : fl;
                *w = static_cast<std::int32_t>(y < 0 ? -q : q);
                return;
            }
        }
        if (!decide({y, 0.0}, err, range, w, tally(part)))
            later->push_back(part);
    }
};

// The double transform and the words it decides: the others' parts into
// open, in increasing order.  The bins in the plan's layout are taken in
// tiles of rows, so that the words are written in order, a few at a time.
// A real signal of even n is transformed as n / 2 complex points.
template <typename W>
void decide_in_double(const std::vector<W>& re, const std::vector<W>& im, bool real, bool inverse,
                      const fast_words& fast, std::vector<std::int32_t>* out_re,
                      std::vector<std::int32_t>* out_im)
{
    const std::size_t n = re.size();
    // The plan before the buffer: see fft.h.
    const fft_plan plan = real ? fft_plan_real(n, inverse) : fft_plan_of(n, inverse);
    std::vector<std::complex<double>> x(plan.room);
    std::complex<double>* xp = x.data();
    const W* rp = re.data();
    if (real) {
        for (std::size_t j = 0; j < n / 2; ++j)
            xp[j] = {static_cast<double>(rp[2 * j]), static_cast<double>(rp[2 * j + 1])};
    } else {
        const W* ip = im.data();
        for (std::size_t j = 0; j < n; ++j)
            xp[j] = {static_cast<double>(rp[j]), static_cast<double>(ip[j])};
    }
    fft_run(plan, xp);

    std::int32_t* wr = out_re->data();
    std::int32_t* wi = out_im->data();
    const std::size_t rows = plan.layout.rows;
    const std::size_t cols = plan.layout.cols;
    const fft_real_turns turns = real ? fft_real_turns_of(plan) : fft_real_turns{};
    // Rows at a time.  The rows lie a power of two apart, so a tile's rows
    // and their mirrors fall in the same sets of the first-level cache: 4
    // and 4 stay within its 8 ways, where 16 and 16 evicted one another
    // (6 % of a run at 2^20).
    constexpr std::size_t tile = 4;
    for (std::size_t r0 = 0; r0 < rows; r0 += tile) {
        const std::size_t t = std::min(tile, rows - r0);
        for (std::size_t c = 0; c < cols; ++c) {
            const std::size_t k0 = r0 + rows * c;
            for (std::size_t r = 0; r < t; ++r) {
                const std::size_t k = k0 + r;
                if (!real) {
                    const std::complex<double> v = xp[(r0 + r) * cols + c];
                    fast.put(v.real(), 2 * k, wr + k);
                    fast.put(v.imag(), 2 * k + 1, wi + k);
                    continue;
                }
                // Bin k of the real signal from Z[k] and Z[h - k], its mirror
                // n - k the conjugate; bin n / 2 with bin 0.
                const std::size_t k1 = r0 + r;
                const std::size_t mirror =
                    k1 > 0 ? (rows - k1) * cols + (cols - 1 - c) : (cols - c) % cols;
                const std::complex<double> a = xp[k1 * cols + c];
                const std::complex<double> b = xp[mirror];
                const std::complex<double> tw = turns.row[k1];
                const std::complex<double> tc = turns.col[c];
                const std::complex<double> w = {tw.real() * tc.real() - tw.imag() * tc.imag(),
                                                tw.real() * tc.imag() + tw.imag() * tc.real()};
                const std::complex<double> v = fft_real_combine(a, b, w);
                fast.put(v.real(), 2 * k, wr + k);
                fast.put(v.imag(), 2 * k + 1, wi + k);
                if (k == 0) {
                    const std::complex<double> u = fft_real_combine(a, b, turns.col[cols]);
                    fast.put(u.real(), n, wr + n / 2);
                    fast.put(u.imag(), n + 1, wi + n / 2);
                } else {
                    fast.put(v.real(), 2 * (n - k), wr + n - k);
                    fast.put(-v.imag(), 2 * (n - k) + 1, wi + n - k);
                }
            }
        }
    }
    std::sort(fast.later->begin(), fast.later->end());
}

// The bins of the open parts (2k, 2k + 1 for bin k), in increasing order.
std::size_t bins_of(const std::vector<std::size_t>& open)
{
    std::size_t bins = 0;
    for (std::size_t i = 0; i < open.size(); ++i)
        bins += static_cast<std::size_t>(i == 0 || open[i] / 2 != open[i - 1] / 2);
    return bins;
}

}  // namespace

template <typename W>
void ideal_fft(const std::vector<W>& re, const std::vector<W>& im, bool inverse, double divisor,
               int width, std::vector<std::int32_t>* out_re, std::vector<std::int32_t>* out_im,
               ideal_stats* stats, std::size_t counted)
{
    const std::size_t n = re.size();
    const word_range range = {-std::ldexp(1.0, width - 1), std::ldexp(1.0, width - 1) - 1.0};
    int exponent = 0;
    const bool pow2_divisor = std::frexp(divisor, &exponent) == 0.5;
    *stats = {};

    // The norm, in four sums of every fourth square (exact enough for the
    // bound: see below), and whether the signal is real.
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    W any_im = 0;
    const W* rp = re.data();
    const W* ip = im.data();
    for (std::size_t j = 0; j < n; ++j) {
        const auto r = static_cast<double>(rp[j]);
        const auto i = static_cast<double>(ip[j]);
        sums[j % 4] += r * r + i * i;
        any_im |= ip[j];
    }
    const double sq = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    const bool real = any_im == 0 && n % 2 == 0 && n >= 2;
    // Each bin of X within e of the exact sum (the bound of the library's
    // transform; the norm's own rounding, below 2^-28 of it for n <= 2^24,
    // in the margin).  y = X / D adds half an ulp where D is not a power of
    // two: 2^-52 |y| covers it.
    const double nd = static_cast<double>(n);
    const double bound = real ? fft_real_bound(n) : fft_plan_bound(n);
    const double e = bound * std::sqrt(nd) * std::sqrt(sq) * (1.0 + 0x1p-20);
    const double e_y = e / divisor;
    out_re->resize(n);  // every part is written below
    out_im->resize(n);
    std::vector<std::size_t> open;  // 2k for the real part of bin k, 2k + 1 for the imaginary
    std::int64_t spare = 0;         // the saturated parts of bins that are not counted
    if (e_y < 0.25) {
        const fast_words fast = {
            divisor, pow2_divisor, e_y, range, &stats->saturated, counted, &spare, &open};
        decide_in_double(re, im, real, inverse, fast, out_re, out_im);
    }
    // Where double precision decides nothing but saturation (--shift=none
    // into wide words), every part goes to double-double, which decides
    // that too, and the transform in double is not made at all.
    const bool every = e_y >= 0.25;
    stats->undecided =
        every ? static_cast<std::int64_t>(2 * n) : static_cast<std::int64_t>(open.size());
    if (stats->undecided == 0)
        return;

    const auto put = [&](std::size_t part, dd v, double err) {
        std::int32_t* w = part % 2 == 0 ? &(*out_re)[part / 2] : &(*out_im)[part / 2];
        const dd y = scaled(v, divisor, pow2_divisor);
        const double ey = err / divisor + std::fabs(y.hi) * 0x1p-100;
        std::int64_t* tally = part / 2 < counted ? &stats->saturated : &spare;
        if (!decide(y, ey, range, w, tally)) {
            *w = tie(y, range, tally);
            ++stats->ties;
        }
    };
    // The open parts in order, each bin's computed once by of(k), a unit
    // of progress each where of sums (summing: "exact sums" begun).
    const auto each = [&](const auto& of, double err, bool summing) {
        if (summing)
            progress_begin("exact sums", every ? n : bins_of(open));
        if (every) {
            for (std::size_t k = 0; k < n; ++k) {
                const cdd bin = of(k);
                put(2 * k, bin.re, err);
                put(2 * k + 1, bin.im, err);
                if (summing)
                    progress_add(1);
            }
            return;
        }
        std::size_t last = n;  // the bin computed last, for its other part
        cdd bin = {};
        for (const std::size_t part : open) {
            if (part / 2 != last) {
                last = part / 2;
                bin = of(last);
                if (summing)
                    progress_add(1);
            }
            put(part, part % 2 == 0 ? bin.re : bin.im, err);
        }
    };
    // Bin by bin or the whole transform, whichever costs less.
    const std::size_t bins = every ? n : bins_of(open);
    double cost = dd_bins_cost(n, bins);
    const std::size_t part =
        is_pow2(static_cast<std::int64_t>(n)) ? dd_best_part(n, bins, &cost) : 1;
    if (part > 1) {
        // A power of two: Q transforms of P points and sums of Q terms.
        stats->whole = part == n;
        dd_whole some;
        progress_begin("exact transform", dd_stages(n, part));
        dd_dft_part(re, im, inverse, part, &some);
        each([&](std::size_t k) { return dd_whole_bin(some, k); },
             dd_part_bound(re, im, part),
             part < n);
        return;
    }
    if (cost <= dd_whole_cost(n)) {
        const turn_table circle = turn_table_of(static_cast<std::int64_t>(n));
        each(
            [&](std::size_t k) {
                return dd_bin(re, im, circle, static_cast<std::int64_t>(k), inverse);
            },
            dd_bin_bound(re, im),
            true);
        return;
    }
    stats->whole = true;
    dd_whole all;
    progress_begin("exact transform", dd_stages(n, 0));
    dd_dft(re, im, inverse, &all);
    each([&](std::size_t k) { return dd_whole_bin(all, k); }, dd_dft_bound(re, im), false);
}

template void ideal_fft(const std::vector<std::int32_t>&, const std::vector<std::int32_t>&, bool,
                        double, int, std::vector<std::int32_t>*, std::vector<std::int32_t>*,
                        ideal_stats*, std::size_t);
template void ideal_fft(const std::vector<std::int64_t>&, const std::vector<std::int64_t>&, bool,
                        double, int, std::vector<std::int32_t>*, std::vector<std::int32_t>*,
                        ideal_stats*, std::size_t);
