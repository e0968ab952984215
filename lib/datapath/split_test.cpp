// The split stage's grammar of values, the scale its presets say at every
// size, and the spectra's layouts; its words are checked against a model
// written apart (fftref/real_check.py) and against the libraries
// (fftref/devices_check.py).
#include "datapath/split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datapath/presets.h"
#include "datapath/scale.h"
#include "ideal/real.h"

namespace {

TEST(SplitTest, ValuesAreOneForBothDirectionsOrTwo)
{
    struct row {
        const char* option;
        const char* text;
        bool ok;
    };
    const row rows[] = {
        {"split", "direct", true},
        {"split", "butterfly,direct", true},
        {"split", "butterfly,direct,direct", false},
        {"split", "direct,", false},
        {"split", "radix", false},
        {"split-dc", "sum,formula", true},
        {"split-output-shift", "0/1:floor,0", true},
        {"split-output-shift", "1/0:add:0x7FFF", true},
        {"split-output-shift", "32", false},
        {"split-output-shift", "1:sideways", false},
        {"split-input-shift", "1/0", false},  // one value, no pair
        {"split-twiddle-round", "half-down", true},
        {"split-twiddle-round", "add:1", false},  // the bias says it
        {"split-twiddle-bias", "1/20,0", true},
        {"split-twiddle-width", "33", false},
        {"split-product-shift", "64,0", true},
        {"split-products", "fused", false},
        {"no-such-option", "1", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(split_value_ok(r.option, r.text), r.ok) << r.option << "=" << r.text;
}

TEST(SplitTest, EveryPresetSaysTheScaleOfItsLibrary)
{
    // Every preset divides the forward transform by N (log2 N bits to
    // upscale, as CMSIS-DSP's tables say and KISS FFT's scaling does) and
    // gives the inverse transform itself (the sum / N: 0 bits).
    for (const dp_preset& p : dp_presets())
        for (std::int64_t n = p.least; n <= p.most && n <= 8192; n *= 2) {
            std::string why;
            if (!dp_preset_takes(p, n, &why))
                continue;
            for (const bool inverse : {false, true}) {
                dp_options o = p.options;
                o.inverse = inverse;
                dp_plan plan;
                const bool planned = p.split.real ? dp_real_plan_of(o, p.split, n, &plan, &why)
                                                  : dp_plan_of(o, n, &plan, &why);
                ASSERT_TRUE(planned) << p.name << " " << n << ": " << why;
                const dp_scale_said s =
                    dp_scale_of(dp_gain(plan), n, inverse, p.input_width, o.width);
                const int log = static_cast<int>(std::lround(std::log2(static_cast<double>(n))));
                EXPECT_TRUE(s.pow2) << p.name << " " << n;
                EXPECT_EQ(s.shift, log) << p.name << " " << n << " " << inverse;
                EXPECT_EQ(s.upscale, inverse ? 0 : log) << p.name << " " << n;
                EXPECT_EQ(s.fraction, p.input_width - 1 - log) << p.name << " " << n;
            }
        }
}

TEST(SplitTest, CoefficientsAtTwelfthsOfATurnAreRoundedFromTheirValues)
{
    // S_k = (-sin, -cos) of 2 pi k / n times 32767, halves away from zero:
    // at 1/12 and 1/6 of a turn one part is rational (+-1/2 exactly: a
    // half, away from zero) and the other +-sqrt(3)/2, rounded from its
    // value as at any other angle.
    struct row {
        std::int64_t n, k, c, t;
    };
    const row rows[] = {
        {6, 1, -28377, -16384},   // 60 degrees: sin sqrt(3)/2, cos 1/2
        {12, 1, -16384, -28377},  // 30 degrees: sin 1/2, cos sqrt(3)/2
        {12, 5, -16384, 28377},   // 150 degrees
        {24, 4, -28377, -16384},
        {8, 1, -23170, -23170},
    };
    for (const row& r : rows) {
        split_stage st;
        st.n = r.n;
        split_tables tables;
        std::string why;
        ASSERT_TRUE(split_computed(st, &tables, &why)) << why;
        const auto k = static_cast<std::size_t>(r.k);
        EXPECT_EQ(tables.c[k], r.c) << r.n << " " << r.k;
        EXPECT_EQ(tables.t[k], r.t) << r.n << " " << r.k;
    }
}

TEST(SplitTest, TheLayoutsHoldTheBinsOfHalfTheSpectrum)
{
    struct row {
        real_layout layout;
        std::size_t n, words;
    };
    const row rows[] = {{real_half, 8, 5},
                        {real_full, 8, 8},
                        {real_packed, 8, 4},
                        {real_half, 2, 2},
                        {real_packed, 2, 1}};
    for (const row& r : rows) {
        EXPECT_EQ(real_words(r.layout, r.n), r.words);
        std::size_t n = 0;
        EXPECT_TRUE(real_points(r.layout, r.words, &n));
        EXPECT_EQ(n, r.n);
    }
    std::size_t n = 0;
    EXPECT_FALSE(real_points(real_half, 1, &n));  // N = 0
    EXPECT_FALSE(real_points(real_full, 7, &n));  // odd
    // Packed: bin N/2's real part in bin 0's imaginary one; full: its
    // mirror not read.
    std::vector<std::int32_t> hr;
    std::vector<std::int32_t> hi;
    real_unpack(real_packed, 4, {10, 11}, {12, 13}, &hr, &hi);
    EXPECT_EQ(hr, (std::vector<std::int32_t>{10, 11, 12}));
    EXPECT_EQ(hi, (std::vector<std::int32_t>{0, 13, 0}));
    real_unpack(real_full, 4, {1, 2, 3, 4}, {5, 6, 7, 8}, &hr, &hi);
    EXPECT_EQ(hr, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(hi, (std::vector<std::int32_t>{5, 6, 7}));
}

TEST(SplitTest, ATransformOfTwoPointsScalesItsOnePointAsARadixOneButterfly)
{
    // KISS FFT's real transform of 2 points: its complex part of one point
    // multiplies by 32767 / 2^15, half up; then X0 = a.re + a.im, X1 =
    // a.re - a.im of the inputs halved the same way.
    const dp_preset* p = dp_preset_named("kissfft-real-int16");
    ASSERT_NE(p, nullptr);
    dp_plan plan;
    std::string why;
    ASSERT_TRUE(dp_real_plan_of(p->options, p->split, 2, &plan, &why)) << why;
    std::vector<std::int32_t> re = {1000, -3};
    std::vector<std::int32_t> im = {0, 0};
    dp_result res;
    ASSERT_TRUE(dp_run(plan, &re, &im, &res));
    // 1000 -> 1000 32767 / 32768 = 999.97 -> 1000 -> halved 500; -3 ->
    // -2.9999 -> -3 -> -1.49995 -> -1 (half up).
    EXPECT_EQ(re, (std::vector<std::int32_t>{499, 501}));
    EXPECT_EQ(im, (std::vector<std::int32_t>{0, 0}));
}

}  // namespace
