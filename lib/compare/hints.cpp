#include "compare/hints.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <string_view>

#include "arith/bits.h"
#include "arith/dd.h"
#include "arith/fft.h"
#include "compare/summary.h"

namespace {

// The mistakes undone, each as the actual bin that stands for expected bin
// k and what becomes of its value.
enum undo { undo_bitrev, undo_swap, undo_conj, undo_mirror, undo_late, undo_early, undo_negate };

double sq(double re, double im) { return re * re + im * im; }

// The expected values, words or doubles, as doubles, times scale: a power
// of two, so that every value stays exact, where they are weighed (the
// expected output of a run that shifted by another schedule); a gain where
// only the shape of what is left is looked at.
template <typename T> struct expected {
    const T* re;
    const T* im;
    double scale = 1.0;
};

template <typename T> double re_of(const expected<T>& x, std::size_t k)
{
    return x.scale * static_cast<double>(x.re[k]);
}

template <typename T> double im_of(const expected<T>& x, std::size_t k)
{
    return x.scale * static_cast<double>(x.im[k]);
}

// What one pass over the bins gathers: the error power in all, the
// largest of a bin and the bins with an error, the sums of the
// least-squares gain, and what the words' errors look like.
struct sums {
    double total = 0.0;
    double largest = 0.0;
    std::size_t nonzero = 0;
    double aa = 0.0;        // sum of |a|^2
    double ax = 0.0;        // sum of Re(a conj x)
    double xx = 0.0;        // sum of |x|^2
    double xmax = 0.0;      // the largest |x|^2 of a bin
    double sum = 0.0;       // the sum of the words' errors, actual - expected
    double worst = 0.0;     // the largest error of a word
    double dc = 0.0;        // of bin 0's two errors the larger one
    bool dead = true;       // every actual word the same
    bool railed = false;    // an actual word at the word's least or largest value
    double xtop = 0.0;      // the largest |x| of a word (a real or an imaginary part)
    std::int32_t amax = 0;  // the largest actual word
    std::int32_t amin = 0;  // the least
};

// What is left of the error once a model of it is taken away: its power,
// its largest word, the sum of its words and its bin 0 as in sums.
struct rest {
    double power = 0.0;
    double worst = 0.0;
    double sum = 0.0;
    double dc = 0.0;
};

template <typename T> double bin_error(const hint_input& in, const expected<T>& x, std::size_t k)
{
    return sq(static_cast<double>(in.are[k]) - re_of(x, k),
              static_cast<double>(in.aim[k]) - im_of(x, k));
}

// Adds the error e of a word of bin k to r.
void take(rest* r, std::size_t k, double e)
{
    r->power += e * e;
    r->worst = std::max(r->worst, std::fabs(e));
    r->sum += e;
    if (k == 0 && std::fabs(e) > std::fabs(r->dc))
        r->dc = e;
}

template <typename T> sums gather(const hint_input& in, const expected<T>& x)
{
    sums s;
    rest r;
    const std::int32_t hi = static_cast<std::int32_t>((std::int64_t{1} << (in.width - 1)) - 1);
    const std::int32_t lo = -hi - 1;
    for (std::size_t k = 0; k < in.n; ++k) {
        const double xr = re_of(x, k);
        const double xi = im_of(x, k);
        const auto ar = static_cast<double>(in.are[k]);
        const auto ai = static_cast<double>(in.aim[k]);
        const double e = sq(ar - xr, ai - xi);
        s.largest = std::max(s.largest, e);
        if (e > 0.0)
            ++s.nonzero;
        s.aa += sq(ar, ai);
        s.ax += ar * xr + ai * xi;
        s.xx += sq(xr, xi);
        s.xmax = std::max(s.xmax, sq(xr, xi));
        s.dead = s.dead && in.are[k] == in.are[0] && in.aim[k] == in.are[0];
        s.railed =
            s.railed || in.are[k] == hi || in.are[k] == lo || in.aim[k] == hi || in.aim[k] == lo;
        s.xtop = std::max({s.xtop, std::fabs(xr), std::fabs(xi)});
        s.amax = k == 0 ? std::max(in.are[0], in.aim[0]) : std::max({s.amax, in.are[k], in.aim[k]});
        s.amin = k == 0 ? std::min(in.are[0], in.aim[0]) : std::min({s.amin, in.are[k], in.aim[k]});
        take(&r, k, ar - xr);
        take(&r, k, ai - xi);
    }
    s.total = r.power;
    s.sum = r.sum;
    s.worst = r.worst;
    s.dc = r.dc;
    return s;
}

// The error left once each word's error is replaced by left(k, x, a), the
// part of it a model does not account for.
template <typename T, typename F> rest rest_of(const hint_input& in, const expected<T>& x, F left)
{
    rest r;
    for (std::size_t k = 0; k < in.n; ++k) {
        take(&r, k, left(k, re_of(x, k), in.are[k]));
        take(&r, k, left(k, im_of(x, k), in.aim[k]));
    }
    return r;
}

// Whether undoing the mistake leaves at most limit of the error power;
// the sum stops once it is beyond, so a mistake that does not fit costs a
// few bins, not a pass.
template <typename T> bool fits(const hint_input& in, const expected<T>& x, undo u, double limit)
{
    const std::size_t n = in.n;
    std::size_t rev = 0;  // k with its log2 n bits reversed, stepped along
    double left = 0.0;
    for (std::size_t k = 0; k < n && left <= limit; ++k) {
        std::size_t m = k;  // the actual bin that stands for bin k
        switch (u) {
        case undo_bitrev:
            m = rev;
            rev = bitrev_next(rev, n);
            break;
        case undo_mirror:
            m = (n - k) % n;
            break;
        case undo_late:
            m = k + 1 < n ? k + 1 : 0;
            break;
        case undo_early:
            m = k > 0 ? k - 1 : n - 1;
            break;
        default:
            break;
        }
        auto ar = static_cast<double>(in.are[m]);
        auto ai = static_cast<double>(in.aim[m]);
        if (u == undo_swap)
            std::swap(ar, ai);
        if (u == undo_conj)
            ai = -ai;
        if (u == undo_negate) {
            ar = -ar;
            ai = -ai;
        }
        left += sq(ar - re_of(x, k), ai - im_of(x, k));
    }
    return left <= limit;
}

// The power of two nearest the least-squares gain of the actual values
// over the expected ones, as its exponent; 0 when there is none.
int gain_exponent(const sums& s)
{
    if (!(s.ax > 0.0) || !(s.xx > 0.0))
        return 0;
    const double g = s.ax / s.xx;
    // 2^(j - 1/2) <= g < 2^(j + 1/2), compared as g^2 against 2^(2j + 1).
    for (int j = -40; j <= 40; ++j)
        if (g * g < std::ldexp(1.0, 2 * j + 1))
            return j;
    return 0;
}

// Appends a hint; through a string_view, since GCC 12 warns falsely of an
// overread where a literal becomes a string built in place.
void add(std::vector<std::string>* hints, std::string_view hint) { hints->emplace_back(hint); }

// How far rounding reaches, the yardstick of every model below.  A radix-2
// stage that rounds its products and its shift adds about half an LSB to a
// value for each, and the shift of every later stage halves what came
// before as it adds its own, so a datapath that rounds stays near an LSB
// rms however many stages it has (KISS FFT and CMSIS-DSP against the
// ideal: 0.05 to 1.6 LSB rms at 256 to 65536 points).  Its largest error
// grows with the stages: the worst case adds up an LSB or so a stage, and
// truncation's bias piles up in bin 0 (CMSIS-DSP's 4096-point Q31
// transforms: 13.6 LSB there).  Errors are of rounding's size when their
// rms is at most 2 LSB and none is beyond 2 log2 N + 4 LSB: a dead or a
// garbage output, and errors of hundreds of LSB, are far beyond, and a
// mistake of the datapath (saturation, a wrap, a gain) stands out from
// them by its own size.
struct reach {
    double rms = 2.0;
    double worst = 0.0;
    double words = 0.0;  // 2N
};

reach reach_of(std::size_t n)
{
    reach r;
    int stages = 0;
    while (stages < 62 && (std::size_t{1} << stages) < n)
        ++stages;
    r.worst = 2.0 * stages + 4.0;
    r.words = 2.0 * static_cast<double>(n);
    return r;
}

bool rounding_size(const rest& r, const reach& z)
{
    return r.power <= z.rms * z.rms * z.words && r.worst <= z.worst;
}

// Whether a model accounts for the error: what it leaves is at most a
// hundredth of the error power, or at most half of it and of rounding's
// size, so that the model is the mistake and the rest is rounding.
bool accounts(const rest& left, double total, const reach& z)
{
    return left.power <= total / 100.0 || (left.power <= total / 2.0 && rounding_size(left, z));
}

// The bins of a list, as a hint names them: at most eight, then how many
// more.
std::string bin_list(const std::vector<std::size_t>& bins)
{
    std::string s;
    const std::size_t shown = std::min<std::size_t>(bins.size(), 8);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            s += ", ";
        s += std::to_string(bins[i]);
    }
    if (bins.size() > shown)
        s += " and " + std::to_string(bins.size() - shown) + " more";
    return s;
}

