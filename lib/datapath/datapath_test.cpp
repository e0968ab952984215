#include "datapath/datapath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "datapath/presets.h"
#include "datapath/scale.h"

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

// The inverse as a device makes it: conjugate and swap around the forward
// transform (a negation of -2^(W-1) saturates), the inverse's own table.
TEST(DatapathTest, TheInverseIsMadeFourWays)
{
    dp_options o;
    o.width = 8;
    o.twiddles = dp_computed;
    o.twiddle_width = "8";
    o.twiddle_round = round_floor;
    o.round = "floor";
    const std::vector<std::int32_t> re = {100, -128, 37, 5, -60, 127, 0, -1};
    const std::vector<std::int32_t> im = {-128, 3, 90, -77, 1, 64, -5, 127};
    const auto negated = [](std::vector<std::int32_t> v) {
        for (std::int32_t& w : v)
            w = w == -128 ? 127 : -w;
        return v;
    };
    const outcome forward_conj = run(o, re, negated(im));
    const outcome forward_swap = run(o, im, re);
    o.inverse = true;
    o.inverse_by = dp_by_conjugate;
    const outcome conj = run(o, re, im);
    EXPECT_EQ(conj.re, forward_conj.re);
    EXPECT_EQ(conj.im, negated(forward_conj.im));
    EXPECT_GE(conj.result.around.outputs, 1);  // the input's -128
    // The prescale is the forward transform's input: the conjugated one's
    // (R(-x 3, 2) under ceiling is not -R(x 3, 2)).
    o.prescale = "3,2,ceiling";
    o.inverse = false;
    const outcome prescaled_conj = run(o, re, negated(im));
    o.inverse = true;
    const outcome conj_prescaled = run(o, re, im);
    EXPECT_EQ(conj_prescaled.re, prescaled_conj.re);
    EXPECT_EQ(conj_prescaled.im, negated(prescaled_conj.im));
    o.prescale = "";
    // Under --overflow=error the input's negated -128 refuses the run, as
    // the output's would.
    o.overflow = overflow_error;
    const outcome refused = run(o, re, im);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.result.refused, -2);
    EXPECT_EQ(refused.result.around.outputs, 1);
    o.overflow = overflow_saturate;
    o.inverse_by = dp_by_swap;
    const outcome swap = run(o, re, im);
    EXPECT_EQ(swap.re, forward_swap.im);
    EXPECT_EQ(swap.im, forward_swap.re);
    // Floor rounds -sin and sin apart: the own table is another one.
    const std::vector<std::int32_t> zeros(8, 0);
    o.inverse_by = dp_by_twiddles;
    const outcome twiddles = run(o, re, zeros);
    o.inverse_by = dp_by_table;
    const outcome table = run(o, re, zeros);
    EXPECT_EQ(table.re, twiddles.re);
    EXPECT_EQ(table.im, (std::vector<std::int32_t>{0, -18, -1, -27, 0, 26, 0, 17}));
    EXPECT_EQ(twiddles.im, (std::vector<std::int32_t>{0, -19, -1, -27, 0, 26, 0, 18}));
}

