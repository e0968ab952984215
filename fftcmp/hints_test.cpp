// Each mistake built from a transform and the hint that names it: the
// bit-reversed order, a power of two, swapped parts, the conjugate, mirrored
// bins, one bin off, saturation in a few bins, rounding spread evenly.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "fft.h"
#include "hints.h"
#include "load.h"

namespace {

constexpr std::size_t n = 256;

// The words of a 256-point transform of random input (real input: no
// imaginary part), divided by N as a shift at every stage does.
word_set transform(bool real_input, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::complex<double>> x(n);
    for (auto& v : x)
        v = {static_cast<double>(sample(gen)), real_input ? 0.0 : static_cast<double>(sample(gen))};
    fft_double(x.data(), n, false);
    word_set w;
    for (const auto& v : x) {
        w.re.push_back(static_cast<std::int32_t>(std::lround(v.real() / 16.0)));
        w.im.push_back(static_cast<std::int32_t>(std::lround(v.imag() / 16.0)));
    }
    return w;
}

// The hints with the expected words as words, and as the doubles of an
// ideal transform: the same.
std::vector<std::string> hints_of(const word_set& x, const word_set& a, bool bitrev_given = false)
{
    const std::vector<double> xre(x.re.begin(), x.re.end());
    const std::vector<double> xim(x.im.begin(), x.im.end());
    std::vector<std::string> of_words = find_hints({nullptr,
                                                    nullptr,
                                                    x.re.data(),
                                                    x.im.data(),
                                                    a.re.data(),
                                                    a.im.data(),
                                                    n,
                                                    bitrev_given,
                                                    16});
    const std::vector<std::string> of_doubles = find_hints(
        {xre.data(), xim.data(), nullptr, nullptr, a.re.data(), a.im.data(), n, bitrev_given, 16});
    EXPECT_EQ(of_words, of_doubles);
    return of_words;
}

// The actual set with bin k taken from expected bin from(k).
word_set moved(const word_set& x, const std::function<std::size_t(std::size_t)>& from)
{
    word_set a = x;
    for (std::size_t k = 0; k < n; ++k) {
        a.re[k] = x.re[from(k)];
        a.im[k] = x.im[from(k)];
    }
    return a;
}

// Adds -1, 0 or +1 to a share of the words, as rounding does.
word_set rounded(const word_set& x, double share, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    word_set a = x;
    for (std::size_t k = 0; k < n; ++k) {
        if (u(gen) < share)
            a.re[k] += u(gen) < 0.5 ? -1 : 1;
        if (u(gen) < share)
            a.im[k] += u(gen) < 0.5 ? -1 : 1;
    }
    return a;
}

using hint_list = std::vector<std::string>;

const std::string bitrev = "the actual output is in bit-reversed order: try --actual-order=bitrev";
const std::string swapped = "the real and imaginary parts are swapped";
const std::string conj = "the actual output is the conjugate: the imaginary part negated";
const std::string conj_real = "the actual output is the conjugate (the imaginary part negated); "
                              "for real input the same as mirrored bins";
const std::string mirror =
    "the bins are mirrored, X[(N - k) mod N]: twiddles of the wrong sign, or an inverse transform";
const std::string late = "off by one bin: actual bin k + 1 holds expected bin k";
const std::string early = "off by one bin: actual bin k holds expected bin k + 1";
const std::string spread = "the error is spread evenly over the bins: rounding";

TEST(Hints, EachMistakeIsNamed)
{
    const word_set x = transform(false, 1);
    const word_set xr = transform(true, 2);
    auto rev = [](std::size_t k) {
        return std::size_t{bit_reverse(static_cast<std::uint32_t>(k), 8)};
    };
    word_set swap = x;
    std::swap(swap.re, swap.im);
    word_set cj = x;
    word_set cjr = xr;
    for (std::size_t k = 0; k < n; ++k) {
        cj.im[k] = -cj.im[k];
        cjr.im[k] = -cjr.im[k];
    }
    word_set twice = rounded(x, 0.5, 3);
    word_set quarter = x;
    for (std::size_t k = 0; k < n; ++k) {
        twice.re[k] *= 2;
        twice.im[k] *= 2;
        quarter.re[k] = static_cast<std::int32_t>(std::lround(x.re[k] / 4.0));
        quarter.im[k] = static_cast<std::int32_t>(std::lround(x.im[k] / 4.0));
    }

    struct row {
        const char* what;
        word_set expected;
        word_set actual;
        hint_list hints;
    };
    const row rows[] = {
        {"bit-exact", x, x, {}},
        {"bit-reversed", x, moved(x, rev), {bitrev}},
        {"bit-reversed, and rounded", x, rounded(moved(x, rev), 0.3, 4), {bitrev}},
        {"times 2, rounded",
         x,
         twice,
         {"the actual output is 2^1 times the expected one: a different shift schedule "
          "(--shift)?"}},
        {"a quarter",
         x,
         quarter,
         {"the actual output is 2^-2 times the expected one: a different shift schedule "
          "(--shift)?"}},
        {"swapped", x, swap, {swapped}},
        {"conjugate", x, cj, {conj}},
        {"conjugate of real input", xr, cjr, {conj_real, mirror}},
        {"mirrored", x, moved(x, [](std::size_t k) { return (n - k) % n; }), {mirror}},
        {"one bin late", x, moved(x, [](std::size_t k) { return (k + n - 1) % n; }), {late}},
        {"one bin early", x, moved(x, [](std::size_t k) { return (k + 1) % n; }), {early}},
        {"rounding in half the words", x, rounded(x, 0.5, 5), {spread}},
        {"rounding in a tenth of the words", x, rounded(x, 0.1, 6), {spread}},
    };
    for (const row& r : rows)
        EXPECT_EQ(hints_of(r.expected, r.actual), r.hints) << r.what;
}

TEST(Hints, NaturalOrderReadAsBitReversed)
{
    const word_set x = transform(false, 7);
    const word_set a = moved(x, [](std::size_t k) {
        return std::size_t{bit_reverse(static_cast<std::uint32_t>(k), 8)};
    });
    EXPECT_EQ(hints_of(x, a, true),
              hint_list{"the actual output is in natural order: drop --actual-order=bitrev"});
}

TEST(Hints, ErrorInAFewBins)
{
    const word_set x = transform(false, 8);
    // Saturated: the actual words at full scale where the expected ones
    // are beyond it.
    word_set a = x;
    a.re[3] = 32767;
    a.im[40] = -32768;
    a.re[41] = 32767;
    EXPECT_EQ(hints_of(x, a),
              hint_list{"the error sits in 3 of 256 bins, at full scale there: saturation"});
    // Wrapped around instead: an overflow, not at full scale.
    a = x;
    a.re[3] += 20000;
    a.im[9] -= 30000;
    EXPECT_EQ(hints_of(x, a),
              hint_list{"the error sits in 2 of 256 bins: saturation or an overflow there?"});
    // One word off in a tiny set is neither few bins nor spread.
    const double xre[] = {1, 2, 3, 4};
    const double xim[] = {0, 0, 0, 0};
    const std::int32_t are[] = {1, 2, 3, 5};
    const std::int32_t aim[] = {0, 0, 0, 0};
    EXPECT_EQ(find_hints({xre, xim, nullptr, nullptr, are, aim, 4, false, 16}), hint_list{});
}

}  // namespace