std::string of_bins(std::size_t count, std::size_t n)
{
    return std::to_string(count) + " of " + std::to_string(n) + " bin" + (n == 1 ? "" : "s");
}

// A signed figure: "+0.23", "-0.52".
std::string signed_fixed(double v, int digits)
{
    const std::string s = fixed(v, digits);
    return s[0] == '-' ? s : "+" + s;
}

// Whether the error sits in a few bins (the fewest that hold 99 % of it,
// at most one in 16: their count, else 0) or is spread evenly.
struct shape {
    std::size_t few = 0;
    bool even = false;
};

template <typename T> shape shape_of(const hint_input& in, const expected<T>& x, const sums& s)
{
    shape sh;
    const std::size_t n = in.n;
    const std::size_t most = n / 16;  // bins that may count as few
    // No more than most bins, each at most the largest, can hold 99 %
    // unless these can.
    if (most > 0 && s.largest * static_cast<double>(most) >= 0.99 * s.total) {
        std::vector<double> top(n);
        for (std::size_t k = 0; k < n; ++k)
            top[k] = bin_error(in, x, k);
        std::nth_element(top.begin(),
                         top.begin() + static_cast<std::ptrdiff_t>(most - 1),
                         top.end(),
                         std::greater<>());
        top.resize(most);
        std::sort(top.begin(), top.end(), std::greater<>());
        std::size_t few = 0;
        double held = 0.0;
        while (few < most && held < 0.99 * s.total)
            held += top[few++];
        if (held >= 0.99 * s.total) {
            sh.few = few;
            return sh;
        }
    }
    // Spread evenly: in an eighth of the bins or more, and no bin far above
    // the mean (the largest of a million bins of random rounding errors is
    // some 14 times it).
    const double mean = s.total / static_cast<double>(n);
    const double bound = n >= 64 ? 16.0 : static_cast<double>(n) / 4.0;
    sh.even = s.nonzero * 8 >= n && s.largest <= bound * mean;
    return sh;
}

// The words that a limit of the word range explains: pegged at a rail
// where the expected value lies beyond it or farther from it than rounding
// reaches (saturation), or off by more than half the range, which nothing
// but a wrap around (or garbage) makes: then the error lies near a
// multiple of 2^W, or the sign of a large value is flipped without its
// size being kept (which would be a negation).  And, against the rails of
// the word itself, a word whose expected value no word can hold (beyond
// the rails by more than rounding reaches) while the actual one is not at
// a rail: an overflow too, whatever the later stages made of it (fftref's
// textbook datapath run with --overflow=wrap and no shifts: errors of
// millions of LSB, which no multiple of 2^16 comes near, and few signs
// flipped).
enum word_kind { word_plain, word_pegged, word_wrapped, word_beyond };

// The rails of a register of bits bits, the word's (full) or a narrower
// one's whose limits the actual words sit at: hi and lo as the words show
// them (a register that saturates symmetrically, at +-16383, has lo = -hi).
struct rails {
    double hi;     // 2^(B-1) - 1
    double lo;     // -2^(B-1), or -hi
    double half;   // 2^(B-1)
    double range;  // 2^B
    int bits;      // B
    bool full;     // the word's own
};

rails rails_of(int width)
{
    return {std::ldexp(1.0, width - 1) - 1.0,
            -std::ldexp(1.0, width - 1),
            std::ldexp(1.0, width - 1),
            std::ldexp(1.0, width),
            width,
            true};
}

// The rails of a narrower register where the actual words reach one of
// its limits and go no farther: the largest magnitude among them is
// 2^(B-1) - 1 (or 2^(B-1), the least word) for some B below the width.  A
// 15-bit register's saturation shows so in 16-bit words: every clipped
// value at +-16383.  false where the words show no such limit.
bool narrow_rails(const sums& s, int width, rails* r)
{
    for (int b = 2; b < width; ++b) {
        const std::int64_t hi = (std::int64_t{1} << (b - 1)) - 1;
        if (s.amax > hi || s.amin < -hi - 1)
            continue;
        // The narrowest register that holds every word: it must be at a
        // limit of it.
        if (s.amax != hi && s.amin != -hi && s.amin != -hi - 1)
            return false;
        *r = rails_of(b);
        r->full = false;
        // Clipped at -hi (symmetrically) where no word goes below it.
        if (s.amin > -hi - 1)
            r->lo = -r->hi;
        return true;
    }
    return false;
}

// Whether e lies within rounding's reach of a multiple of 2^B other than 0.
bool near_range(double e, const rails& r, const reach& z)
{
    const double k = std::round(e / r.range);
    return k != 0.0 && std::fabs(e - k * r.range) <= z.worst;
}

word_kind kind_of(double x, double a, const rails& r, const reach& z)
{
    const double e = a - x;
    if (e == 0.0)
        return word_plain;
    const bool railed = a == r.hi || a == r.lo;
    if (railed) {
        const bool beyond = a == r.hi ? x > r.hi + 0.5 : x < r.lo - 0.5;
        if (beyond || std::fabs(e) > z.worst)
            return word_pegged;
    }
    if (std::fabs(e) > r.half) {
        const bool flipped =
            (a < 0.0) != (x < 0.0) && std::fabs(x) >= r.half / 2.0 && std::fabs(a + x) > z.worst;
        if (near_range(e, r, z) || flipped)
            return word_wrapped;
    }
    if (r.full && !railed && std::fabs(e) > z.worst && (x > r.hi + 0.5 || x < r.lo - 0.5))
        return word_beyond;
    return word_plain;
}

