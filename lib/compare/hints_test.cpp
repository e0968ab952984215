// Each mistake built from a transform and the hint that names it: the
// bit-reversed order, a power of two, swapped parts, the conjugate, mirrored
// bins, one bin off; and, against the ideal, what the size and the shape of
// the error say: rounding, spurs, a gain, truncation, a bias, a dead
// output, a negation, saturation, wraps at the rails and in a stage, an
// offset, and the line that no known mistake fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "arith/bits.h"
#include "arith/fft.h"
#include "compare/hints.h"
#include "compare/load.h"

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
    // are far from it; the bins named.
    word_set a = x;
    a.re[3] = 32767;
    a.im[40] = -32768;
    a.re[41] = 32767;
    EXPECT_EQ(hints_of(x, a),
              hint_list{"saturation: the actual output sits at full scale in 3 of 256 bins (3, 40, "
                        "41)"});
    // Large errors in two bins that neither sit at the rails nor wrapped
    // around: no known mistake.
    a = x;
    a.re[3] += 20000;
    a.im[9] -= 30000;
    EXPECT_EQ(hints_of(x, a),
              hint_list{"no known mistake fits: the error, up to 30000.000 LSB, sits in 2 of 256 "
                        "bins, beyond rounding's reach"});
    // One word off by an LSB in a tiny set: rounding.
    const double xre[] = {1, 2, 3, 4};
    const double xim[] = {0, 0, 0, 0};
    const std::int32_t are[] = {1, 2, 3, 5};
    const std::int32_t aim[] = {0, 0, 0, 0};
    EXPECT_EQ(find_hints({xre, xim, nullptr, nullptr, are, aim, 4, false, 16}),
              hint_list{"the error is of the order of an LSB, 1.000 at most: rounding"});
}

// The expected values of an ideal transform, unrounded: a tone of 16000
// at bin 9 and one of 6000 at bin 40 (their conjugates too: real input),
// and noise of sigma LSB in every bin.
struct ideal_set {
    std::vector<double> re, im;
};

ideal_set ideal_tones(unsigned seed, double sigma = 20.0)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    ideal_set y;
    for (std::size_t k = 0; k < n; ++k) {
        y.re.push_back(noise(gen));
        y.im.push_back(noise(gen));
    }
    const auto tone = [&](std::size_t k, double re, double im) {
        y.re[k] = re;
        y.im[k] = im;
        y.re[n - k] = re;
        y.im[n - k] = -im;
    };
    tone(9, 12000.3, -10583.7);
    tone(40, -3100.6, 5137.2);
    for (std::size_t k = 1; k < n / 2; ++k) {
        y.re[n - k] = y.re[k];
        y.im[n - k] = -y.im[k];
    }
    y.im[0] = 0.0;
    y.im[n / 2] = 0.0;
    return y;
}

// The actual words made of the ideal values by f(k, part, value).
word_set made(const ideal_set& y, const std::function<double(std::size_t, int, double)>& f)
{
    word_set a;
    for (std::size_t k = 0; k < n; ++k) {
        a.re.push_back(static_cast<std::int32_t>(f(k, 0, y.re[k])));
        a.im.push_back(static_cast<std::int32_t>(f(k, 1, y.im[k])));
    }
    return a;
}

std::vector<std::string> ideal_hints(const ideal_set& y, const word_set& a, int width = 16)
{
    return find_hints(
        {y.re.data(), y.im.data(), nullptr, nullptr, a.re.data(), a.im.data(), n, false, width});
}

double nearest(double v) { return std::round(v); }

