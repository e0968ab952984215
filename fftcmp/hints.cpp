#include "hints.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

namespace {

// The mistakes undone, each as the actual bin that stands for expected bin
// k and what becomes of its value.
enum undo { undo_bitrev, undo_swap, undo_conj, undo_mirror, undo_late, undo_early };

// What one pass over the bins gathers: the error power of each bin and in
// all, and the sums of the least-squares gain.
struct sums {
    std::vector<double> bins;
    double total = 0.0;
    double aa = 0.0;  // sum of |a|^2
    double ax = 0.0;  // sum of Re(a conj x)
    double xx = 0.0;  // sum of |x|^2
};

double sq(double re, double im) { return re * re + im * im; }

sums gather(const hint_input& in)
{
    sums s;
    s.bins.resize(in.n);
    for (std::size_t k = 0; k < in.n; ++k) {
        const double xr = in.xre[k];
        const double xi = in.xim[k];
        const auto ar = static_cast<double>(in.are[k]);
        const auto ai = static_cast<double>(in.aim[k]);
        s.bins[k] = sq(ar - xr, ai - xi);
        s.total += s.bins[k];
        s.aa += sq(ar, ai);
        s.ax += ar * xr + ai * xi;
        s.xx += sq(xr, xi);
    }
    return s;
}

// Whether undoing the mistake leaves at most limit of the error power;
// the sum stops once it is beyond, so a mistake that does not fit costs a
// few bins, not a pass.
bool fits(const hint_input& in, undo u, double limit)
{
    const std::size_t n = in.n;
    std::size_t rev = 0;  // k with its log2 n bits reversed, stepped along
    double left = 0.0;
    for (std::size_t k = 0; k < n && left <= limit; ++k) {
        std::size_t m = k;  // the actual bin that stands for bin k
        switch (u) {
        case undo_bitrev: {
            m = rev;
            std::size_t bit = n >> 1;
            while ((rev & bit) != 0) {
                rev ^= bit;
                bit >>= 1;
            }
            rev |= bit;
            break;
        }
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
        left += sq(ar - in.xre[k], ai - in.xim[k]);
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

// Whether the error sits in a few bins (the fewest that hold 99 % of it,
// at most one in 16) or is spread evenly; and whether the actual words of
// those few bins are at full scale.
void distribution(const hint_input& in, const sums& s, std::vector<std::string>* hints)
{
    const std::size_t n = in.n;
    const std::size_t most = n / 16;  // bins that may count as few
    double largest = 0.0;
    for (const double b : s.bins)
        largest = std::max(largest, b);
    // No more than most bins, each at most the largest, can hold 99 %
    // unless these can.
    if (most > 0 && largest * static_cast<double>(most) >= 0.99 * s.total) {
        std::vector<double> top = s.bins;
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
            // The bins of the few largest powers, the lowest first.
            const double least = top[few - 1];
            const std::int64_t hi = (std::int64_t{1} << (in.width - 1)) - 1;
            const std::int64_t lo = -hi - 1;
            std::size_t seen = 0;
            bool full = true;
            for (std::size_t k = 0; k < n && seen < few; ++k) {
                if (s.bins[k] < least)
                    continue;
                ++seen;
                const std::int64_t r = in.are[k];
                const std::int64_t m = in.aim[k];
                full = full && (r == hi || r == lo || m == hi || m == lo);
            }
            const std::string where =
                "the error sits in " + std::to_string(few) + " of " + std::to_string(n) + " bins";
            add(hints,
                full ? where + ", at full scale there: saturation"
                     : where + ": saturation or an overflow there?");
            return;
        }
    }
    // Spread evenly: in an eighth of the bins or more, and no bin far above
    // the mean (the largest of a million bins of random rounding errors is
    // some 14 times it).
    std::size_t nonzero = 0;
    for (const double b : s.bins)
        if (b > 0.0)
            ++nonzero;
    const double mean = s.total / static_cast<double>(n);
    const double bound = n >= 64 ? 16.0 : static_cast<double>(n) / 4.0;
    if (nonzero * 8 >= n && largest <= bound * mean)
        add(hints, "the error is spread evenly over the bins: rounding");
}

}  // namespace

std::vector<std::string> find_hints(const hint_input& in)
{
    std::vector<std::string> hints;
    const std::size_t n = in.n;
    if (n == 0)
        return hints;
    const sums s = gather(in);
    if (s.total == 0.0)
        return hints;
    const double limit = s.total / 100.0;
    const auto undone = [&](undo u) { return fits(in, u, limit); };

    if (n >= 4 && (n & (n - 1)) == 0 && undone(undo_bitrev))
        add(&hints,
            in.bitrev_given ? "the actual output is in natural order: drop --actual-order=bitrev"
                            : "the actual output is in bit-reversed order: try "
                              "--actual-order=bitrev");
    // Scaled by 2^j: the power left with a / 2^j, |a c - x|^2 summed as
    // c^2 aa - 2 c ax + xx.  Its rounding error, some 2^-32 of the signal
    // power, is far below a hundredth of an error power of that order.
    const int j = gain_exponent(s);
    if (j != 0) {
        const double c = std::ldexp(1.0, -j);
        if (c * c * s.aa - 2.0 * c * s.ax + s.xx <= limit)
            add(&hints,
                "the actual output is 2^" + std::to_string(j) +
                    " times the expected one: a different shift schedule (--shift)?");
    }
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
    if (hints.empty())
        distribution(in, s, &hints);
    return hints;
}
