// The exact twiddles against a reference that does not share their method:
// the C library's long double cosine and sine of 2 pi k / N, with pi to 64
// bits.  Wherever that reference is decisive (its value further than 1e-12
// from a half) the words must agree; the only other entries must be the
// exact halves at cos or sin = +-1/2.
#include "exact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "twiddle.h"

namespace {

const long double pi = 3.14159265358979323846264338327950288L;

// The reference word of 32767 x value, and whether it is decisive.
bool reference(long double value, int* q)
{
    const long double x = 32767.0L * value;
    const long double n = std::floor(x + 0.5L);
    *q = static_cast<int>(n);
    return std::fabs(std::fabs(x - std::trunc(x)) - 0.5L) > 1e-12L;
}

std::vector<int> table_sizes()
{
    std::vector<int> n;
    for (int p = 1; p <= 16384; p *= 2)
        n.push_back(p);
    for (const int other : {3, 5, 6, 12, 24, 96, 360, 1000, 1536, 3000, 12288, 30000, 32767})
        n.push_back(other);
    return n;
}

TEST(ExactTwiddleTest, EveryEntryIsTheCorrectlyRoundedValue)
{
    long long halves = 0;
    for (const int n : table_sizes()) {
        for (int k = 0; k < n / 2 || k == 0; ++k) {
            std::uint32_t re = 0;
            std::uint32_t im = 0;
            tw_exact_entry(k, n, &re, &im);
            const long double theta = 2.0L * pi * k / n;
            int qc = 0;
            int qs = 0;
            const bool cos_sure = reference(std::cos(theta), &qc);
            const bool sin_sure = reference(-std::sin(theta), &qs);
            if (cos_sure) {
                ASSERT_EQ(re, tw_word(qc)) << n << " points, entry " << k;
            } else {
                // 32767 x +-1/2: halves go away from zero.
                ++halves;
                ASSERT_TRUE(re == tw_word(16384) || re == tw_word(-16384)) << n << " " << k;
                ASSERT_EQ(re == tw_word(16384), std::cos(theta) > 0) << n << " " << k;
            }
            if (sin_sure) {
                ASSERT_EQ(im, tw_word(qs)) << n << " points, entry " << k;
            } else {
                ++halves;
                ASSERT_TRUE(im == tw_word(16384) || im == tw_word(-16384)) << n << " " << k;
                ASSERT_EQ(im == tw_word(-16384), std::sin(theta) > 0) << n << " " << k;
            }
        }
    }
    // 6, 12, 24, 96, 360, 1536, 3000, 12288 and 30000 points have them.
    EXPECT_GT(halves, 0);
}

TEST(ExactTwiddleTest, TheHalvesOfTwelvePoints)
{
    // Entry 1 is pi/6 (sin 1/2), entry 2 is pi/3 (cos 1/2), entry 4 is
    // 2 pi/3 (cos -1/2), entry 5 is 5 pi/6 (sin 1/2).
    const std::uint32_t want_re[] = {0x7FFF00, 0x6ED900, 0x400000, 0x000000, 0xC00000, 0x912700};
    const std::uint32_t want_im[] = {0x000000, 0xC00000, 0x912700, 0x800100, 0x912700, 0xC00000};
    for (int k = 0; k < 6; ++k) {
        std::uint32_t re = 0;
        std::uint32_t im = 0;
        tw_exact_entry(k, 12, &re, &im);
        EXPECT_EQ(re, want_re[k]) << k;
        EXPECT_EQ(im, want_im[k]) << k;
    }
}

TEST(ExactTwiddleTest, TablesHaveTheSymmetriesOfTheCircle)
{
    for (const int n : {8, 16, 64, 1024, 16384, 12, 24, 12288, 360, 32764}) {
        if (n % 4 != 0)
            continue;
        std::vector<std::uint32_t> re(static_cast<std::size_t>(n / 2));
        std::vector<std::uint32_t> im(re.size());
        for (int k = 0; k < n / 2; ++k)
            tw_exact_entry(
                k, n, &re[static_cast<std::size_t>(k)], &im[static_cast<std::size_t>(k)]);
        const auto negated = [](std::uint32_t w) { return ((0x1000000u - w) & 0xFFFF00u); };
        for (int k = 0; k <= n / 4; ++k) {
            const auto a = static_cast<std::size_t>(k);
            const auto b = static_cast<std::size_t>(n / 4 - k);
            // cos(pi/2 - t) = sin t: the real word of N/4 - k is minus the
            // imaginary word of k.
            ASSERT_EQ(re[b], negated(im[a])) << n << " " << k;
            // cos(pi - t) = -cos t, sin(pi - t) = sin t.
            if (k > 0) {
                const auto c = static_cast<std::size_t>(n / 2 - k);
                ASSERT_EQ(re[c], negated(re[a])) << n << " " << k;
                ASSERT_EQ(im[c], im[a]) << n << " " << k;
            }
        }
    }
}

}  // namespace