// The error left once the pegged and the wrapped words are taken away
// (all), and once the wrapped ones alone are (wrapped), in one pass; none
// is either where no actual word sits at a rail, no error is beyond half
// the range and no expected value beyond the rails, which gather tells.
struct range_rests {
    rest all;
    rest wrapped;
};

template <typename T>
range_rests range_rest_of(const hint_input& in, const expected<T>& x, const sums& s, const rails& r,
                          const reach& z)
{
    range_rests rr;
    if (r.full && !s.railed && s.worst <= r.half && s.xtop <= r.hi + 0.5) {
        rr.all = {s.total, s.worst, s.sum, s.dc};
        rr.wrapped = rr.all;
        return rr;
    }
    for (std::size_t k = 0; k < in.n; ++k) {
        for (int part = 0; part < 2; ++part) {
            const double xv = part == 0 ? re_of(x, k) : im_of(x, k);
            const auto a = static_cast<double>(part == 0 ? in.are[k] : in.aim[k]);
            const word_kind w = kind_of(xv, a, r, z);
            take(&rr.all, k, w == word_plain ? a - xv : 0.0);
            take(&rr.wrapped, k, w == word_wrapped || w == word_beyond ? 0.0 : a - xv);
        }
    }
    return rr;
}

// "±16383", or "16383 and -16384".
std::string rails_text(const rails& r)
{
    const auto hi = static_cast<long long>(r.hi);
    const auto lo = static_cast<long long>(r.lo);
    return lo == -hi ? "\xc2\xb1" + std::to_string(hi)
                     : std::to_string(hi) + " and " + std::to_string(lo);
}

// Names the bins of the pegged and the wrapped words; where others (worst
// at most) are left beyond rounding, says so.
template <typename T>
void name_range(const hint_input& in, const expected<T>& x, const rails& r, const reach& z,
                double others, std::vector<std::string>* hints)
{
    std::vector<std::size_t> pegged;
    std::vector<std::size_t> wrapped;
    bool near = false;     // a wrapped word off by about a multiple of 2^W
    bool flipped = false;  // one whose sign flipped
    for (std::size_t k = 0; k < in.n; ++k) {
        bool peg = false;
        bool wrap = false;
        for (int part = 0; part < 2; ++part) {
            const double xv = part == 0 ? re_of(x, k) : im_of(x, k);
            const auto a = static_cast<double>(part == 0 ? in.are[k] : in.aim[k]);
            const word_kind w = kind_of(xv, a, r, z);
            peg = peg || w == word_pegged;
            wrap = wrap || w == word_wrapped || w == word_beyond;
            near = near || (w == word_wrapped && near_range(a - xv, r, z));
            flipped = flipped || w == word_wrapped;
        }
        if (peg)
            pegged.push_back(k);
        if (wrap)
            wrapped.push_back(k);
    }
    if (!pegged.empty() && r.full)
        add(hints,
            "saturation: the actual output sits at full scale in " + of_bins(pegged.size(), in.n) +
                " (" + bin_list(pegged) + ")");
    else if (!pegged.empty())
        add(hints,
            "saturation: the actual output is saturated at " + rails_text(r) + ", the range of " +
                std::to_string(r.bits) + " bits, in " + of_bins(pegged.size(), in.n) + " (" +
                bin_list(pegged) + "): a register of " + std::to_string(r.bits) +
                " bits in a datapath of " + std::to_string(in.width) + " (fftref --stage-widths)");
    const std::string elsewhere = others > 0.0 ? "; errors of up to " + fixed(others, 3) +
                                                     " LSB elsewhere: more overflows in the stages?"
                                               : std::string();
    if (!wrapped.empty() && (near || flipped))
        add(hints,
            "overflow: the actual words of " + of_bins(wrapped.size(), in.n) + " (" +
                bin_list(wrapped) + ") wrapped around, " +
                (near ? "errors near 2^" + std::to_string(r.bits)
                      : std::string("signs flipped at full scale")) +
                elsewhere);
    else if (!wrapped.empty())
        add(hints,
            "overflow: the expected values of " + of_bins(wrapped.size(), in.n) + " (" +
                bin_list(wrapped) + ") lie beyond the " + std::to_string(in.width) +
                " bits of a word and the actual words are not at full scale: they wrapped around "
                "(fftref --overflow=wrap), or saturated in an earlier stage" +
                elsewhere);
}

// One wrong value of a stage.  An error e in one value of a radix-2 stage
// reaches, through the later stages, the M bins that value feeds, a coset
// of the multiples of N / M (k = c, c + N/M, c + 2N/M, ...; every odd bin,
// say), with the same size |e| / 2^S in each, S the later stages' shifts,
// since the twiddles only turn it.  A value that wrapped around is off by
// 2^W, so each bin's error is a power of two; saturation or a wrong input
// word leaves some other size.  Rounding moves the size of each bin's
// error: by an LSB or two as a rule, by half of rounding's reach at the
// very most (log2 N + 2), and the error must be four times that to be
// told from rounding.
struct coset {
    std::vector<std::size_t> bins;
    double level = 0.0;  // the mean size of the error in them
    double sigma = 0.0;  // the spread of the sizes about it
    double left = 0.0;   // the error power the model leaves
};

template <typename T>
bool one_value(const hint_input& in, const expected<T>& x, const sums& s, const reach& z, coset* c)
{
    const std::size_t n = in.n;
    const double tol = z.worst / 2.0;
    const double top = std::sqrt(s.largest);
    if (n < 4 || !is_pow2(static_cast<std::int64_t>(n)) || top < 4.0 * tol)
        return false;
    for (std::size_t k = 0; k < n; ++k)
        if (bin_error(in, x, k) >= (top - tol) * (top - tol))
            c->bins.push_back(k);
    const std::size_t m = c->bins.size();
    if (m < 2 || !is_pow2(static_cast<std::int64_t>(m)))
        return false;
    const std::size_t step = n / m;
    for (const std::size_t k : c->bins)
        if (k % step != c->bins[0] % step)
            return false;
    // What lies outside the coset must be rounding (or a hundredth of the
    // error); the coset's own rounding goes with it.
    rest outside;
    double level = 0.0;
    for (std::size_t k = 0, i = 0; k < n; ++k) {
        if (i < m && c->bins[i] == k) {
            ++i;
            level += std::sqrt(bin_error(in, x, k));
            continue;
        }
        take(&outside, k, static_cast<double>(in.are[k]) - re_of(x, k));
        take(&outside, k, static_cast<double>(in.aim[k]) - im_of(x, k));
    }
    if (!accounts(outside, s.total, z))
        return false;
    c->level = level / static_cast<double>(m);
    double spread = 0.0;
    for (const std::size_t k : c->bins) {
        const double d = std::sqrt(bin_error(in, x, k)) - c->level;
        spread += d * d;
    }
    c->left = outside.power + spread;
    c->sigma = std::sqrt(spread / static_cast<double>(m));
    return true;
}

