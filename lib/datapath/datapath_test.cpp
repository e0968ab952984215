#include "datapath/datapath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datapath/presets.h"

namespace {

// Every rule on the values around its cuts: ties both ways, below zero
// and above, a shift of 0 (the value itself), and add:C's ties that go
// down.
TEST(DatapathTest, ShiftsRoundAsTheyAreNamed)
{
    struct row {
        std::int64_t v;
        int k;
        // floor, ceiling, zero, away, half-up, half-down, even, half-away, half-zero
        std::int64_t want[9];
    };
    const row rows[] = {
        {5, 0, {5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {5, 1, {2, 3, 2, 3, 3, 2, 2, 3, 2}},
        {7, 1, {3, 4, 3, 4, 4, 3, 4, 4, 3}},
        {-5, 1, {-3, -2, -2, -3, -2, -3, -2, -3, -2}},
        {-7, 1, {-4, -3, -3, -4, -3, -4, -4, -4, -3}},
        {9, 2, {2, 3, 2, 3, 2, 2, 2, 2, 2}},
        {-9, 2, {-3, -2, -2, -3, -2, -2, -2, -2, -2}},
        {11, 2, {2, 3, 2, 3, 3, 3, 3, 3, 3}},
        {-10, 2, {-3, -2, -2, -3, -2, -3, -2, -3, -2}},
        {8, 2, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {-(std::int64_t{1} << 62) - 1,
         31,
         {-(std::int64_t{1} << 31) - 1,
          -(std::int64_t{1} << 31),
          -(std::int64_t{1} << 31),
          -(std::int64_t{1} << 31) - 1,
          -(std::int64_t{1} << 31),
          -(std::int64_t{1} << 31),
          -(std::int64_t{1} << 31),
          -(std::int64_t{1} << 31),
          -(std::int64_t{1} << 31)}},
    };
    for (const row& r : rows)
        for (int k = 0; k < 9; ++k) {
            const rounding rule = round_with(static_cast<rounding_kind>(k));
            EXPECT_EQ(static_cast<std::int64_t>(round_shift(r.v, r.k, rule)), r.want[k])
                << rounding_rules[k].name << " " << r.v << " " << r.k;
            // A division by 2^k rounds as the shift does.
            if (r.k > 0 && r.k < 8) {
                EXPECT_EQ(round_divide(r.v, std::int64_t{1} << r.k, rule), r.want[k])
                    << rounding_rules[k].name << " " << r.v << " / 2^" << r.k;
            }
        }
    // (x + 0x7FFF) >> 16: a tie goes down.
    rounding add;
    ASSERT_TRUE(rounding_of("add:0x7FFF", 10, &add));
    EXPECT_EQ(static_cast<std::int64_t>(round_shift(0x18000, 16, add)), 1);
    EXPECT_EQ(static_cast<std::int64_t>(round_shift(0x18001, 16, add)), 2);
    EXPECT_EQ(static_cast<std::int64_t>(round_shift(-0x8000, 16, add)), -1);
    EXPECT_EQ(rounding_text(add), "add:32767");
    EXPECT_FALSE(rounding_of("add:", 4, &add));
    EXPECT_FALSE(rounding_of("add:-1", 6, &add));
    EXPECT_FALSE(rounding_of("nearest", 7, &add));
    // Divisions by any d: thirds and halves of 3.
    const rounding even = round_with(round_even);
    EXPECT_EQ(round_divide(3, 2, even), 2);
    EXPECT_EQ(round_divide(5, 2, even), 2);
    EXPECT_EQ(round_divide(-7, 3, round_with(round_zero)), -2);
    EXPECT_EQ(round_divide(-7, 3, round_with(round_away)), -3);
    EXPECT_EQ(round_divide(-3, 2, round_with(round_half_zero)), -1);
}

// The run of o over re and im: the words, the counts, whether it ran.
struct outcome {
    bool ok;
    std::vector<std::int32_t> re, im;
    dp_result result;
};

outcome run(const dp_options& o, std::vector<std::int32_t> re, std::vector<std::int32_t> im)
{
    dp_plan plan;
    std::string why;
    EXPECT_TRUE(dp_plan_of(o, static_cast<std::int64_t>(re.size()), &plan, &why)) << why;
    EXPECT_TRUE(dp_give_twiddles(&plan, {}, &why)) << why;
    outcome r{};
    r.ok = dp_run(plan, &re, &im, &r.result);
    r.re = re;
    r.im = im;
    return r;
}

TEST(DatapathTest, TwoPointsByHand)
{
    // One butterfly: t = R(b x c, T - 1) with c = 2^(T-1) - 1 (the computed
    // W^0 of 8 bits), then a + t and a - t shifted by 1 and saturated, or
    // wrapped, to 8 bits.
    dp_options o;
    o.width = 8;
    o.twiddles = dp_computed;
    o.twiddle_width = "8";
    o.round_products = "floor";
    for (const auto& [rule, sum] :
         {std::pair{overflow_saturate, 127}, std::pair{overflow_wrap, -3}}) {
        o.overflow = rule;
        o.output_shift = "0";
        const outcome r = run(o, {127, 127}, {0, -128});
        ASSERT_TRUE(r.ok);
        // t = (floor(127 x 127 / 128), floor(-128 x 127 / 128)) = (126, -127)
        EXPECT_EQ(r.re, (std::vector<std::int32_t>{sum, 1}));  // 253 overflows
        EXPECT_EQ(r.im, (std::vector<std::int32_t>{-127, 127}));
        ASSERT_EQ(r.result.stages.size(), 1u);
        EXPECT_EQ(r.result.stages[0].outputs, 1);
    }
    o.overflow = overflow_error;
    o.output_shift = "1";
    EXPECT_TRUE(run(o, {127, 127}, {0, 0}).ok);  // (127 + 126) / 2 fits
    o.output_shift = "0";
    const outcome r = run(o, {127, 127}, {0, 0});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.result.refused, 1);
}

// --input-scale=multiply scales at K = 0 too: x (2^(W-1) - 1) >> (W - 1).
TEST(DatapathTest, MultiplyScalesWithoutAShift)
{
    dp_options o;
    o.width = 8;
    o.twiddles = dp_computed;
    o.twiddle_width = "8";
    o.output_shift = "0";
    o.input_scale = "multiply";
    // 127 x 127 / 128 = 126.0078 and -128 x 127 / 128 = -127: half up.
    const outcome r = run(o, {127, 0}, {-128, 0});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.re, (std::vector<std::int32_t>{126, 126}));
    EXPECT_EQ(r.im, (std::vector<std::int32_t>{-127, -127}));
}

// Every term of a shift LIST may carry its own rounding.
TEST(DatapathTest, ShiftsTakeTheirOwnRounding)
{
    dp_options o;
    o.width = 8;
    o.twiddles = dp_computed;
    o.twiddle_width = "8";
    const outcome half = run(o, {3, 0}, {-3, 0});
    o.output_shift = "1:zero";
    const outcome zero = run(o, {3, 0}, {-3, 0});
    // 3 / 2 = 1.5: half up 2, toward zero 1; -3 / 2 = -1.5: -1 both.
    EXPECT_EQ(half.re, (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(zero.re, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(half.im, (std::vector<std::int32_t>{-1, -1}));
    EXPECT_EQ(zero.im, (std::vector<std::int32_t>{-1, -1}));
}

// The LISTs, resolved stage by stage: bracketed terms with and without a
// radix-2 stage, a starred term repeated to fill (none, or many times),
// one term for all, and the lists that do not fit.
TEST(DatapathTest, ListsGoToTheStagesInExecutionOrder)
{
    struct row {
        int radix;
        std::int64_t n;
        const char* list;
        std::vector<int> shifts;  // empty: refused
    };
    const row rows[] = {
        {2, 16, "1,0*", {1, 0, 0, 0}},
        {2, 16, "1", {1, 1, 1, 1}},
        {2, 16, "2,1*,0", {2, 1, 1, 0}},
        {2, 4, "2,1*,0", {2, 0}},
        {2, 2, "2,1*,0", {}},
        {2, 8, "3,2,1", {3, 2, 1}},
        {2, 8, "3,2", {}},
        {2, 8, "[5],1", {1, 1, 1}},
        {4, 16, "[5],2,0*", {2, 0}},
        {4, 32, "[5],2,0*", {5, 2, 0}},
        {4, 128, "[5],2,0*", {5, 2, 0, 0}},
        {4, 64, "[5]", {}},
        {4, 8, "[5]", {}},
        {4, 2, "[5]", {5}},
    };
    for (const row& r : rows) {
        dp_options o;
        o.radix = r.radix;
        o.input_shift = r.list;
        dp_plan plan;
        std::string why;
        const bool ok = dp_plan_of(o, r.n, &plan, &why);
        EXPECT_EQ(ok, !r.shifts.empty()) << r.list << " " << r.n << ": " << why;
        if (!ok)
            continue;
        std::vector<int> got;
        for (const dp_stage& s : plan.stages)
            got.push_back(s.input_shift);
        EXPECT_EQ(got, r.shifts) << r.list << " " << r.n;
    }
    EXPECT_FALSE(dp_list_ok("1,2*,3*", dp_list_shifts));
    EXPECT_FALSE(dp_list_ok("[1],[2]", dp_list_shifts));
    EXPECT_FALSE(dp_list_ok("1/2", dp_list_shifts));
    EXPECT_TRUE(dp_list_ok("1/2,0*", dp_list_pairs));
    EXPECT_FALSE(dp_list_ok("floor,up", dp_list_roundings));
    EXPECT_TRUE(dp_list_ok("[half-up],floor", dp_list_roundings));
    EXPECT_FALSE(dp_list_ok("1,2", dp_list_final));
    EXPECT_TRUE(dp_list_ok("[-1],2", dp_list_final));
}

// The conventions where cos or sin is rational, decided by integers: 1.0
// at each scale, the exact halves of 1/12 and 1/6 of a turn under every
// rounding, and the bias.
TEST(DatapathTest, RationalTwiddlesAreExact)
{
    struct row {
        dp_scale scale;
        rounding_kind round;
        dp_sine sine;
        dp_fraction bias;
        int bits;
        std::int64_t k, n;
        std::int64_t c, t;
    };
    const dp_fraction none{};
    const dp_fraction twentieth{1, 20};
    const row rows[] = {
        {dp_scale_max, round_half_away, dp_sine_minus, none, 16, 0, 8, 32767, 0},
        {dp_scale_full, round_floor, dp_sine_plus, none, 16, 0, 8, 32767, 0},
        {dp_scale_full, round_floor, dp_sine_plus, none, 16, 4, 8, -32768, 0},
        {dp_scale_half, round_even, dp_sine_minus, none, 20, 2, 8, 0, -262144},
        // cos 60 = 1/2: 32767 / 2 = 16383.5; -sin 30 = -1/2: -16383.5.
        // (cos 30 = 28377.05 of 32767, irrational.)
        {dp_scale_max, round_half_up, dp_sine_minus, none, 16, 1, 12, 28377, -16383},
        {dp_scale_max, round_half_away, dp_sine_minus, none, 16, 1, 12, 28377, -16384},
        {dp_scale_max, round_floor, dp_sine_minus, none, 16, 1, 12, 28377, -16384},
        {dp_scale_max, round_even, dp_sine_minus, none, 16, 2, 12, 16384, -28377},
        {dp_scale_max, round_even, dp_sine_plus, none, 16, 1, 12, 28377, 16384},
        // With 1/20 added: floor(2^31 + 1/20) saturates, floor(2^31 / 2 +
        // 1/20) is 2^30, sin 60 deg floor(1859775393.38 + 0.05); cos 45 deg:
        // floor(1518500249.99 + 0.05).
        {dp_scale_full, round_floor, dp_sine_plus, twentieth, 32, 0, 8, 2147483647, 0},
        {dp_scale_full, round_floor, dp_sine_plus, twentieth, 32, 2, 12, 1073741824, 1859775393},
        {dp_scale_full, round_floor, dp_sine_plus, twentieth, 32, 1, 8, 1518500250, 1518500250},
    };
    for (const row& r : rows) {
        dp_options o;
        o.twiddle_scale = r.scale;
        o.twiddle_round = r.round;
        o.twiddle_sine = r.sine;
        o.twiddle_bias = r.bias;
        std::int64_t c = 0;
        std::int64_t t = 0;
        std::string why;
        ASSERT_TRUE(dp_computed_twiddle(o, r.bits, r.k, r.n, &c, &t, &why)) << why;
        EXPECT_EQ(c, r.c) << r.k << "/" << r.n;
        EXPECT_EQ(t, r.t) << r.k << "/" << r.n;
    }
}

// Each preset plans every size its library takes and refuses the others
// with the library's reason.
TEST(DatapathTest, PresetsPlanTheirSizesAndRefuseOthers)
{
    for (const dp_preset& p : dp_presets()) {
        for (std::int64_t n = 2; n <= 8192; n *= 2) {
            std::string why;
            const bool takes = dp_preset_takes(p, n, &why);
            dp_plan plan;
            if (takes)
                EXPECT_TRUE(dp_plan_of(p.options, n, &plan, &why)) << p.name << " " << n << why;
            else
                EXPECT_EQ(why, p.refusal);
        }
    }
    EXPECT_EQ(dp_preset_named("cmsis-cfft-radix4-q15")->fours, true);
    EXPECT_EQ(dp_preset_named("none"), nullptr);
}

}  // namespace
