#include "compare/spectral.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "arith/dd.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// 10 log10(p / q) in dB: inf where q is 0, -inf where p is; log10_of is
// correctly rounded and the quotient one IEEE operation, so the figures are
// the same doubles on every platform.
double db_of(double p, double q)
{
    if (q == 0.0)
        return inf;
    if (p == 0.0)
        return -inf;
    return 10.0 * log10_of(p / q);
}

// What each bin is: the tone's, DC's, a harmonic's, or noise.
enum bin_kind : unsigned char { bin_noise, bin_tone, bin_dc, bin_harmonic };

// Marks the bins within lobe of centre c (cyclically) as kind, where they
// are noise still.
void mark(std::vector<bin_kind>* kinds, std::size_t c, int lobe, bin_kind kind)
{
    const auto n = static_cast<std::int64_t>(kinds->size());
    for (std::int64_t d = -lobe; d <= lobe; ++d) {
        const auto k = static_cast<std::size_t>(((static_cast<std::int64_t>(c) + d) % n + n) % n);
        if ((*kinds)[k] == bin_noise)
            (*kinds)[k] = kind;
    }
}

// The lowest bin of a kind that take() takes whose power is within 1e-9
// of most: the mirrors of real input hold equal powers but for the last
// bits of the transform's rounding, and the lower is named.
template <typename F>
std::size_t lowest_near(const std::vector<double>& p, const std::vector<bin_kind>& kinds,
                        double most, F take)
{
    for (std::size_t k = 0; k < p.size(); ++k)
        if (take(kinds[k]) && p[k] >= most * (1.0 - 1e-9))
            return k;
    return 0;
}

// The figures of the powers p with the bins' kinds, in one pass in bin
// order (each sum a fixed order of IEEE additions).
spectral_side side_of(const std::vector<double>& p, const std::vector<bin_kind>& kinds, int width,
                      window_kind w)
{
    double tone = 0.0;
    double top = 0.0;  // the tone's largest bin
    double harm = 0.0;
    double noise = 0.0;
    double noise_bins = 0.0;
    double spur = -1.0;
    spectral_side s;
    for (std::size_t k = 0; k < p.size(); ++k) {
        switch (kinds[k]) {
        case bin_tone:
            tone += p[k];
            top = std::max(top, p[k]);
            continue;
        case bin_dc:
            continue;
        case bin_harmonic:
            harm += p[k];
            break;
        case bin_noise:
            noise += p[k];
            noise_bins += 1.0;
            break;
        }
        spur = std::max(spur, p[k]);
    }
    s.spur =
        lowest_near(p, kinds, spur, [](bin_kind b) { return b == bin_noise || b == bin_harmonic; });
    s.sfdr = db_of(top, spur > 0.0 ? spur : 0.0);
    s.thd = db_of(harm, tone);
    s.sinad = db_of(tone, harm + noise);
    s.enob = std::isinf(s.sinad) ? s.sinad : (s.sinad - 1.76) / 6.02;
    // Full scale is a bin of 2^(W-1), its power 2^(2W-2); the mean noise
    // bin is taken per bin of the window's noise bandwidth.
    const double full = std::ldexp(1.0, 2 * (width - 1));
    const double mean = noise_bins > 0.0 ? noise / noise_bins : 0.0;
    s.floor_db = db_of(mean, full * window_bandwidth(w));
    return s;
}

template <typename T> void powers(const T* re, const T* im, std::size_t n, std::vector<double>* p)
{
    p->resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto r = static_cast<double>(re[k]);
        const auto i = static_cast<double>(im[k]);
        (*p)[k] = r * r + i * i;
    }
}

// Whether the tone at k0, measured without a window, leaks: the larger of
// the bins beside it holds more than 64 times the median bin of noise.  A
// coherent tone's neighbours hold what rounding leaves in every bin, of
// which the largest of N bins is some ln N times the mean; one that is not
// coherent by a share d of a bin leaves about d^2 of its power there, and
// 64 times the median is what no bin of noise reaches.  The noise is every
// bin but DC, the tone, its mirror, their neighbours and the harmonics; a
// neighbour that is DC or a harmonic tells nothing.
bool leaks(const std::vector<double>& p, std::size_t k0)
{
    const std::size_t n = p.size();
    std::vector<bool> apart(n, false);
    apart[0] = true;
    const std::size_t mirror = (n - k0) % n;
    for (const std::size_t c : {k0, mirror})
        for (const std::size_t d : {n - 1, std::size_t{0}, std::size_t{1}})
            apart[(c + d) % n] = true;
    std::vector<bool> harmonic(n, false);
    for (std::size_t h = 2; h <= spectral_harmonics; ++h) {
        const std::size_t c = h * k0 % n;
        harmonic[c] = harmonic[(n - c) % n] = true;
        apart[c] = apart[(n - c) % n] = true;
    }
    std::vector<double> noise;
    for (std::size_t k = 0; k < n; ++k)
        if (!apart[k])
            noise.push_back(p[k]);
    if (noise.empty())
        return false;
    const auto mid = noise.begin() + static_cast<std::ptrdiff_t>(noise.size() / 2);
    std::nth_element(noise.begin(), mid, noise.end());
    double side = 0.0;
    for (const std::size_t k : {(k0 + n - 1) % n, (k0 + 1) % n})
        if (k != 0 && !harmonic[k] && k != mirror)
            side = std::max(side, p[k]);
    return side > 64.0 * *mid;
}