void name_one_value(const coset& c, const hint_input& in, std::vector<std::string>* hints)
{
    const std::size_t m = c.bins.size();
    const std::string where =
        of_bins(m, in.n) + " (" +
        (m == in.n ? std::string("every bin")
                   : std::to_string(c.bins[0]) + ", " + std::to_string(c.bins[1]) +
                         (m > 2 ? ", " + std::to_string(c.bins[2]) + ", ..." : std::string())) +
        ")";
    // A power of two within the spread of the sizes (four sigma, at least
    // 2 LSB), which rounding makes: an error of the size of the saturated
    // part of a value is that close to one by chance alone.
    // A wrap's 2^W reaches the output through the later stages' shifts,
    // log2 N at the most: 2^(W - log2 N) LSB in each bin at the least.
    const int j = static_cast<int>(std::lround(std::log2(c.level)));
    const double near = std::max(2.0, 4.0 * c.sigma);
    const int stages = log2_of(static_cast<std::int64_t>(in.n));
    if (j >= 1 && j <= in.width && j >= in.width - stages &&
        std::fabs(c.level - std::ldexp(1.0, j)) <= near)
        add(hints,
            "overflow in a stage: one value wrapped around by 2^" + std::to_string(in.width) +
                ", spread by the later stages over " + where + ", 2^" + std::to_string(j) +
                " LSB in each");
    else
        add(hints,
            "one wrong value, spread by the stages after it: the error is " + fixed(c.level, 2) +
                " LSB in each of " + where +
                ": saturation or an overflow in a stage, or a wrong input word?");
}

// A precision short of the datapath's: twiddles or products rounded to T
// bits in a datapath of W > T bits err by some 2^-T of each value at every
// stage, an error that grows with the signal and spreads over the bins.
// The textbook radix-2 datapath measured so (32-bit words, twiddles of 10
// to 16 bits, 64 to 1024 points, tones and noise), its least-squares gain
// taken away, leaves an error 6.02 T - 1.7 - log2 N dB below the signal
// (within 0.3 dB) with 1.0 as 2^(T-1) - 1, as coefgen scales it, at every
// level: the precision is read back from it.  With 1.0 as 2^(T-1) the error
// is 6 to 13 dB lower, a bit or two more precision read.  It is named
// where the error is far beyond rounding
// (16 LSB rms or more: four times rounding's reach, where an error of a few
// LSB is as likely noise of another kind), spread over the bins and not in
// a few, and the precision it implies lies 4 bits or more short of the
// words'.
struct precision {
    int bits = 0;
    double db = 0.0;  // the error's level below the signal
};

bool precision_of(const rest& left, const sums& s, const reach& z, int width, precision* p)
{
    if (!(left.power > 0.0) || !(s.xx > left.power))
        return false;
    const double rms = std::sqrt(left.power / z.words);
    if (rms < 8.0 * z.rms)
        return false;
    p->db = 10.0 * log10_of(s.xx / left.power);
    const double stages = (z.worst - 4.0) / 2.0;
    p->bits = static_cast<int>(std::floor((p->db + 1.7 + stages) / 6.02 + 0.5));
    return p->bits >= 4 && p->bits <= width - 4;
}

void name_precision(const precision& p, int width, std::vector<std::string>* hints)
{
    add(hints,
        "an error " + fixed(p.db, 2) +
            " dB below the signal, spread over the bins: what twiddles or products of about " +
            std::to_string(p.bits) + " bits give, short of the " + std::to_string(width) +
            " bits of the words (fftref --twiddle-width=" + std::to_string(p.bits) + ")?");
}

// A gain that is no power of two: the least-squares g = Re(sum a conj x)
// / sum |x|^2, positive (a negative one is a sign flipped, or a wrap).  A
// gain near 1 hides in rounding: it is named only where it moves the
// largest bin by 2 LSB or more, and where what it leaves is rounding (or
// a precision short of the datapath's, above).  Rounding's errors of sigma
// LSB a word give a least-squares gain within some sigma / sqrt(sum |x|^2)
// of 1, which moves the largest bin by sigma at most: 2 LSB is beyond it,
// so the gain is named where it takes away a third of the error or more
// (KISS FFT's 256-point two tones: 0.9997, 2.7 LSB at the tones, 47 % of
// the error power, the rest rounding).  A gain that leaves more than
// rounding does not explain the error (wrapped words at an SNR near 0 dB
// have a least-squares gain near 0.005, and their error stays): it is not
// named.
template <typename T>
bool gain_of(const hint_input& in, const expected<T>& x, const sums& s, const reach& z, double* g,
             rest* left, precision* p)
{
    if (!(s.xx > 0.0) || !(s.ax > 0.0))
        return false;
    *g = s.ax / s.xx;
    const double gain = *g;
    if (std::fabs(gain - 1.0) * std::sqrt(s.xmax) < 2.0)
        return false;
    *left = rest_of(in, x, [gain](std::size_t, double xv, std::int32_t av) {
        return static_cast<double>(av) - gain * xv;
    });
    // The gain takes away at least a third of the error, and more than the
    // rest's own noise could lend a least-squares gain: 25 times the rest's
    // power a word (5 sigma), so that errors of a precision short of the
    // datapath's, which lend a gain of one degree of freedom's worth, do
    // not make one.
    const double removed = s.total - left->power;
    if (3.0 * left->power > 2.0 * s.total || removed < 25.0 * left->power / z.words)
        return false;
    p->bits = 0;
    return rounding_size(*left, z) || precision_of(*left, s, z, in.width, p);
}

// Truncation toward zero (C's / by 2^k, or a shift of the magnitude): each
// rounding takes its value's magnitude down, by a quarter of an LSB a step
// on average, so the errors lean against the sign of the values, of small
// values as of large ones, while their mean stays near 0.  A gain leans
// so too, but in proportion to the value.  The errors are fitted as
// beta * s(x), s(x) = x clamped to [-1, 1] (a value under an LSB is taken
// to 0): the textbook radix-2 datapath that truncates toward zero, its
// shifts and products alike, gives beta of -1.0 to -1.1 LSB on noise at 256
// and 1024 points, loud or quiet; KISS FFT, whose shifts take halves
// toward zero but whose products round, -0.6, and the other roundings
// -0.1 to +0.02.  Truncation toward zero is named where beta is -0.8 LSB or
// less and beyond 5 standard errors, the mean error within 0.1 LSB (no
// floor), the errors of rounding's size, and the values of an LSB or more
// an eighth of the words or more: a tone or two hold too few to tell a
// shrink of a few LSB alike from a gain, which is named for them.
struct shrink {
    double beta = 0.0;  // LSB
    bool few = false;   // too few values of an LSB or more to fit beta by
};

