#include "ideal/ideal.h"

#include "ideal/dd_dft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using words = std::vector<std::int32_t>;

// One part of the transform by direct sums in long double with exact
// angle reduction, divided by d: within 1e-9 of the value at these sizes.
long double direct(const words& re, const words& im, std::size_t k, bool imag_part, double d)
{
    const std::size_t n = re.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    long double sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const long double a = -2 * pi * static_cast<long double>((j * k) % n) / n;
        const long double c = std::cos(a);
        const long double s = std::sin(a);
        sum += imag_part ? re[j] * s + im[j] * c : re[j] * c - im[j] * s;
    }
    return sum / d;
}

}  // namespace

TEST(IdealTest, RandomSignalsAreCorrectlyRoundedAndRarelyRecomputed)
{
    std::mt19937 gen(11);
    for (const std::size_t n : {1000u, 1024u, 4096u, 4099u}) {
        for (const double d : {1.0, static_cast<double>(n)}) {
            words re(n);
            words im(n);
            for (std::size_t j = 0; j < n; ++j) {
                re[j] = static_cast<std::int32_t>(gen() % 65536) - 32768;
                im[j] = static_cast<std::int32_t>(gen() % 65536) - 32768;
            }
            words yr;
            words yi;
            ideal_stats stats;
            ideal_fft(re, im, false, d, 32, &yr, &yi, &stats);
            // A sample of the bins against long double sums, where those
            // decide the rounding.
            for (std::size_t k = 0; k < n; k += n / 50) {
                for (const bool part : {false, true}) {
                    const long double v = direct(re, im, k, part, d);
                    const long double frac = v - std::floor(v);
                    if (std::fabs(frac - 0.5L) < 1e-6L)
                        continue;
                    EXPECT_EQ(part ? yi[k] : yr[k], static_cast<std::int32_t>(std::lround(v)))
                        << n << " " << k;
                }
            }
            // Double precision leaves open only the parts whose value lies
            // within its bound of a half: a few per million.
            EXPECT_LT(stats.undecided, 5) << n << " " << d;
            EXPECT_FALSE(stats.whole);
        }
    }
}

// Real signals (a transform of half as many complex points), and sizes
// that split in two or go through Bluestein's algorithm in double: a
// sample of bins against long double sums, every bin against a complex
// signal of the same real part.
TEST(IdealTest, RealSignalsAndLargeSizes)
{
    std::mt19937 gen(12);
    for (const std::size_t n : {2u, 6u, 1000u, 65536u, 65538u, 65537u}) {
        words re(n);
        for (std::size_t j = 0; j < n; ++j)
            re[j] = static_cast<std::int32_t>(gen() % 65536) - 32768;
        const double d = static_cast<double>(n);
        words yr;
        words yi;
        ideal_stats stats;
        ideal_fft(re, words(n, 0), false, d, 16, &yr, &yi, &stats);
        for (std::size_t k = 0; k < n; k += n / 7 + 1) {
            for (const bool part : {false, true}) {
                const long double v = direct(re, words(n, 0), k, part, d);
                const long double frac = v - std::floor(v);
                if (std::fabs(frac - 0.5L) < 1e-6L)
                    continue;
                EXPECT_EQ(part ? yi[k] : yr[k], static_cast<std::int32_t>(std::lround(v)))
                    << n << " " << k;
            }
        }
        // x + i (1, -1, ...) transforms to X and i N at bin N / 2 alone:
        // the same words but that bin's imaginary one, one more.
        if (n % 2 != 0)
            continue;
        words im(n);
        for (std::size_t j = 0; j < n; ++j)
            im[j] = j % 2 == 0 ? 1 : -1;
        words zr;
        words zi;
        ideal_fft(re, im, false, d, 16, &zr, &zi, &stats);
        zi[n / 2] -= 1;  // i N / N
        EXPECT_EQ(zr, yr) << n;
        EXPECT_EQ(zi, yi) << n;
    }
}