// The spectrum (re, im) through the window w, on its bins: a0 X[k] plus
// (-1)^m a_m / 2 (X[k - m] + X[k + m]) for each later term m, indices
// modulo n; in doubles, term by term in that order.
template <typename T>
void windowed(const T* re, const T* im, std::size_t n, window_kind w, std::vector<double>* p)
{
    const window_shape& s = window_shapes[w];
    const auto den = static_cast<double>(s.den);
    p->resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        double r = static_cast<double>(s.num[0]) / den * static_cast<double>(re[k]);
        double i = static_cast<double>(s.num[0]) / den * static_cast<double>(im[k]);
        for (int m = 1; m < s.terms; ++m) {
            const double c = (m % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(s.num[m]) / den / 2.0;
            const std::size_t lo = (k + n - static_cast<std::size_t>(m) % n) % n;
            const std::size_t hi = (k + static_cast<std::size_t>(m)) % n;
            r += c * (static_cast<double>(re[lo]) + static_cast<double>(re[hi]));
            i += c * (static_cast<double>(im[lo]) + static_cast<double>(im[hi]));
        }
        (*p)[k] = r * r + i * i;
    }
}

}  // namespace

int spectral_lobe(window_kind w) { return w == window_none ? 0 : window_shapes[w].terms; }

void spectral_of(const hint_input& v, window_kind w, spectral_result* r)
{
    *r = {};
    std::vector<double> px;
    std::vector<double> pa;
    std::vector<bin_kind> kinds;
    std::size_t k0 = 0;
    // The tone: the largest bin of the expected spectrum off DC, the lowest
    // of (nearly) equal ones; measured again through a window where it
    // leaks without one.
    for (int pass = 0; pass < 2; ++pass) {
        r->window = w;
        const std::size_t n = v.n;
        const int lobe = spectral_lobe(w);
        if (n < 8 || 4 * static_cast<std::size_t>(lobe) + 4 > n)
            return;
        if (!r->applied) {
            if (v.xwre != nullptr)
                powers(v.xwre, v.xwim, n, &px);
            else
                powers(v.xre, v.xim, n, &px);
            powers(v.are, v.aim, n, &pa);
        } else {
            if (v.xwre != nullptr)
                windowed(v.xwre, v.xwim, n, w, &px);
            else
                windowed(v.xre, v.xim, n, w, &px);
            windowed(v.are, v.aim, n, w, &pa);
        }
        kinds.assign(n, bin_noise);
        mark(&kinds, 0, lobe, bin_dc);
        double most = -1.0;
        for (std::size_t k = 0; k < n; ++k)
            if (kinds[k] == bin_noise)
                most = std::max(most, px[k]);
        if (!(most > 0.0))
            return;
        k0 = lowest_near(px, kinds, most, [](bin_kind b) { return b == bin_noise; });
        if (w != window_none || !leaks(px, k0))
            break;
        w = window_blackman_harris;
        r->applied = true;
    }
    const std::size_t n = v.n;
    const int lobe = spectral_lobe(w);
    r->bin = k0;
    r->mirror = (n - k0) % n;
    mark(&kinds, r->bin, lobe, bin_tone);
    mark(&kinds, r->mirror, lobe, bin_tone);
    // A tone where its lobes hold half the power off DC or more: one tone
    // that rules the spectrum (the largest bin of noise holds some
    // log(N) / N of it; three tones of one level a third each, and their
    // figures would be of no converter).
    double tone = 0.0;
    double off_dc = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        off_dc += kinds[k] == bin_dc ? 0.0 : px[k];
        tone += kinds[k] == bin_tone ? px[k] : 0.0;
    }
    if (2.0 * tone < off_dc)
        return;
    r->tone = true;
    for (int h = 2; h <= spectral_harmonics; ++h) {
        const std::size_t c = static_cast<std::size_t>(h) * k0 % n;
        if (kinds[c] != bin_noise)
            continue;
        r->harmonics.push_back(c);
        mark(&kinds, c, lobe, bin_harmonic);
        mark(&kinds, (n - c) % n, lobe, bin_harmonic);
    }
    r->expected = side_of(px, kinds, v.width, w);
    r->actual = side_of(pa, kinds, v.width, w);
}
