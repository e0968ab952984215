#include "hints.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "bits.h"

namespace {

// The mistakes undone, each as the actual bin that stands for expected bin
// k and what becomes of its value.
enum undo { undo_bitrev, undo_swap, undo_conj, undo_mirror, undo_late, undo_early };

// What one pass over the bins gathers: the error power in all, the
// largest of a bin and the bins with an error, and the sums of the
// least-squares gain.
struct sums {
    double total = 0.0;
    double largest = 0.0;
    std::size_t nonzero = 0;
    double aa = 0.0;  // sum of |a|^2
    double ax = 0.0;  // sum of Re(a conj x)
    double xx = 0.0;  // sum of |x|^2
};

double sq(double re, double im) { return re * re + im * im; }

// The expected values, words or doubles, as doubles.
template <typename T> struct expected {
    const T* re;
    const T* im;
};

template <typename T> double bin_error(const hint_input& in, const expected<T>& x, std::size_t k)
{
    return sq(static_cast<double>(in.are[k]) - static_cast<double>(x.re[k]),
              static_cast<double>(in.aim[k]) - static_cast<double>(x.im[k]));
}

template <typename T> sums gather(const hint_input& in, const expected<T>& x)
{
    sums s;
    for (std::size_t k = 0; k < in.n; ++k) {
        const auto xr = static_cast<double>(x.re[k]);
        const auto xi = static_cast<double>(x.im[k]);
        const auto ar = static_cast<double>(in.are[k]);
        const auto ai = static_cast<double>(in.aim[k]);
        const double e = sq(ar - xr, ai - xi);
        s.total += e;
        s.largest = std::max(s.largest, e);
        if (e > 0.0)
            ++s.nonzero;
        s.aa += sq(ar, ai);
        s.ax += ar * xr + ai * xi;
        s.xx += sq(xr, xi);
    }
    return s;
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
        left += sq(ar - static_cast<double>(x.re[k]), ai - static_cast<double>(x.im[k]));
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
template <typename T>
void distribution(const hint_input& in, const expected<T>& x, const sums& s,
                  std::vector<std::string>* hints)
{
    const std::size_t n = in.n;
    const std::size_t most = n / 16;  // bins that may count as few
    // No more than most bins, each at most the largest, can hold 99 %
    // unless these can.
    if (most > 0 && s.largest * static_cast<double>(most) >= 0.99 * s.total) {
        std::vector<double> bins(n);
        for (std::size_t k = 0; k < n; ++k)
            bins[k] = bin_error(in, x, k);
        std::vector<double> top = bins;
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
                if (bins[k] < least)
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
    const double mean = s.total / static_cast<double>(n);
    const double bound = n >= 64 ? 16.0 : static_cast<double>(n) / 4.0;
    if (s.nonzero * 8 >= n && s.largest <= bound * mean)
        add(hints, "the error is spread evenly over the bins: rounding");
}

}  // namespace

namespace {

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

    if (n >= 4 && is_pow2(static_cast<std::int64_t>(n)) && undone(undo_bitrev))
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
        distribution(in, x, s, &hints);
    return hints;
}

}  // namespace

std::vector<std::string> find_hints(const hint_input& in)
{
    if (in.xwre != nullptr)
        return hints_of(in, expected<std::int32_t>{in.xwre, in.xwim});
    return hints_of(in, expected<double>{in.xre, in.xim});
}