// --twiddle-length: W_N^k read at entry k L / N of an L-point table.
TEST(DatapathTest, ATableOfAnotherLengthIsReadAtAStride)
{
    dp_options o;
    o.twiddle_length = 32;
    dp_plan plan;
    std::string why;
    ASSERT_TRUE(dp_plan_of(o, 8, &plan, &why)) << why;
    const std::vector<dp_table_need> needs = dp_tables_needed(plan);
    ASSERT_EQ(needs.size(), 1u);
    ASSERT_EQ(needs[0].count, 16u);
    dp_table t;
    for (std::int64_t k = 0; k < 16; ++k) {
        std::int64_t c = 0;
        std::int64_t s = 0;
        ASSERT_TRUE(dp_computed_twiddle(o, 16, k, 32, &c, &s, &why));
        t.c.push_back(static_cast<std::int32_t>(c));
        t.t.push_back(static_cast<std::int32_t>(s));
    }
    ASSERT_TRUE(dp_give_twiddles(&plan, {t}, &why)) << why;
    std::vector<std::int32_t> re = {9000, -3000, 20000, 7, -32768, 32767, 1, -2};
    std::vector<std::int32_t> im(8, 0);
    dp_result res;
    ASSERT_TRUE(dp_run(plan, &re, &im, &res));
    o.twiddle_length = 0;
    o.twiddles = dp_computed;
    const outcome direct =
        run(o, {9000, -3000, 20000, 7, -32768, 32767, 1, -2}, std::vector<std::int32_t>(8, 0));
    EXPECT_EQ(re, direct.re);
    EXPECT_EQ(im, direct.im);
    o.twiddle_length = 12;
    EXPECT_FALSE(dp_plan_of(o, 8, &plan, &why));
}

// Where a stage scales, on one butterfly of 2 points (W^0 = 32767 of 16
// bits, P = 15 rounded half up, no output shift): the halving split
// across the butterfly, floor(a/2) +- R(b floor(c/2)); the untwiddled
// operand of a fused sum times 32767; the input taken as x 32767 >> 16.
TEST(DatapathTest, WhereAStageScales)
{
    struct row {
        const char* other_shift;
        const char* twiddle_shift;
        const char* twiddled_shift;
        const char* products;
        const char* other_scale;
        const char* prescale;
        std::int32_t a, b;
        std::int32_t y0, y1;
    };
    const row rows[] = {
        // a' = 50, c' = 16383: R(51 x 16383 / 2^15) = 25 (25.498)
        {"1:floor", "1:floor", "0", "sum", "", "", 101, 51, 75, 25},
        // -101 / 2 = -51 (floor) or -50 (zero)
        {"1:floor", "0", "0", "sum", "", "", -101, 0, -51, -51},
        {"1:zero", "0", "0", "sum", "", "", -101, 0, -50, -50},
        // b' = 25: R(25 x 32767 / 2^15) = 25 (24.999)
        {"0", "0", "1:floor", "sum", "", "", 0, 51, 25, -25},
        // (30000 x 32767 + 0) / 2^15 = 29999.08; with 2^15: 30000
        {"0", "0", "0", "fused", "32767", "", 30000, 0, 29999, 29999},
        {"0", "0", "0", "fused", "", "", 30000, 0, 30000, 30000},
        // 30000 x 32767 / 2^16 = 14999.54: half up 15000, floor 14999
        {"0", "0", "0", "sum", "", "32767,16", 30000, 0, 15000, 15000},
        {"0", "0", "0", "sum", "", "32767,16,floor", 30000, 0, 14999, 14999},
    };
    for (const row& r : rows) {
        dp_options o;
        o.twiddles = dp_computed;
        o.output_shift = "0";
        o.other_shift = r.other_shift;
        o.twiddle_shift = r.twiddle_shift;
        o.twiddled_shift = r.twiddled_shift;
        o.products = r.products;
        o.other_scale = r.other_scale;
        o.prescale = r.prescale;
        const outcome got = run(o, {r.a, r.b}, {0, 0});
        EXPECT_EQ(got.re, (std::vector<std::int32_t>{r.y0, r.y1}))
            << r.other_shift << " " << r.twiddle_shift << " " << r.twiddled_shift << " "
            << r.products << " " << r.other_scale << " " << r.prescale;
    }
}

