// The figures of a comparison on small sets worked out by hand: ties of
// the largest error, the words listed, sums beyond 64 bits, SNR and ENOB,
// and what passes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "compare/compare.h"

namespace {

TEST(Compare, LargestErrorFirstOfEqualOnesAndTheWordsThatDiffer)
{
    // Errors: bin 1 imag 2, bin 2 real -2, bin 3 real 1; the tie goes to
    // the lower bin, and within a bin to the real part.
    const word_set x = {{10, 20, 30, 40}, {0, 5, 0, 0}};
    const word_set a = {{10, 20, 28, 41}, {0, 7, 0, 0}};
    cmp_result r;
    compare_words(x, a, &r);
    EXPECT_EQ(r.points, 4u);
    EXPECT_EQ(r.differ, 3u);
    EXPECT_EQ(r.max.lsb, 2.0);
    EXPECT_EQ(r.max.bin, 1u);
    EXPECT_EQ(r.max.part, 1);
    EXPECT_EQ(r.max.expected, 5.0);
    EXPECT_EQ(r.max.actual, 7);
    ASSERT_EQ(r.first.size(), 3u);
    EXPECT_EQ(r.first[0].bin, 1u);
    EXPECT_EQ(r.first[1].bin, 2u);
    EXPECT_EQ(r.first[2].bin, 3u);
    EXPECT_EQ(r.signal, 100.0 + 400 + 900 + 1600 + 25);
    EXPECT_EQ(r.noise, 9.0);
    EXPECT_EQ(r.rms, std::sqrt(9.0 / 8));
    EXPECT_NEAR(r.snr, 10 * std::log10(3025.0 / 9), 1e-12);
    EXPECT_DOUBLE_EQ(r.enob, (r.snr - 1.76) / 6.02);

    // A real tie: bin 0 imag against bin 1 real.
    compare_words({{0, 0}, {0, 0}}, {{0, -3}, {3, 0}}, &r);
    EXPECT_EQ(r.max.bin, 0u);
    EXPECT_EQ(r.max.part, 1);
}

TEST(Compare, BitExactAndNoSignal)
{
    cmp_result r;
    compare_words({{1, -2}, {3, 4}}, {{1, -2}, {3, 4}}, &r);
    EXPECT_EQ(r.differ, 0u);
    EXPECT_EQ(r.max.lsb, 0.0);
    EXPECT_EQ(r.max.bin, 0u);
    EXPECT_TRUE(std::isinf(r.snr) && r.snr > 0);
    EXPECT_TRUE(std::isinf(r.enob) && r.enob > 0);
    EXPECT_TRUE(r.first.empty());
    compare_words({{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}, &r);
    EXPECT_TRUE(std::isinf(r.snr) && r.snr < 0);
    compare_words({{}, {}}, {{}, {}}, &r);
    EXPECT_EQ(r.rms, 0.0);
    EXPECT_TRUE(std::isinf(r.snr) && r.snr > 0);
}

TEST(Compare, SumsOfSquaresBeyondSixtyFourBits)
{
    // 32-bit words at the extremes: each error 2^32 - 1, each square near
    // 2^64, their sum beyond it; the signal 2^62 a word.
    const std::int32_t lo = -2147483647 - 1;
    const std::int32_t hi = 2147483647;
    const word_set x = {{lo, lo, lo, lo}, {lo, lo, lo, lo}};
    const word_set a = {{hi, hi, hi, hi}, {hi, hi, hi, hi}};
    cmp_result r;
    compare_words(x, a, &r);
    const double e = 4294967295.0;
    EXPECT_EQ(r.max.lsb, e);
    EXPECT_EQ(r.noise, 8 * e * e);
    EXPECT_EQ(r.signal, 8 * 0x1p62);
    EXPECT_EQ(r.rms, e);
}

TEST(Compare, TenFirstAndTenLargest)
{
    word_set x;
    word_set a;
    for (int k = 0; k < 20; ++k) {
        x.re.push_back(0);
        x.im.push_back(0);
        a.re.push_back(k % 7);  // 0 1 2 3 4 5 6 0 1 ...
        a.im.push_back(0);
    }
    cmp_result r;
    compare_words(x, a, &r);
    EXPECT_EQ(r.differ, 17u);
    ASSERT_EQ(r.first.size(), listed);
    EXPECT_EQ(r.first[0].bin, 1u);
    EXPECT_EQ(r.first[9].bin, 11u);

    // Against the ideal: the largest ten, largest first, the lower bin
    // first among equal ones (6 at bins 6, 13; 5 at 5, 12, 19; ...).
    const std::vector<double> yre(20, 0.0);
    const std::vector<double> yim(20, 0.0);
    compare_ideal(yre, yim, a, &r);
    ASSERT_EQ(r.first.size(), listed);
    const std::size_t bins[] = {6, 13, 5, 12, 19, 4, 11, 18, 3, 10};
    for (std::size_t i = 0; i < listed; ++i)
        EXPECT_EQ(r.first[i].bin, bins[i]) << i;
    EXPECT_EQ(r.max.bin, 6u);
    EXPECT_EQ(r.differ, 0u);
}

TEST(Compare, IdealValuesAreUnrounded)
{
    const std::vector<double> yre = {0.25, -3.5};
    const std::vector<double> yim = {1.0, 0.0};
    cmp_result r;
    compare_ideal(yre, yim, {{0, -4}, {1, 0}}, &r);
    EXPECT_EQ(r.max.lsb, 0.5);
    EXPECT_EQ(r.max.bin, 1u);
    EXPECT_EQ(r.max.expected, -3.5);
    EXPECT_EQ(r.noise, 0.0625 + 0.25);
    EXPECT_EQ(r.signal, 0.0625 + 12.25 + 1.0);
}

TEST(Compare, WhatPasses)
{
    cmp_result r;
    compare_words({{100, 0}, {0, 0}}, {{101, 0}, {0, 0}}, &r);  // SNR 40 dB
    EXPECT_FALSE(cmp_passes(r, 0.0, false, 0.0));
    EXPECT_TRUE(cmp_passes(r, 1.0, false, 0.0));
    EXPECT_FALSE(cmp_passes(r, 0.999, false, 0.0));
    EXPECT_TRUE(cmp_passes(r, 1.0, true, 40.0));
    EXPECT_FALSE(cmp_passes(r, 1.0, true, 40.01));
    compare_words({{1}, {1}}, {{1}, {1}}, &r);
    EXPECT_TRUE(cmp_passes(r, 0.0, true, 1000.0));
}

}  // namespace
