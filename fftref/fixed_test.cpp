/*
 * Checks the fixed-point arithmetic against numbers small enough to work out on paper. The first
 * test takes the shift rounding alone, one table of values under three rules. The second runs a
 * two-point transform, a single stage of one butterfly, under the three overflow rules.
 */
#include "fixed.h"

#include <gtest/gtest.h>

TEST(FixedTest, ShiftsRoundAsTheyAreNamed)
{
    struct row {
        std::int64_t v;
        int k;
        std::int64_t floor, half_up, even;
    };
    // Negative halves tell the rules apart: -7 / 2 = -3.5 goes to -3 under half up, towards plus
    // infinity, but to -4 under even.
    const row rows[] = {
        {5, 0, 5, 5, 5},
        {5, 1, 2, 3, 2},
        {7, 1, 3, 4, 4},
        {-5, 1, -3, -2, -2},
        {-7, 1, -4, -3, -4},
        {6, 2, 1, 2, 2},
        {10, 2, 2, 3, 2},
        {-6, 2, -2, -1, -2},
        {-10, 2, -3, -2, -2},
        {9, 2, 2, 2, 2},
        {-9, 2, -3, -2, -2},
        {11, 2, 2, 3, 3},
        {-(std::int64_t{1} << 62),
         31,
         -(std::int64_t{1} << 31),
         -(std::int64_t{1} << 31),
         -(std::int64_t{1} << 31)},
    };
    for (const row& r : rows) {
        EXPECT_EQ(shift_round(r.v, r.k, round_floor), r.floor) << r.v << " " << r.k;
        EXPECT_EQ(shift_round(r.v, r.k, round_half_up), r.half_up) << r.v << " " << r.k;
        EXPECT_EQ(shift_round(r.v, r.k, round_even), r.even) << r.v << " " << r.k;
    }
}

TEST(FixedTest, TwoPointsByHand)
{
    // One butterfly: t = R(b x c, T - 1) with c = 2^(T-1) - 1, then a + t and
    // a - t shifted by 1 and saturated, or wrapped, to 8 bits.
    const std::int32_t c[] = {127};
    const std::int32_t d[] = {0};
    // The real sum 127 + 126 = 253 is clamped to 127 or wrapped to 253 - 256 = -3; it counts as
    // one overflow either way.
    for (const auto& [rule, sum] :
         {std::pair{overflow_saturate, 127}, std::pair{overflow_wrap, -3}}) {
        fixed_setup setup = {8, 8, round_half_up, round_floor, rule, false, {0}};
        std::vector<std::int32_t> re = {127, 127};
        std::vector<std::int32_t> im = {0, -128};
        std::vector<std::int64_t> overflows;
        ASSERT_TRUE(fixed_fft(setup, c, d, &re, &im, &overflows));
        // t = (floor(127 x 127 / 128), floor(-128 x 127 / 128)) = (126, -127)
        EXPECT_EQ(re, (std::vector<std::int32_t>{sum, 1}));  // 253 overflows
        EXPECT_EQ(im, (std::vector<std::int32_t>{-127, 127}));
        EXPECT_EQ(overflows, (std::vector<std::int64_t>{1}));
    }
    // Halving gives 126.5, which half up takes to 127, the largest 8-bit value.
    fixed_setup setup = {8, 8, round_half_up, round_floor, overflow_error, false, {1}};
    std::vector<std::int32_t> re = {127, 127};
    std::vector<std::int32_t> im = {0, 0};
    std::vector<std::int64_t> overflows;
    EXPECT_TRUE(fixed_fft(setup, c, d, &re, &im, &overflows));  // (127 + 126) / 2 fits
    // The run above overwrote re in place; im is still zero.
    re = {127, 127};
    setup.stages = {0};
    EXPECT_FALSE(fixed_fft(setup, c, d, &re, &im, &overflows));
}