template <typename T>
bool toward_zero(const hint_input& in, const expected<T>& x, const sums& s, const reach& z,
                 shrink* sh)
{
    double se = 0.0;
    double ss = 0.0;
    double ee = 0.0;
    double count = 0.0;  // words of an LSB or more
    for (std::size_t k = 0; k < in.n; ++k) {
        for (int part = 0; part < 2; ++part) {
            const double xv = part == 0 ? re_of(x, k) : im_of(x, k);
            const auto a = static_cast<double>(part == 0 ? in.are[k] : in.aim[k]);
            const double c = std::max(-1.0, std::min(1.0, xv));
            const double e = a - xv;
            se += c * e;
            ss += c * c;
            ee += e * e;
            count += std::fabs(xv) >= 1.0 ? 1.0 : 0.0;
        }
    }
    sh->few = 8.0 * count < z.words;
    if (!(ss > 0.0) || sh->few)
        return false;
    const double beta = se / ss;
    // The residual's variance about beta s(x), and so beta's standard error.
    const double var = std::max(0.0, (ee - beta * se) / z.words);
    const double mean = s.sum / z.words;
    const rest all = {s.total, s.worst, s.sum, s.dc};
    sh->beta = beta;
    return beta <= -0.8 && beta * beta * ss >= 25.0 * var && std::fabs(mean) < 0.1 &&
           rounding_size(all, z);
}

void name_toward_zero(const shrink& sh, bool ideal, std::vector<std::string>* hints)
{
    add(hints,
        "truncated toward zero: the errors lean against the sign of each value, " +
            fixed(-sh.beta, 2) + " LSB on average, their mean near 0: bits dropped toward zero " +
            "(C's /)" +
            (ideal ? std::string(" where the ideal is rounded")
                   : std::string(" where the expected output rounds them")) +
            " (fftref --round=zero)");
}

// A bias.  Rounding to nearest errs up as often as down, so the mean of 2N
// errors of rounding lies within a few sigma / sqrt(2N) of 0; dropping
// bits (floor) errs down by half an LSB a step on average, rounding halves
// up errs up by a quarter of an LSB a step, and each stage carries a bias
// of its input into bin 0 of its output, which so gathers the biases of
// all the stages before (CMSIS-DSP against the ideal: a mean of -0.01 to
// -0.74 LSB, bin 0 at -2 to -13 LSB; the example device, which rounds
// halves up: +0.2 to +0.5, bin 0 at +1 to +3.5).  A bias is named where
// the mean is beyond 0.1 LSB and 5 sigma / sqrt(2N), or where bin 0 is
// beyond 1.5 LSB and 5 times the rms, the mean of the same sign.  Words
// within half an LSB of the ideal are correctly rounded, whatever their
// mean: the ideal of an impulse at a scale with no halves (a quarter of
// 32767 in every bin, 8191.75, rounded to 8192) errs up by a quarter in
// every word, and that is no bias of the datapath; none is named there.
bool bias(const rest& left, const reach& z, bool ideal, std::vector<std::string>* hints)
{
    const double words = z.words;
    if (ideal && left.worst <= 0.5 + 1e-6)
        return false;
    const double m = left.sum / words;
    const double var = std::max(0.0, left.power / words - m * m);
    const bool mean_off = std::fabs(m) >= 0.1 && m * m * words >= 25.0 * var;
    const bool dc_off = std::fabs(left.dc) >= 1.5 &&
                        left.dc * left.dc >= 25.0 * left.power / words &&
                        (left.dc < 0.0) == (m < 0.0) && m != 0.0;
    if (!mean_off && !dc_off)
        return false;
    const std::string figures =
        "the mean error is " + signed_fixed(m, 2) + " LSB" +
        (std::fabs(left.dc) >= 1.0 ? ", bin 0 off by " + signed_fixed(left.dc, 2) : "");
    if (m < 0.0)
        add(hints,
            "truncated: " + figures +
                (ideal ? ": bits dropped (floor) where the ideal is rounded"
                       : ": bits dropped (floor), or halves taken down (to even), where the "
                         "expected output rounds them up?"));
    else
        add(hints,
            "biased up: " + figures +
                (ideal ? ": halves rounded up (half up), a bias that rounding to even avoids"
                       : ": halves taken up where the expected output drops bits or rounds "
                         "halves to even?"));
    return true;
}

// A loud tone clipped inside the datapath: a stage whose values go beyond
// its registers saturates the tone where it peaks, and a clipped wave is
// the wave a little smaller and its harmonics (a stage that sees the
// samples, the first of a transform in time: the odd harmonics of a
// flattened sine).  The tone: the largest bin off DC and its mirror,
// holding 90 % of the expected power off DC; clipped where its own gain
// (least squares over its two bins) lies below 1 by more than rounding
// reaches at its level, its harmonics' bins (h k mod N, h = 2 ... 9, and
// their mirrors) hold an error beyond rounding's reach, and the tone and
// those bins hold the error (all but a thousandth of it, or but rounding).  A loud tone of fftref's
// textbook datapath run with --radix=4 --overflow-inner=saturate, or with its first stage unshifted
// (at the scale 2^1): 0.61 to 0.67 of the tone left, 99.9 % of the error there and at bins 3k, 5k,
// 7k.
struct clipped {
    std::size_t bin = 0;
    std::size_t mirror = 0;
    double gain = 0.0;
    std::vector<std::size_t> harmonics;  // those of an error beyond rounding, by order
};

template <typename T>
bool clipped_tone(const hint_input& in, const expected<T>& x, const sums& s, const reach& z,
                  clipped* c)
{
    const std::size_t n = in.n;
    if (n < 8)
        return false;
    std::size_t k = 1;
    for (std::size_t b = 2; b < n; ++b)
        if (sq(re_of(x, b), im_of(x, b)) > sq(re_of(x, k), im_of(x, k)))
            k = b;
    const std::size_t m = n - k;
    const double off = s.xx - sq(re_of(x, 0), im_of(x, 0));
    double xx = 0.0;
    double ax = 0.0;
    for (const std::size_t b : {k, m}) {
        if (b == m && m == k)
            break;
        xx += sq(re_of(x, b), im_of(x, b));
        ax += static_cast<double>(in.are[b]) * re_of(x, b) +
              static_cast<double>(in.aim[b]) * im_of(x, b);
    }
    if (!(off > 0.0) || xx < 0.9 * off)
        return false;
    const double g = ax / xx;
    const double level = std::sqrt(sq(re_of(x, k), im_of(x, k)));
    if (!(g > 0.0) || (1.0 - g) * level < z.worst)
        return false;
    // The harmonics' bins, and what lies outside them and the tone.
    std::vector<bool> held(n, false);
    held[k] = held[m] = true;
    std::vector<std::size_t> order;
    for (std::size_t h = 2; h <= 9; ++h) {
        const std::size_t b = h * k % n;
        for (const std::size_t d : {b, (n - b) % n})
            if (d != 0 && !held[d]) {
                held[d] = true;
                order.push_back(d);
            }
    }
    rest outside;
    for (std::size_t b = 0; b < n; ++b)
        if (!held[b]) {
            take(&outside, b, static_cast<double>(in.are[b]) - re_of(x, b));
            take(&outside, b, static_cast<double>(in.aim[b]) - im_of(x, b));
        }
    // A thousandth of the error elsewhere (the higher harmonics, and
    // rounding: 0.01 to 0.05 % in the cases above), or rounding alone: a
    // tone wrapped around beside noise scaled otherwise (0.5 % there) is no
    // clipped tone.
    if (!(outside.power <= s.total / 1000.0 ||
          (outside.power <= s.total / 2.0 && rounding_size(outside, z))))
        return false;
    // The harmonics made by the clipping: an error beyond rounding's reach
    // where the expected spectrum holds no more than rounding does.
    c->harmonics.clear();
    for (const std::size_t b : order)
        if (b < n - b && std::sqrt(bin_error(in, x, b)) > z.worst &&
            std::sqrt(sq(re_of(x, b), im_of(x, b))) <= z.worst)
            c->harmonics.push_back(b);
    c->bin = std::min(k, m);
    c->mirror = std::max(k, m);
    c->gain = g;
    return !c->harmonics.empty();
}