// Against the ideal: each mistake of a datapath made, and the hint that
// names it; none where the words are the ideal rounded.
TEST(Hints, WhatTheErrorsSizeAndShapeSay)
{
    const ideal_set y = ideal_tones(11);
    const ideal_set clean = ideal_tones(11, 0.0);  // the tones alone
    std::mt19937 gen(12);
    std::uniform_real_distribution<double> u(-0.6, 0.6);
    std::vector<double> wobble(2 * n);  // rounding's own noise, an LSB or less
    for (double& w : wobble)
        w = u(gen);
    const auto rounded = [&](std::size_t k, int part, double v) {
        return nearest(v + wobble[2 * k + static_cast<std::size_t>(part)]);
    };
    // A wrapped value of the first stage of a DIT datapath, off by 2^16 and
    // shifted 7 times after: 512 LSB in every even bin, turned by the
    // twiddles; and one saturated there instead, 56.25 LSB.
    const auto stage = [&](double size) {
        return [&rounded, size](std::size_t k, int part, double v) {
            if (k % 2 != 0)
                return rounded(k, part, v);
            const double turn = 2.0 * 3.14159265358979 * 3.0 * static_cast<double>(k) / n;
            return rounded(k, part, v + size * (part == 0 ? std::cos(turn) : std::sin(turn)));
        };
    };
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), gen);

    struct row {
        const char* what;
        word_set actual;
        hint_list hints;
    };
    const row rows[] = {
        {"the ideal rounded to nearest",
         made(y, [](std::size_t, int, double v) { return nearest(v); }),
         {"every word is within half an LSB of the ideal: rounded to nearest"}},
        {"rounding's noise",
         made(y, rounded),
         {"the error is spread evenly over the bins: rounding"}},
        {"a gain of 0.999",
         made(y, [&](std::size_t k, int part, double v) { return rounded(k, part, 0.999 * v); }),
         {"the actual output is 0.9990 times the expected one: a gain that is no power of two"}},
        {"truncated",
         made(y, [](std::size_t, int, double v) { return std::floor(v); }),
         {"truncated: the mean error is -0.49 LSB: bits dropped (floor) where the ideal is "
          "rounded"}},
        {"truncated in the stages: bin 0 off too",
         made(y,
              [&](std::size_t k, int part, double v) {
                  return std::floor(v + wobble[2 * k + static_cast<std::size_t>(part)] / 2.0) -
                         (k == 0 && part == 0 ? 5.0 : 0.0);
              }),
         {"truncated: the mean error is -0.53 LSB, bin 0 off by -6.01: bits dropped (floor) "
          "where the ideal is rounded"}},
        {"halves rounded up",
         made(y,
              [&](std::size_t k, int part, double v) {
                  return nearest(v + 0.3 + wobble[2 * k + static_cast<std::size_t>(part)] / 2.0);
              }),
         {"biased up: the mean error is +0.29 LSB, bin 0 off by +1.00: halves rounded up (half "
          "up), a bias that "
          "rounding to even avoids"}},
        {"dead",
         made(y, [](std::size_t, int, double) { return 0.0; }),
         {"the actual output is dead: every word is 0"}},
        {"negated",
         made(y, [&](std::size_t k, int part, double v) { return -rounded(k, part, v); }),
         {"the actual output is negated: both parts' signs flipped"}},
        {"one value wrapped in the first stage",
         made(y, stage(512.0)),
         {"overflow in a stage: one value wrapped around by 2^16, spread by the later stages "
          "over 128 of 256 bins (0, 2, 4, ...), 2^9 LSB in each"}},
        {"one value saturated in the first stage",
         made(y, stage(56.25)),
         {"one wrong value, spread by the stages after it: the error is 56.19 LSB in each of "
          "128 of 256 bins (0, 2, 4, ...): saturation or an overflow in a stage, or a wrong "
          "input word?"}},
        {"an offset in bin 0",
         made(y,
              [&](std::size_t k, int part, double v) {
                  return rounded(k, part, v) + (k == 0 && part == 0 ? 900.0 : 0.0);
              }),
         {"the error sits in bin 0 alone, +899.994 LSB: an offset (of the input, or of a sign "
          "bit)?"}},
        {"the bins shuffled",
         made(y,
              [&](std::size_t k, int part, double) {
                  return nearest(part == 0 ? y.re[order[k]] : y.im[order[k]]);
              }),
         {"no known mistake fits: the error power is the signal power or more (an SNR at or "
          "below 0 dB)"}},
        {"noise of 5 LSB rms",
         made(y,
              [&](std::size_t k, int part, double v) {
                  return nearest(v + 8.0 * wobble[2 * k + static_cast<std::size_t>(part)]);
              }),
         {"no known mistake fits: the error, up to 5.165 LSB, is spread evenly over the bins, "
          "beyond rounding's reach"}},
    };
    for (const row& r : rows)
        EXPECT_EQ(ideal_hints(y, r.actual), r.hints)
            << r.what;  // Small spurs: the tones alone rounded, and 1 LSB more in five bins.
    EXPECT_EQ(ideal_hints(clean,
                          made(clean,
                               [&](std::size_t k, int part, double v) {
                                   return nearest(v) + (part == 0 && (k == 9 || k == 18 ||
                                                                      k == 27 || k == 36 || k == 45)
                                                            ? 1.0
                                                            : 0.0);
                               })),
              hint_list{"the error sits in 8 of 256 bins, 1.000 LSB at most: spurs of rounding"});
}

// The word range: words pegged at a rail, or wrapped around, against the
// ideal (beyond the range) and against words (a reference that saturates).
TEST(Hints, SaturationAndOverflowAtTheRails)
{
    ideal_set y = ideal_tones(13);
    y.re[9] = 36000.25;  // beyond 16 bits
    y.re[n - 9] = 36000.25;
    const auto rounded = [](std::size_t, int, double v) { return std::round(v); };
    const word_set saturated = made(y, [](std::size_t, int, double v) {
        return std::min(32767.0, std::max(-32768.0, std::round(v)));
    });
    const word_set wrapped = made(y, [](std::size_t, int, double v) {
        const double w = std::round(v);
        return w > 32767.0 ? w - 65536.0 : w;
    });
    EXPECT_EQ(ideal_hints(y, saturated),
              hint_list{"saturation: the actual output sits at full scale in 2 of 256 bins (9, "
                        "247)"});
    EXPECT_EQ(ideal_hints(y, wrapped),
              hint_list{"overflow: the actual words of 2 of 256 bins (9, 247) wrapped around, "
                        "errors near 2^16"});
    // Against words: the expected output saturated at bin 9, the actual
    // one wrapped; and the other way round.
    EXPECT_EQ(hints_of(saturated, wrapped),
              hint_list{"overflow: the actual words of 2 of 256 bins (9, 247) wrapped around, "
                        "signs flipped at full scale"});
    EXPECT_EQ(hints_of(wrapped, saturated),
              hint_list{"saturation: the actual output sits at full scale in 2 of 256 bins (9, "
                        "247)"});
    // A small error at full scale is rounding, not saturation.
    word_set near = made(y, rounded);
    near.re[9] = 32767;
    near.re[n - 9] = 32767;
    y.re[9] = 32766.4;
    y.re[n - 9] = 32766.4;
    EXPECT_EQ(ideal_hints(y, near),
              hint_list{"the error is spread evenly over the bins: rounding"});
}

}  // namespace