// --twiddled-shift shifts the operands entering the twiddles' multiplier
// and nothing else: on one butterfly (its twiddles W^0, in time) it gives
// the words of inputs 1 ... r - 1 shifted before the stage, whatever the
// butterfly's own products (radix 3, 5, 8: W_3, W_5, W_8).
TEST(DatapathTest, TheTwiddledShiftIsTheMultipliersAlone)
{
    for (const int r : {2, 3, 4, 5, 7, 8}) {
        const auto n = static_cast<std::size_t>(r);
        std::vector<std::int32_t> re(n);
        std::vector<std::int32_t> im(n);
        std::vector<std::int32_t> hre(n);
        std::vector<std::int32_t> him(n);
        for (std::size_t k = 0; k < n; ++k) {
            re[k] = static_cast<std::int32_t>(k * 7919 % 20001) - 10000;
            im[k] = static_cast<std::int32_t>(k * 104729 % 20001) - 10000;
            hre[k] = k == 0 ? re[k] : re[k] >> 1;
            him[k] = k == 0 ? im[k] : im[k] >> 1;
        }
        dp_options o;
        o.radices = std::to_string(r);
        o.twiddles = dp_computed;
        o.output_shift = "0";
        o.width = 20;
        const outcome halved = run(o, hre, him);
        o.twiddled_shift = "1:floor";
        const outcome got = run(o, re, im);
        EXPECT_EQ(got.re, halved.re) << r;
        EXPECT_EQ(got.im, halved.im) << r;
    }
}

// Scaling decided by the data, on a DC of 4 points in 8 bits (W^0 =
// 127, products rounded back to the value): the stages' sums 40 and 80.
TEST(DatapathTest, TheDataDecideTheShifts)
{
    struct row {
        const char* scaling;
        std::int32_t bin0;
        std::vector<int> shifts;
        int exponent;
    };
    const row rows[] = {
        {"fixed", 20, {1, 1}, 2},
        {"block", 80, {0, 0}, 0},
        {"input:30", 40, {0, 1}, 1},    // 20 <= 30, then 40 > 30
        {"output:50", 40, {0, 1}, 1},   // 40 <= 50, then 80 > 50
        {"output:100", 80, {0, 0}, 0},  // neither
        {"fixed,block", 40, {1, 0}, 1},
    };
    for (const row& r : rows) {
        dp_options o;
        o.width = 8;
        o.twiddles = dp_computed;
        o.twiddle_width = "8";
        o.scaling = r.scaling;
        const outcome got = run(o, {20, 20, 20, 20}, {0, 0, 0, 0});
        EXPECT_EQ(got.re, (std::vector<std::int32_t>{r.bin0, 0, 0, 0})) << r.scaling;
        EXPECT_EQ(got.result.shifts, r.shifts) << r.scaling;
        EXPECT_EQ(got.result.exponent, r.exponent) << r.scaling;
    }
    // A DC of 100: every stage overflows unshifted; block shifts each by 1.
    dp_options o;
    o.width = 8;
    o.twiddles = dp_computed;
    o.twiddle_width = "8";
    o.scaling = "block";
    const outcome got = run(o, {100, 100, 100, 100}, {0, 0, 0, 0});
    EXPECT_EQ(got.re[0], 100);  // (100 + 99) / 2, twice
    EXPECT_EQ(got.result.exponent, 2);
    EXPECT_EQ(got.result.stages[0].outputs, 0);
}