void name_clipped(const clipped& c, std::vector<std::string>* hints)
{
    std::string bins;
    for (std::size_t i = 0; i < c.harmonics.size() && i < 4; ++i) {
        if (i > 0)
            bins += ", ";
        bins += std::to_string(c.harmonics[i]);
    }
    if (c.harmonics.size() > 4)
        bins += ", ...";
    add(hints,
        "saturation in a stage: the tone of bin " + std::to_string(c.bin) + " (and " +
            std::to_string(c.mirror) + ") came out " + fixed(c.gain, 2) +
            " times its size and the rest of the error lies at its harmonics (bin" +
            (c.harmonics.size() > 1 ? "s " : " ") + bins +
            "): a loud tone clipped inside the datapath, where a stage's values went beyond "
            "its registers (fftref's notes name the stages that saturate)");
}

// A few values of one stage wrong: an error in value i of a group of the
// memory after a stage reaches, through the stages after it, every bin of
// one coset of the bins, k = c (mod M), M the count of the groups that
// hold the bins apart (2^s after stage s of radix 2, in time as in
// frequency: in time the groups' m-point transforms, bin c of each at
// place c mod m, M = m; in frequency the groups of the bins k = c (mod
// 2^s)), as a turn of e^(-2 pi i i t / L) along the coset's L = N / M
// bins, t = 0 ... L - 1.  So the inverse transform of the error along each
// coset gives back the errors of the stage's values, at the output's scale
// (divided by the later stages' shifts); where a few of them (at most N /
// 16) hold 99 % of the error, and the largest lies beyond rounding's
// reach, those values went wrong in that stage: values beyond its
// registers saturated, or wrapped around (then each off by a power of two,
// 2^W divided by the shifts, or sqrt(2) times one where both its parts
// wrapped).  Of the stages the one of the fewest values is named.  The
// textbook datapath with its first three stages unshifted, on noise a
// fifth of full scale at 256 points: 11 values of stage 3 saturated,
// found as 6 values of the stage of 8-point groups (99 % of the error),
// or, wrapping, 11 values each off by 2^11.
double s_total(const std::vector<double>& powers)
{
    double all = 0.0;
    for (const double w : powers)
        all += w;
    return all;
}

struct stage_values {
    std::size_t groups = 0;  // M
    std::size_t count = 0;
    double most = 0.0;
    int wrapped = 0;  // p, where each is off by 2^p (or sqrt(2) 2^p); 0 where not
};

template <typename T>
bool few_stage_values(const hint_input& in, const expected<T>& x, const reach& z, stage_values* v)
{
    const std::size_t n = in.n;
    if (n < 16 || n > 65536 || !is_pow2(static_cast<std::int64_t>(n)))
        return false;
    std::vector<std::complex<double>> e(n);
    for (std::size_t k = 0; k < n; ++k)
        e[k] = {static_cast<double>(in.are[k]) - re_of(x, k),
                static_cast<double>(in.aim[k]) - im_of(x, k)};
    std::vector<std::complex<double>> line;
    std::vector<double> powers(n);
    std::vector<double> best;
    for (std::size_t m = 2; m < n; m *= 2) {
        const std::size_t l = n / m;
        line.resize(l);
        for (std::size_t c = 0; c < m; ++c) {
            for (std::size_t t = 0; t < l; ++t)
                line[t] = e[c + m * t];
            fft_double(line.data(), l, true);
            for (std::size_t t = 0; t < l; ++t)
                powers[c * l + t] = std::norm(line[t]) / static_cast<double>(l * l);
        }
        // Their powers sum to the error's over L (Parseval's).
        double all = 0.0;
        for (const double w : powers)
            all += w;
        std::sort(powers.begin(), powers.end(), std::greater<>());
        double held = 0.0;
        std::size_t count = 0;
        while (count < n && held < 0.99 * all)
            held += powers[count++];
        if (v->groups == 0 || count < v->count) {
            v->groups = m;
            v->count = count;
            best.assign(powers.begin(), powers.begin() + static_cast<std::ptrdiff_t>(count));
        }
    }
    // Few values, and fewer than the bins that hold the error: an error in
    // a few bins (or one proportional to a spectrum of a few tones) is no
    // stage's.
    std::vector<double> bins(n);
    for (std::size_t k = 0; k < n; ++k)
        bins[k] = std::norm(e[k]);
    std::sort(bins.begin(), bins.end(), std::greater<>());
    double held = 0.0;
    std::size_t few = 0;
    while (few < n && held < 0.99 * s_total(bins))
        held += bins[few++];
    if (v->groups == 0 || v->count * 16 > n || v->count * 4 > few)
        return false;
    v->most = std::sqrt(best.front());
    if (v->most < 4.0 * z.worst)
        return false;
    // Each 2^p, or sqrt(2) 2^p (both parts wrapped), within 5 %, one p for
    // all: wrapped around.
    const auto power_of = [](double r) {
        const int q = static_cast<int>(std::floor(std::log2(r) + 0.25));
        const double one = std::ldexp(1.0, q);
        const bool near =
            std::fabs(r - one) <= 0.05 * one || std::fabs(r - std::sqrt(2.0) * one) <= 0.05 * one;
        return near ? q : 0;
    };
    int p = power_of(v->most);
    for (const double w : best)
        if (power_of(std::sqrt(w)) != p)
            p = 0;
    v->wrapped = p > 0 ? p : 0;
    return true;
}

void name_stage_values(const stage_values& v, std::vector<std::string>* hints)
{
    int stage = 0;
    while ((std::size_t{1} << stage) < v.groups)
        ++stage;
    const std::string which = std::to_string(v.count) + (v.count == 1 ? " value" : " values") +
                              " of the stage that holds the bins in " + std::to_string(v.groups) +
                              " groups (stage " + std::to_string(stage) + " of radix 2)";
    if (v.wrapped > 0)
        add(hints,
            "overflow in a stage: " + which + " wrapped around, each off by 2^" +
                std::to_string(v.wrapped) +
                " LSB at the output's scale, spread by the stages after it over the bins "
                "(fftref --overflow=wrap names the stages that wrap)");
    else
        add(hints,
            "overflow in a stage: " + which + " went wrong, by up to " + fixed(v.most, 3) +
                " LSB at the output's scale, spread by the stages after it over the bins, and "
                "nothing else: values beyond that stage's registers, saturated (fftref's notes "
                "name the stages that saturate)");
}

// The scale hint: the actual output 2^j times the expected one.
std::string scale_hint(int j)
{
    return "the actual output is 2^" + std::to_string(j) +
           " times the expected one: a different shift schedule (--shift)?";
}

