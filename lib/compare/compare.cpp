#include "compare/compare.h"

#include <cmath>
#include <limits>

#include "arith/bits.h"
#include "arith/dd.h"
#include "files/progress.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

constexpr std::size_t step = 1 << 16;  // bins between two steps of progress.h

// SNR, ENOB and the rms error from the powers.  Every step is one IEEE
// operation in a fixed order (log10_of correctly rounded), so the figures
// are the same doubles on every platform.
void figures(cmp_result* r)
{
    const double words = 2.0 * static_cast<double>(r->points);
    r->rms = words > 0.0 ? std::sqrt(r->noise / words) : 0.0;
    if (r->noise == 0.0)
        r->snr = inf;
    else if (r->signal == 0.0)
        r->snr = -inf;
    else
        r->snr = 10.0 * log10_of(r->signal / r->noise);
    r->enob = std::isinf(r->snr) ? r->snr : (r->snr - 1.76) / 6.02;
}

word_error error_of(double lsb, std::size_t k, int part, double x, std::int32_t a)
{
    return {lsb, k, part, x, a};
}

// Keeps the listed largest errors, largest first; of equal ones the
// earlier word, since a later one enters only when strictly larger.
void keep_largest(std::vector<word_error>* top, const word_error& e)
{
    if (top->size() == listed && !(e.lsb > top->back().lsb))
        return;
    if (top->size() == listed)
        top->pop_back();
    std::size_t i = top->size();
    top->push_back(e);
    for (; i > 0 && e.lsb > (*top)[i - 1].lsb; --i)
        (*top)[i] = (*top)[i - 1];
    (*top)[i] = e;
}

}  // namespace

void compare_words(const word_set& x, const word_set& a, cmp_result* r)
{
    const std::size_t n = x.re.size();
    *r = {};
    r->points = n;
    // The sums of squares in integers, exactly: a square is below 2^66 and
    // there are fewer than 2^40 of them.  Each sum is then converted to
    // double once, correctly rounded.
    u128 signal = 0;
    u128 noise = 0;
    std::uint64_t worst = 0;
    bool have_worst = false;
    for (std::size_t k = 0; k < n; ++k) {
        for (int part = 0; part < 2; ++part) {
            const std::int64_t xv = part == 0 ? x.re[k] : x.im[k];
            const std::int64_t av = part == 0 ? a.re[k] : a.im[k];
            const std::int64_t e = av - xv;
            const auto mag = static_cast<std::uint64_t>(e < 0 ? -e : e);
            signal += static_cast<u128>(static_cast<std::uint64_t>(xv < 0 ? -xv : xv)) *
                      static_cast<std::uint64_t>(xv < 0 ? -xv : xv);
            noise += static_cast<u128>(mag) * mag;
            if (!have_worst || mag > worst) {
                worst = mag;
                have_worst = true;
                r->max = error_of(static_cast<double>(mag),
                                  k,
                                  part,
                                  static_cast<double>(xv),
                                  static_cast<std::int32_t>(av));
            }
            if (mag != 0) {
                ++r->differ;
                if (r->first.size() < listed)
                    r->first.push_back(error_of(static_cast<double>(mag),
                                                k,
                                                part,
                                                static_cast<double>(xv),
                                                static_cast<std::int32_t>(av)));
            }
        }
        if ((k + 1) % step == 0)
            progress_add(step);
    }
    r->signal = static_cast<double>(signal);
    r->noise = static_cast<double>(noise);
    figures(r);
}

void compare_ideal(const std::vector<double>& yre, const std::vector<double>& yim,
                   const word_set& a, cmp_result* r)
{
    const std::size_t n = yre.size();
    *r = {};
    r->points = n;
    // The powers in double, summed in order: each term's relative error is
    // at most 2u and the sums' at most 2N u (u = 2^-53), below 1e-9 for any
    // N a file can hold, far under the printed digits.
    bool have_worst = false;
    for (std::size_t k = 0; k < n; ++k) {
        for (int part = 0; part < 2; ++part) {
            const double y = part == 0 ? yre[k] : yim[k];
            const std::int32_t av = part == 0 ? a.re[k] : a.im[k];
            const double e = static_cast<double>(av) - y;
            const double mag = std::fabs(e);
            r->signal += y * y;
            r->noise += e * e;
            const word_error w = error_of(mag, k, part, y, av);
            if (!have_worst || mag > r->max.lsb) {
                r->max = w;
                have_worst = true;
            }
            keep_largest(&r->first, w);
        }
        if ((k + 1) % step == 0)
            progress_add(step);
    }
    figures(r);
}

bool cmp_passes(const cmp_result& r, double tolerance, bool has_min_snr, double min_snr)
{
    return r.max.lsb <= tolerance && (!has_min_snr || r.snr >= min_snr);
}