// The block exponent counts what --show-scale counts, the shifts and
// constants on bin 0's path (scale.h), fixed or chosen by the data: a DC
// comes out as its sum times 2^-E c.
TEST(DatapathTest, TheExponentIsTheScaleOfBinZero)
{
    struct row {
        const char* what;
        std::int64_t n;
        int shift;
        double factor;
        void (*set)(dp_options*);
    };
    const row rows[] = {
        {"floor(a/2) +- b floor(w/2)",
         64,
         6,
         1.0,
         [](dp_options* o) {
             o->other_shift = "1:floor";
             o->twiddle_shift = "1:floor";
             o->output_shift = "0";
         }},
        {"in frequency, (a + b) >> 1 and ((a - b) >> 1) w",
         16,
         4,
         1.0,
         [](dp_options* o) {
             o->decimation = dp_in_frequency;
             o->output_shift = "1/0";
             o->twiddled_shift = "1";
         }},
        {"KISS FFT's division by the radix, 4 and 3",
         12,
         4,
         16.0 / 12.0,
         [](dp_options* o) {
             o->radices = "kissfft";
             o->input_scale = "radix";
             o->output_shift = "0";
         }},
        {"KISS FFT's division by the radix, 4 and 4",
         16,
         4,
         1.0,
         [](dp_options* o) {
             o->radices = "kissfft";
             o->input_scale = "radix";
             o->output_shift = "0";
         }},
        {"x 32767 >> 16, then a halving a stage",
         8,
         4,
         32767.0 / 32768.0,
         [](dp_options* o) { o->prescale = "32767,16"; }},
        {"a 32767 + b w, then a halving, each stage",
         8,
         3,
         std::pow(32767.0 / 32768.0, 3),
         [](dp_options* o) {
             o->products = "fused";
             o->other_scale = "32767";
         }},
    };
    for (const row& r : rows)
        for (const char* scaling : {"fixed", "input:0"}) {
            dp_options o;
            o.width = 24;
            o.twiddles = dp_computed;
            o.scaling = scaling;
            r.set(&o);
            dp_plan plan;
            std::string why;
            ASSERT_TRUE(dp_plan_of(o, r.n, &plan, &why)) << r.what << ": " << why;
            const dp_gain_of g = dp_gain(plan);
            EXPECT_EQ(g.shift, r.shift) << r.what;
            EXPECT_DOUBLE_EQ(g.factor, r.factor) << r.what;
            const auto n = static_cast<std::size_t>(r.n);
            const outcome got =
                run(o, std::vector<std::int32_t>(n, 1 << 16), std::vector<std::int32_t>(n, 0));
            EXPECT_EQ(got.result.exponent, r.shift) << r.what << " " << scaling;
            const double want = std::ldexp(r.factor * static_cast<double>(r.n << 16), -r.shift);
            EXPECT_NEAR(got.re[0], want, 0.01 * want) << r.what << " " << scaling;
        }
    // A constant of 0 on the path (--prescale=0,S) has no divisor, and
    // none is divided by.
    EXPECT_EQ(dp_scale_text(dp_scale_of({3, 0.0}, 8, false, 16, 16), false),
              "output: 0 times the transform (a constant on its path is 0: no fixed-point "
              "format)");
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

// --radices: the LIST made to fill N, KISS FFT's factors in execution
// order, and the sizes they do not make.
TEST(DatapathTest, RadicesMakeTheSize)
{
    struct row {
        const char* radices;
        std::int64_t n;
        std::vector<int> want;  // empty: refused
    };
    const row rows[] = {
        {"8,4*", 512, {8, 4, 4, 4}},
        {"8,4*", 8, {8}},
        {"4,2,4", 32, {4, 2, 4}},
        {"2,3,5", 30, {2, 3, 5}},
        {"3*", 243, {3, 3, 3, 3, 3}},
        {"3*", 24, {}},
        {"4,2,4", 64, {}},
        {"kissfft", 12, {3, 4}},
        {"kissfft", 60, {5, 3, 4}},
        {"kissfft", 32, {2, 4, 4}},
        {"kissfft", 1536, {3, 2, 4, 4, 4, 4}},
        {"kissfft", 3000, {5, 5, 5, 3, 2, 4}},
        {"kissfft", 1009, {1009}},
        {"kissfft", 2018, {1009, 2}},
        {"kissfft", 49, {7, 7}},
    };
    for (const row& r : rows) {
        dp_options o;
        o.radices = r.radices;
        o.twiddles = dp_computed;
        dp_plan plan;
        std::string why;
        const bool ok = dp_plan_of(o, r.n, &plan, &why);
        EXPECT_EQ(ok, !r.want.empty()) << r.radices << " " << r.n << ": " << why;
        std::vector<int> got;
        for (const dp_stage& s : plan.stages)
            got.push_back(s.radix);
        if (ok) {
            EXPECT_EQ(got, r.want) << r.radices << " " << r.n;
        }
    }
}

// Every butterfly, in every order of radices and both directions (radix
// 8 in frequency too), near the DFT itself in wide registers: 32 bits,
// twiddles of 24, no shift.
TEST(DatapathTest, EveryRadixTransforms)
{
    struct row {
        const char* radices;
        std::int64_t n;
        bool dif;
    };
    const row rows[] = {
        {"8,4*", 512, false},
        {"8,4*", 512, true},
        {"8*", 512, true},
        {"2,4,8,8", 512, false},
        {"8,2,4,8", 512, true},
        {"16,32", 512, false},
        {"kissfft", 120, false},
        {"5,3,8", 120, false},
        {"7,17", 119, false},
        {"3,3,2", 18, false},
    };
    for (const row& r : rows) {
        const auto n = static_cast<std::size_t>(r.n);
        std::vector<std::int32_t> xr(n);
        std::vector<std::int32_t> xi(n);
        for (std::size_t k = 0; k < n; ++k) {
            xr[k] = static_cast<std::int32_t>((k * 7919 + 13) % 20001) - 10000;
            xi[k] = static_cast<std::int32_t>((k * 104729 + 7) % 20001) - 10000;
        }
        for (const bool inverse : {false, true}) {
            dp_options o;
            o.width = 32;
            o.radices = r.radices;
            o.decimation = r.dif ? dp_in_frequency : dp_in_time;
            o.twiddles = dp_computed;
            o.twiddle_width = "24";
            o.output_shift = "0";
            o.inverse = inverse;
            const outcome got = run(o, xr, xi);
            double most = 0;
            for (std::size_t f = 0; f < n; ++f) {
                long double sr = 0;
                long double si = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    const long double a = (inverse ? 2 : -2) * 3.14159265358979323846264L *
                                          static_cast<long double>((k * f) % n) /
                                          static_cast<long double>(n);
                    sr += xr[k] * std::cos(a) - xi[k] * std::sin(a);
                    si += xr[k] * std::sin(a) + xi[k] * std::cos(a);
                }
                most = std::max({most,
                                 static_cast<double>(std::fabs(sr - got.re[f])),
                                 static_cast<double>(std::fabs(si - got.im[f]))});
            }
            // Each product within 1 of its value, n of them a bin, times the
            // twiddles' error: a few LSB for a few stages.
            EXPECT_LT(most, 40.0) << r.radices << " " << r.n << (r.dif ? " dif" : "")
                                  << (inverse ? " inverse" : "");
        }
    }
}