// What the error's size and shape say, each model weighed against
// rounding's reach, appended to hints; false where no known mistake fits
// (the line that says so appended too).
template <typename T>
bool models(const hint_input& in, const expected<T>& x, const sums& s, const reach& z,
            std::vector<std::string>* hints)
{
    const std::size_t n = in.n;
    const rails r = rails_of(in.width);
    // Every word the same while the expected ones differ by more than
    // rounding does: nothing of the transform came out.
    const rest all = {s.total, s.worst, s.sum, s.dc};
    if (n >= 2 && s.dead && !rounding_size(all, z)) {
        add(hints, "the actual output is dead: every word is " + std::to_string(in.are[0]));
        return true;
    }
    const range_rests ranged = range_rest_of(in, x, s, r, z);
    if (accounts(ranged.all, s.total, z)) {
        name_range(in, x, r, z, 0.0, hints);
        return true;
    }
    // The rails of a narrower register, where the words sit at one's
    // limits and those account for the error.
    rails narrow{};
    if (narrow_rails(s, in.width, &narrow)) {
        const range_rests nr = range_rest_of(in, x, s, narrow, z);
        if (accounts(nr.all, s.total, z)) {
            name_range(in, x, narrow, z, 0.0, hints);
            return true;
        }
    }
    // Wrapped words that hold most of the error are an overflow even where
    // more is wrong: the errors that the wrapped values of earlier stages
    // spread over the bins, as a rule.  Nothing else makes errors beyond
    // half the word range with signs flipped (a negation keeps the sizes,
    // a permutation seldom puts one large value on another of the opposite
    // sign), or words that no word can hold.
    if (ranged.wrapped.power <= s.total / 2.0) {
        name_range(in, x, r, z, ranged.wrapped.worst, hints);
        return true;
    }
    const bool ideal = in.xwre == nullptr;
    clipped clip;
    if (clipped_tone(in, x, s, z, &clip)) {
        name_clipped(clip, hints);
        return true;
    }
    shrink zero;
    if (toward_zero(in, x, s, z, &zero)) {
        name_toward_zero(zero, ideal, hints);
        return true;
    }
    // A gain and one wrong value may both fit where the signal is one
    // value's worth (a tone at N/4, an impulse): a gain that leaves errors
    // of rounding's size explains every bin, and is named where the wrong
    // value would be in every bin too (an impulse's flat spectrum times
    // 32767/32768 is no wrap); otherwise the one that leaves less, the gain
    // where they leave about as much.
    double g = 1.0;
    rest left = all;
    rest after_gain;
    precision p;
    bool gain = gain_of(in, x, s, z, &g, &after_gain, &p);
    if (gain && p.bits > 0) {
        // A precision's error beside the gain is spread over the bins; a
        // rest in a few of them is no precision (a loud tone saturated in
        // a stage: a gain, and harmonics).
        expected<T> xg = x;
        xg.scale = g;
        const sums sg = gather(in, xg);
        gain = shape_of(in, xg, sg).few == 0;
    }
    coset c;
    if (one_value(in, x, s, z, &c) &&
        (!gain || (c.left < after_gain.power / 2.0 &&
                   !(c.bins.size() == n && rounding_size(after_gain, z))))) {
        name_one_value(c, in, hints);
        return true;
    }
    if (gain) {
        // Four decimals, or more where those would not show the departure
        // from 1.
        int digits = 4;
        while (digits < 12 && std::fabs(g - 1.0) * std::pow(10.0, digits) < 1.0)
            ++digits;
        // A few tones shrunk by truncation toward zero are shrunk by a few
        // LSB, as a gain shrinks them: without values of an LSB or more in
        // many bins (noise) the two cannot be told apart (KISS FFT's tones,
        // a gain, and the textbook datapath's truncating toward zero give
        // the same leaning errors and gains of 0.998 to 0.9999 on one
        // tone; two tones of different levels leave each its own shrink,
        // a few LSB alike, by either), and both are named, where the mean
        // error stays near 0 and no bias is named beside the gain.
        std::vector<std::string> beside;
        const bool biased =
            rounding_size(after_gain, z) && s.xx > s.total && bias(after_gain, z, ideal, &beside);
        // Truncation toward zero loses an LSB or less a stage in each part,
        // gathered in a tone's bin by the stages alike: a shrink of some
        // log2 N LSB, rounding's reach at the most; a gain that takes more
        // off is no truncation.
        const bool alike = zero.few && g < 1.0 && (1.0 - g) * std::sqrt(s.xmax) <= z.worst &&
                           p.bits == 0 && std::fabs(s.sum / z.words) < 0.1 && !biased;
        add(hints,
            "the actual output is " + fixed(g, digits) + " times the expected one: " +
                (alike ? "truncation toward zero (C's /; fftref --round=zero), which shrinks a "
                         "spectrum of a few tones so too (noise tells them apart), or "
                       : "") +
                "a gain that is no power of two");
        left = after_gain;
        if (p.bits > 0) {
            name_precision(p, in.width, hints);
            return true;
        }
    }

    if (rounding_size(left, z) && s.xx > s.total) {
        if (bias(left, z, ideal, hints) || gain)
            return true;
        const shape sh = shape_of(in, x, s);
        if (ideal && s.worst <= 0.5 + 1e-6)
            add(hints, "every word is within half an LSB of the ideal: rounded to nearest");
        else if (sh.even)
            add(hints, "the error is spread evenly over the bins: rounding");
        else if (sh.few > 0)
            add(hints,
                "the error sits in " + of_bins(sh.few, n) + ", " + fixed(s.worst, 3) +
                    " LSB at most: spurs of rounding");
        else
            add(hints,
                "the error is of the order of an LSB, " + fixed(s.worst, 3) + " at most: rounding");
        return true;
    }
    if (gain)
        return true;

    const shape sh = shape_of(in, x, s);
    if (sh.few == 1 && bin_error(in, x, 0) >= 0.99 * s.total) {
        add(hints,
            "the error sits in bin 0 alone, " + signed_fixed(s.dc, 3) +
                " LSB: an offset (of the input, or of a sign bit)?");
        return true;
    }
    stage_values sv;
    if (few_stage_values(in, x, z, &sv)) {
        name_stage_values(sv, hints);
        return true;
    }
    // The precision's error weighed without the least-squares gain, which
    // its calibration leaves out too.
    const double lg = s.xx > 0.0 ? s.ax / s.xx : 1.0;
    const rest beside = rest_of(in, x, [lg](std::size_t, double xv, std::int32_t av) {
        return static_cast<double>(av) - lg * xv;
    });
    if (sh.few == 0 && s.xx > s.total && precision_of(beside, s, z, in.width, &p)) {
        name_precision(p, in.width, hints);
        return true;
    }
    if (s.xx <= s.total && rounding_size(all, z))
        add(hints,
            "no known mistake fits: the errors are of rounding's size, but the expected output "
            "is no larger (an SNR at or below 0 dB): too quiet a signal for the output's scale?");
    else if (s.xx <= s.total)
        add(hints,
            "no known mistake fits: the error power is the signal power or more (an SNR at or "
            "below 0 dB)");
    else
        add(hints,
            "no known mistake fits: the error, up to " + fixed(s.worst, 3) + " LSB, " +
                (sh.even      ? std::string("is spread evenly over the bins")
                 : sh.few > 0 ? "sits in " + of_bins(sh.few, n)
                              : "is in " + of_bins(s.nonzero, n)) +
                ", beyond rounding's reach");
    return false;
}