TEST(IdealTest, NearAndExactTies)
{
    // Bin 1 of (a, q, 0, ...) over 8 points is (a + q cos(pi / 4)) / 8;
    // with p / q a convergent of 1 / sqrt 2 and a = 4 - p it lies within
    // 1e-10 of 1/2, beyond the sight of double precision: above the half
    // for this one, below it for the next.  (Bins 2, 4 and 6 are exact
    // ties: a / 8 and (a - q) / 8 with p a multiple of 8.)
    const std::pair<std::int32_t, std::int32_t> near[] = {{543339720, 768398401},
                                                          {1311738121, 1855077841}};
    const std::int32_t want[] = {1, 0};
    for (int i = 0; i < 2; ++i) {
        const words re = {4 - near[i].first, near[i].second, 0, 0, 0, 0, 0, 0};
        const words im(8, 0);
        words yr;
        words yi;
        ideal_stats stats;
        ideal_fft(re, im, false, 8.0, 32, &yr, &yi, &stats);
        EXPECT_EQ(yr[1], want[i]);
        EXPECT_GE(stats.undecided, 1);
    }
    // An impulse that puts every part on a half, a power of two and not:
    // all recomputed at once, every real part 1/2 away from zero, the
    // imaginary ones 0, and with an inverse transform too.
    for (const std::size_t n : {4096u, 3000u}) {
        words re(n, 0);
        re[0] = static_cast<std::int32_t>(n / 2);
        words yr;
        words yi;
        ideal_stats stats;
        ideal_fft(re, words(n, 0), true, static_cast<double>(n), 16, &yr, &yi, &stats);
        EXPECT_TRUE(stats.whole);
        EXPECT_EQ(stats.ties, static_cast<std::int64_t>(n));
        EXPECT_EQ(yr, words(n, 1));
        EXPECT_EQ(yi, words(n, 0));
        re[0] = -re[0];
        ideal_fft(re, words(n, 0), false, static_cast<double>(n), 16, &yr, &yi, &stats);
        EXPECT_EQ(yr, words(n, -1));
    }
}

TEST(IdealTest, WordsSaturate)
{
    const words re = {32767, 32767, 32767, 32767};
    words yr;
    words yi;
    ideal_stats stats;
    ideal_fft(re, words(4, 0), false, 1.0, 16, &yr, &yi, &stats);
    EXPECT_EQ(yr, (words{32767, 0, 0, 0}));
    ideal_fft(re, words(4, 0), false, 1.0, 18, &yr, &yi, &stats);
    EXPECT_EQ(yr, (words{131068, 0, 0, 0}));
    const words low = {-32768, -32768};
    ideal_fft(low, words(2, 0), false, 1.0, 16, &yr, &yi, &stats);
    EXPECT_EQ(yr, (words{-32768, 0}));
}

// The transform in double-double as Q transforms of P points and sums of Q
// terms, for every P, against the direct sums, within both bounds; and
// Bluestein's on 2^a 3^b points against them too.
TEST(IdealTest, DoubleDoubleTransformsAgree)
{
    std::mt19937 gen(13);
    for (const std::size_t n : {1024u, 1100u, 997u}) {
        words re(n);
        words im(n);
        for (std::size_t j = 0; j < n; ++j) {
            re[j] = static_cast<std::int32_t>(gen()) / 2;
            im[j] = static_cast<std::int32_t>(gen()) / 2;
        }
        const turn_table circle = turn_table_of(static_cast<std::int64_t>(n));
        const double direct_err = dd_bin_bound(re, im);
        const auto check = [&](const dd_whole& w, double err, std::size_t p) {
            for (std::size_t k = 0; k < n; k += 37) {
                const cdd a = dd_whole_bin(w, k);
                const cdd b = dd_bin(re, im, circle, static_cast<std::int64_t>(k), true);
                EXPECT_LE(std::fabs(dd_sub(a.re, b.re).hi), err + direct_err) << n << " " << p;
                EXPECT_LE(std::fabs(dd_sub(a.im, b.im).hi), err + direct_err) << n << " " << p;
            }
        };
        if (n == 1024) {
            for (const std::size_t p : {2u, 16u, 1024u}) {
                dd_whole w;
                dd_dft_part(re, im, true, p, &w);
                check(w, dd_part_bound(re, im, p), p);
            }
        } else {
            dd_whole w;
            dd_dft(re, im, true, &w);  // radix 2 and 3 at 1100, radix 2 at 997
            check(w, dd_dft_bound(re, im), n);
        }
    }
    EXPECT_EQ(bluestein_size(1000), 2048u);
    EXPECT_EQ(bluestein_size(1100), 2304u);        // 2^8 x 9
    EXPECT_EQ(bluestein_size(4194319), 8503056u);  // 2^4 x 3^12, not 2^24
}