// Every radix on an impulse of 20000 at x[1], in 20 bits, no shift: its
// trivial twiddles applied exactly where asked (bin 0 takes W^0 = 1 alone:
// 20000 exactly, where 32767 / 2^15 gives 19999), and its butterfly
// turning the transform's way whatever the sine's sign in the table and
// the products' rounding (bin 1's imaginary part -20000 sin(2 pi / N),
// the inverse's +).
TEST(DatapathTest, EveryRadixTurnsItsWayAndKeepsItsTrivialTwiddlesExact)
{
    const std::pair<const char*, std::int64_t> sizes[] = {
        {"3", 3}, {"5", 5}, {"8", 8}, {"7", 7}, {"2,8", 16}, {"4,3", 12}, {"5,2", 10}};
    for (const auto& [radices, n] : sizes)
        for (const char* products : {"sum", "each", "each-term"})
            for (const dp_sine sine : {dp_sine_minus, dp_sine_plus})
                for (const bool inverse : {false, true})
                    for (const char* trivial : {"exact", "multiply"}) {
                        dp_options o;
                        o.width = 20;
                        o.radices = radices;
                        o.twiddles = dp_computed;
                        o.output_shift = "0";
                        o.products = products;
                        o.twiddle_sine = sine;
                        o.inverse = inverse;
                        o.trivial_twiddles = trivial;
                        const auto size = static_cast<std::size_t>(n);
                        std::vector<std::int32_t> re(size, 0);
                        re[1] = 20000;
                        const outcome got = run(o, re, std::vector<std::int32_t>(size, 0));
                        const std::string at = std::string(radices) + " " + products +
                                               (sine == dp_sine_plus ? " +sin" : " -sin") +
                                               (inverse ? " inverse " : " ") + trivial;
                        EXPECT_EQ(got.re[0], trivial[0] == 'e' ? 20000 : 19999) << at;
                        EXPECT_EQ(got.im[0], 0) << at;
                        const double want =
                            (inverse ? 20000 : -20000) *
                            std::sin(2 * 3.14159265358979323846 / static_cast<double>(n));
                        EXPECT_NEAR(got.im[1], want, 3.0) << at;
                    }
}