// The power of two of a shift schedule that differs, where other mistakes
// hide it: the least-squares gain of the bins whose actual words lie within
// half the rails (an overflow's bins, saturated or wrapped, left out), as
// gain_exponent takes it; 0 where it is 1 or those bins hold no signal.
template <typename T> int inner_exponent(const hint_input& in, const expected<T>& x, int width)
{
    const double quarter = std::ldexp(1.0, width - 2);
    sums inner;
    std::vector<double> ratios;  // of each bin of 4 LSB or more, Re(a conj x) / |x|^2
    for (std::size_t k = 0; k < in.n; ++k) {
        if (std::abs(in.are[k]) >= quarter || std::abs(in.aim[k]) >= quarter)
            continue;
        const double xr = re_of(x, k);
        const double xi = im_of(x, k);
        const double ax = static_cast<double>(in.are[k]) * xr + static_cast<double>(in.aim[k]) * xi;
        inner.ax += ax;
        inner.xx += sq(xr, xi);
        inner.aa += sq(static_cast<double>(in.are[k]), static_cast<double>(in.aim[k]));
        if (sq(xr, xi) >= 16.0)
            ratios.push_back(ax / sq(xr, xi));
    }
    // The scale must explain those bins: what it leaves of them is below
    // their expected power (the harmonics of a clipped tone, where the
    // expected spectrum holds nothing, are no scale of it).
    const auto explains = [&inner](int j) {
        const double c = std::ldexp(1.0, -j);
        return c * c * inner.aa - 2.0 * c * inner.ax + inner.xx < inner.xx;
    };
    const int j = gain_exponent(inner);
    if (j != 0 && explains(j))
        return j;
    // Values wrapped in a stage spread errors over every bin, and their
    // flipped signs pull the least-squares gain down (2^3 read as 2^2): the
    // median of the bins' own ratios is not moved by them.
    if (ratios.empty())
        return 0;
    std::nth_element(ratios.begin(),
                     ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2),
                     ratios.end());
    sums median;
    median.ax = ratios[ratios.size() / 2];
    median.xx = 1.0;
    const int m = gain_exponent(median);
    return m != 0 && explains(m) ? m : 0;
}

template <typename T> std::vector<std::string> hints_of(const hint_input& in, const expected<T>& x)
{
    std::vector<std::string> hints;
    const std::size_t n = in.n;
    if (n == 0)
        return hints;
    const sums s = gather(in, x);
    if (s.total == 0.0)
        return hints;
    const double limit = s.total / 100.0;
    const auto undone = [&](undo u) { return fits(in, x, u, limit); };
    const reach z = reach_of(n);
    const rails r = rails_of(in.width);
    const bool ideal = in.xwre == nullptr;

    if (n >= 4 && is_pow2(static_cast<std::int64_t>(n)) && undone(undo_bitrev))
        add(&hints,
            in.bitrev_given ? "the actual output is in natural order: drop --actual-order=bitrev"
                            : "the actual output is in bit-reversed order: try "
                              "--actual-order=bitrev");
    // Scaled by 2^j: the power left with a / 2^j, |a c - x|^2 summed as
    // c^2 aa - 2 c ax + xx.  Its rounding error, some 2^-32 of the signal
    // power, is far below a hundredth of an error power of that order.
    // What the scale leaves may be biased (a scale and a rounding: a shift
    // schedule that differs, in a datapath that drops bits): the rest,
    // against the expected values times 2^j, is weighed as below.
    const int j = gain_exponent(s);
    if (j != 0) {
        const double c = std::ldexp(1.0, -j);
        if (c * c * s.aa - 2.0 * c * s.ax + s.xx <= limit) {
            add(&hints, scale_hint(j));
            expected<T> xs = x;
            xs.scale = std::ldexp(1.0, j);
            const sums ss = gather(in, xs);
            const rest left = {ss.total, ss.worst, ss.sum, ss.dc};
            std::vector<std::string> second;
            if (ss.total > 0.0 && rounding_size(left, z) && ss.xx > ss.total)
                bias(left, z, ideal, &hints);
            else if (ss.total > 0.0 && models(in, xs, ss, z, &second))
                hints.insert(hints.end(), second.begin(), second.end());
            return hints;
        }
    }
    // Negated, unless the words wrapped: a tone whose bin wrapped around
    // has its sign flipped too, but not its size kept.
    const range_rests ranged = range_rest_of(in, x, s, r, z);
    if (undone(undo_negate) && !accounts(ranged.all, s.total, z))
        add(&hints, "the actual output is negated: both parts' signs flipped");
    if (undone(undo_swap))
        add(&hints, "the real and imaginary parts are swapped");
    const bool conj = undone(undo_conj);
    const bool mirror = n >= 3 && undone(undo_mirror);
    if (conj)
        add(&hints,
            mirror ? "the actual output is the conjugate (the imaginary part negated); for real "
                     "input the same as mirrored bins"
                   : "the actual output is the conjugate: the imaginary part negated");
    if (mirror)
        add(&hints,
            "the bins are mirrored, X[(N - k) mod N]: twiddles of the wrong sign, or an inverse "
            "transform");
    if (n >= 3 && undone(undo_late))
        add(&hints, "off by one bin: actual bin k + 1 holds expected bin k");
    if (n >= 3 && undone(undo_early))
        add(&hints, "off by one bin: actual bin k holds expected bin k + 1");
    if (!hints.empty())
        return hints;

    if (models(in, x, s, z, &hints))
        return hints;
    // No known mistake alone: a shift schedule that differs and a mistake
    // beside it may explain the error together (stages that do not shift,
    // and the overflow that comes of it).  The scale is read from the bins
    // the overflow leaves alone; it and the second mistake are named where
    // the expected values times 2^j leave a known mistake, not rounding
    // alone (which the scale by itself would have fitted).
    const int k = inner_exponent(in, x, in.width);
    if (k != 0) {
        expected<T> xs = x;
        xs.scale = std::ldexp(1.0, k);
        const sums ss = gather(in, xs);
        std::vector<std::string> second;
        if (ss.total > 0.0 && models(in, xs, ss, z, &second)) {
            const bool rounding = second.size() == 1 &&
                                  second[0].find("rounding") != std::string::npos &&
                                  second[0].find("rounding to even") == std::string::npos;
            if (!rounding) {
                hints.assign(1, scale_hint(k));
                hints.insert(hints.end(), second.begin(), second.end());
                return hints;
            }
        }
    }
    // A loud tone clipped in a stage that did not shift: at the least
    // scale 2^j (j = 1 ... 3) at which the tone came out smaller than
    // expected, and clipped there.
    for (int up = 1; up <= 3; ++up) {
        expected<T> xs = x;
        xs.scale = std::ldexp(1.0, up);
        const sums ss = gather(in, xs);
        clipped clip;
        if (clipped_tone(in, xs, ss, z, &clip)) {
            hints.assign(1, scale_hint(up));
            name_clipped(clip, &hints);
            return hints;
        }
    }
    return hints;
}

}  // namespace

std::vector<std::string> find_hints(const hint_input& in)
{
    if (in.xwre != nullptr)
        return hints_of(in, expected<std::int32_t>{in.xwre, in.xwim});
    return hints_of(in, expected<double>{in.xre, in.xim});
}
