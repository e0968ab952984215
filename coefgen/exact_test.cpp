// The exact twiddles against a reference that does not share their method:
// the C library's long double cosine and sine of 2 pi k / N, with pi to 64
// bits.  Wherever that reference is decisive (its value further from a
// half than its own error, 1e-18 of the scale) the values must agree; the
// only other entries must be the exact halves at cos or sin = +-1/2.
#include "exact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "twiddle.h"

namespace {

const long double pi = 3.14159265358979323846264338327950288L;

// The reference value of scale x value, and whether it is decisive.
bool reference(long double value, int width, std::int32_t* q)
{
    const long double scale = std::ldexp(1.0L, width - 1) - 1.0L;
    const long double x = scale * value;
    const long double n = std::floor(x + 0.5L);
    *q = static_cast<std::int32_t>(n);
    return std::fabs(std::fabs(x - std::trunc(x)) - 0.5L) > 1e-18L * scale + 1e-15L;
}

struct table {
    std::int32_t n;
    int width;
    std::int32_t step;  // entries checked: every step-th
};

std::vector<table> tables()
{
    std::vector<table> t;
    for (int p = 1; p <= 16384; p *= 2)
        t.push_back({p, 16, 1});
    for (const int other : {3, 5, 6, 12, 24, 96, 360, 1000, 1536, 3000, 12288, 30000, 32767})
        t.push_back({other, 16, 1});
    for (const int width : {2, 4, 12, 18, 24, 32})
        for (const int n : {8, 12, 1024, 3000, 32767})
            t.push_back({n, width, 1});
    t.push_back({1 << 20, 24, 97});
    t.push_back({1 << 24, 32, 4099});
    t.push_back({1 << 24, 16, 1021});
    return t;
}

TEST(ExactTwiddleTest, EveryEntryIsTheCorrectlyRoundedValue)
{
    long long halves = 0;
    for (const table& tb : tables()) {
        const tw_exact t = tw_exact_of(tb.n, tb.width);
        const std::int32_t half = static_cast<std::int32_t>(std::int64_t{1} << (tb.width - 2));
        for (std::int32_t k = 0; k < tb.n / 2 || k == 0; k += tb.step) {
            std::int32_t re = 0;
            std::int32_t im = 0;
            ASSERT_TRUE(tw_exact_entry(t, k, &re, &im)) << tb.n << " points, entry " << k;
            const long double theta = 2.0L * pi * k / tb.n;
            std::int32_t qc = 0;
            std::int32_t qs = 0;
            const bool cos_sure = reference(std::cos(theta), tb.width, &qc);
            const bool sin_sure = reference(-std::sin(theta), tb.width, &qs);
            if (cos_sure) {
                ASSERT_EQ(re, qc) << tb.n << " points, " << tb.width << " bits, entry " << k;
            } else {
                // scale x +-1/2: halves go away from zero.
                ++halves;
                ASSERT_EQ(re, std::cos(theta) > 0 ? half : -half) << tb.n << " " << k;
            }
            if (sin_sure) {
                ASSERT_EQ(im, qs) << tb.n << " points, " << tb.width << " bits, entry " << k;
            } else {
                ++halves;
                ASSERT_EQ(im, std::sin(theta) > 0 ? -half : half) << tb.n << " " << k;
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
    const std::int32_t want_re[] = {32767, 28377, 16384, 0, -16384, -28377};
    const std::int32_t want_im[] = {0, -16384, -28377, -32767, -28377, -16384};
    const tw_exact t = tw_exact_of(12, 16);
    for (int k = 0; k < 6; ++k) {
        std::int32_t re = 0;
        std::int32_t im = 0;
        ASSERT_TRUE(tw_exact_entry(t, k, &re, &im));
        EXPECT_EQ(re, want_re[k]) << k;
        EXPECT_EQ(im, want_im[k]) << k;
    }
    // At 2 bits the scale is 1, and 1/2 goes to 1.
    const tw_exact two = tw_exact_of(12, 2);
    std::int32_t re = 0;
    std::int32_t im = 0;
    ASSERT_TRUE(tw_exact_entry(two, 2, &re, &im));
    EXPECT_EQ(re, 1);
    EXPECT_EQ(im, -1);
}

TEST(ExactTwiddleTest, TablesHaveTheSymmetriesOfTheCircle)
{
    for (const int width : {16, 18, 32}) {
        for (const int n : {8, 16, 64, 1024, 16384, 12, 24, 12288, 360, 32764, 1 << 18}) {
            const tw_exact t = tw_exact_of(n, width);
            std::vector<std::int32_t> re(static_cast<std::size_t>(n / 2));
            std::vector<std::int32_t> im(re.size());
            for (int k = 0; k < n / 2; ++k)
                ASSERT_TRUE(tw_exact_entry(
                    t, k, &re[static_cast<std::size_t>(k)], &im[static_cast<std::size_t>(k)]));
            for (int k = 0; k <= n / 4; ++k) {
                const auto a = static_cast<std::size_t>(k);
                const auto b = static_cast<std::size_t>(n / 4 - k);
                // cos(pi/2 - t) = sin t: the real value of N/4 - k is minus
                // the imaginary value of k.
                ASSERT_EQ(re[b], -im[a]) << n << " " << k;
                // cos(pi - t) = -cos t, sin(pi - t) = sin t.
                if (k > 0) {
                    const auto c = static_cast<std::size_t>(n / 2 - k);
                    ASSERT_EQ(re[c], -re[a]) << n << " " << k;
                    ASSERT_EQ(im[c], im[a]) << n << " " << k;
                }
            }
        }
    }
}

}  // namespace