// An exact trivial product is the value itself under every rounding of
// the products, add:C with C of 2^P or more too ((x 2^P + C) >> P would
// be x + floor(C / 2^P)): bin 0 of 100 delta takes W^0 = 1 alone.
TEST(DatapathTest, ExactTrivialProductsTakeNoRoundingConstant)
{
    const std::pair<const char*, std::int64_t> sizes[] = {
        {"2*", 8}, {"4*", 16}, {"8", 8}, {"3*", 9}, {"6", 6}, {"4,5", 20}};
    for (const auto& [radices, n] : sizes)
        for (const char* products : {"sum", "each", "each-term"})
            for (const char* rule : {"add:0x8000", "add:0x10000", "add:0x7FFF"}) {
                dp_options o;
                o.radices = radices;
                o.twiddles = dp_computed;
                o.trivial_twiddles = "exact";
                o.output_shift = "0";
                o.products = products;
                o.round_products = rule;
                const auto size = static_cast<std::size_t>(n);
                std::vector<std::int32_t> re(size, 0);
                re[0] = 100;
                const outcome got = run(o, re, std::vector<std::int32_t>(size, 0));
                EXPECT_EQ(got.re[0], 100) << radices << " " << products << " " << rule;
                EXPECT_EQ(got.im[0], 0) << radices << " " << products << " " << rule;
            }
    // The widest exact twiddle, 2^62, bounded without an overflow (2^62 +
    // 2^62 is no int64), and its product as exact.
    dp_options o;
    o.twiddles = dp_computed;
    o.trivial_twiddles = "exact";
    o.product_shift = "62";
    o.output_shift = "0";
    const outcome got = run(o, {100, 0, 0, 0, 0, 0, 0, 0}, std::vector<std::int32_t>(8, 0));
    EXPECT_EQ(got.re[0], 100);
}

// --twiddle-math=double: the value as C computes it, which decides a
// tie: cos(-2 pi 840 / 5040) = 1/2 is 0.4999999999999999 in doubles, half
// up 16383 (exact: 16384); cos(-2 pi 1680 / 5040) = -1/2 is
// -0.5000000000000002: -16384 (exact: -16383).
TEST(DatapathTest, TwiddlesAsDoublesDecideTheTies)
{
    dp_options o;
    o.twiddle_round = round_half_up;
    std::int64_t c = 0;
    std::int64_t t = 0;
    std::string why;
    for (const auto& [k, exact, doubles] :
         {std::tuple{840, 16384, 16383}, std::tuple{1680, -16383, -16384}}) {
        o.twiddle_math = dp_math_exact;
        ASSERT_TRUE(dp_computed_twiddle(o, 16, k, 5040, &c, &t, &why));
        EXPECT_EQ(c, exact) << k;
        o.twiddle_math = dp_math_double;
        ASSERT_TRUE(dp_computed_twiddle(o, 16, k, 5040, &c, &t, &why));
        EXPECT_EQ(c, doubles) << k;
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
