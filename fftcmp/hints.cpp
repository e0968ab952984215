#include "hints.h"

#include <algorithm>
#include <complex>
#include <string_view>

#include "load.h"

namespace {

using cplx = std::complex<double>;

// A mistake undone: which actual bin stands for expected bin k, and what
// becomes of its value.
enum undo { undo_bitrev, undo_scale, undo_swap, undo_conj, undo_mirror, undo_late, undo_early };

struct trial {
    const hint_input& in;
    int bits;      // log2 n, for the bit reversal
    double scale;  // for undo_scale
};

cplx actual(const hint_input& in, std::size_t k)
{
    return {static_cast<double>(in.are[k]), static_cast<double>(in.aim[k])};
}

// The error power left once the mistake is undone.
double error_without(const trial& t, undo u)
{
    const hint_input& in = t.in;
    const std::size_t n = in.n;
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        cplx v;
        switch (u) {
        case undo_bitrev:
            v = actual(in, bit_reverse(static_cast<std::uint32_t>(k), t.bits));
            break;
        case undo_scale:
            v = actual(in, k) * t.scale;
            break;
        case undo_swap:
            v = {static_cast<double>(in.aim[k]), static_cast<double>(in.are[k])};
            break;
        case undo_conj:
            v = std::conj(actual(in, k));
            break;
        case undo_mirror:
            v = actual(in, (n - k) % n);
            break;
        case undo_late:
            v = actual(in, (k + 1) % n);
            break;
        case undo_early:
            v = actual(in, (k + n - 1) % n);
            break;
        }
        const double dr = v.real() - in.xre[k];
        const double di = v.imag() - in.xim[k];
        sum += dr * dr + di * di;
    }
    return sum;
}

// The power of two nearest the least-squares gain of the actual values
// over the expected ones, as its exponent; 0 when there is none.
int gain_exponent(const hint_input& in)
{
    double ax = 0.0;
    double xx = 0.0;
    for (std::size_t k = 0; k < in.n; ++k) {
        ax +=
            static_cast<double>(in.are[k]) * in.xre[k] + static_cast<double>(in.aim[k]) * in.xim[k];
        xx += in.xre[k] * in.xre[k] + in.xim[k] * in.xim[k];
    }
    if (!(ax > 0.0) || !(xx > 0.0))
        return 0;
    const double g = ax / xx;
    // 2^(j - 1/2) <= g < 2^(j + 1/2), compared as g^2 against 2^(2j -+ 1).
    for (int j = -40; j <= 40; ++j)
        if (g * g < std::ldexp(1.0, 2 * j + 1))
            return j;
    return 0;
}

// Appends a hint; through a string_view, since GCC 12 warns falsely of an
// overread where a literal becomes a string built in place.
void add(std::vector<std::string>* hints, std::string_view hint) { hints->emplace_back(hint); }

std::string power_of_two(int j) { return "2^" + std::to_string(j); }

// The bins' error powers, largest first, and how few of them hold 99 % of
// the whole, and whether the actual words of those bins are at full scale.
void distribution(const hint_input& in, double total, std::vector<std::string>* hints)
{
    const std::size_t n = in.n;
    std::vector<std::pair<double, std::size_t>> bins(n);
    std::size_t nonzero = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double dr = in.are[k] - in.xre[k];
        const double di = in.aim[k] - in.xim[k];
        bins[k] = {dr * dr + di * di, k};
        if (bins[k].first > 0.0)
            ++nonzero;
    }
    std::sort(bins.begin(), bins.end(), [](const auto& p, const auto& q) {
        return p.first > q.first || (p.first == q.first && p.second < q.second);
    });
    std::size_t few = 0;
    double held = 0.0;
    while (few < n && held < 0.99 * total)
        held += bins[few++].first;
    const std::int64_t top = (std::int64_t{1} << (in.width - 1)) - 1;
    const std::int64_t bottom = -top - 1;
    if (few * 16 <= n) {
        bool full = true;
        for (std::size_t i = 0; i < few; ++i) {
            const std::size_t k = bins[i].second;
            const std::int64_t r = in.are[k];
            const std::int64_t m = in.aim[k];
            full = full && (r == top || r == bottom || m == top || m == bottom);
        }
        const std::string where =
            "the error sits in " + std::to_string(few) + " of " + std::to_string(n) + " bins";
        add(hints,
            full ? where + ", at full scale there: saturation"
                 : where + ": saturation or an overflow there?");
        return;
    }
    // Spread evenly: in an eighth of the bins or more, and no bin far above
    // the mean (the largest of a million bins of random rounding errors is
    // some 14 times it).
    const double mean = total / static_cast<double>(n);
    const double bound = n >= 64 ? 16.0 : static_cast<double>(n) / 4.0;
    if (nonzero * 8 >= n && bins[0].first <= bound * mean)
        add(hints, "the error is spread evenly over the bins: rounding");
}

}  // namespace

std::vector<std::string> find_hints(const hint_input& in)
{
    std::vector<std::string> hints;
    const std::size_t n = in.n;
    trial t = {in, 0, 1.0};
    while ((std::size_t{1} << t.bits) < n)
        ++t.bits;
    double total = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double dr = in.are[k] - in.xre[k];
        const double di = in.aim[k] - in.xim[k];
        total += dr * dr + di * di;
    }
    if (total == 0.0)
        return hints;
    const auto fits = [&](undo u) { return error_without(t, u) * 100.0 <= total; };

    if (n >= 4 && (std::size_t{1} << t.bits) == n && fits(undo_bitrev))
        add(&hints,
            in.bitrev_given ? "the actual output is in natural order: drop --actual-order=bitrev"
                            : "the actual output is in bit-reversed order: try "
                              "--actual-order=bitrev");
    const int j = gain_exponent(in);
    if (j != 0) {
        t.scale = std::ldexp(1.0, -j);
        if (fits(undo_scale))
            add(&hints,
                "the actual output is " + power_of_two(j) +
                    " times the expected one: a different shift schedule (--shift)?");
    }
    if (fits(undo_swap))
        add(&hints, "the real and imaginary parts are swapped");
    const bool conj = fits(undo_conj);
    const bool mirror = n >= 3 && fits(undo_mirror);
    if (conj)
        add(&hints,
            mirror ? "the actual output is the conjugate (the imaginary part negated); "
                     "for real input the same as mirrored bins"
                   : "the actual output is the conjugate: the imaginary part negated");
    if (mirror)
        add(&hints,
            "the bins are mirrored, X[(N - k) mod N]: twiddles of the wrong sign, or "
            "an inverse transform");
    if (n >= 3 && fits(undo_late))
        add(&hints, "off by one bin: actual bin k + 1 holds expected bin k");
    if (n >= 3 && fits(undo_early))
        add(&hints, "off by one bin: actual bin k holds expected bin k + 1");
    if (hints.empty() && n > 0)
        distribution(in, total, &hints);
    return hints;
}
