#include "stimuli/synth.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct answers {
    float fsmp;
    int16_t j;
    std::array<float, max_waves> fwv;
    float nsmp;
    int exp;
};

std::vector<int16_t> run(answers a)
{
    std::int32_t div_mod = 1;
    for (int i = 0; i < a.exp && i < max_guard; ++i)
        div_mod *= 2;
    std::vector<int16_t> out;
    smp_loop(a.fsmp, a.j, a.fwv.data(), a.nsmp, div_mod, [&](int16_t w) {
        out.push_back(w);
        return true;
    });
    return out;
}

using words = std::vector<int16_t>;

TEST(SynthTest, WorkedExamplesComeOutWordForWord)
{
    struct row {
        answers a;
        words want;
    };
    const auto w = [](int v) { return static_cast<int16_t>(v); };
    const row rows[] = {
        // The cosine at 3.14159 rounds to -1; truncation goes toward zero.
        {{8000, 1, {1000}, 8, 0},
         {w(0x7FFF), w(0x5A82), w(0x0000), w(0xA57E), w(0x8000), w(0xA57E), w(0x0000), w(0x5A82)}},
        // The third lies just above -1 in single precision: -8191, not -8192.
        {{8000, 2, {1000, 2000}, 8, 1},
         {w(0x4000), w(0x16A0), w(0xE001), w(0xE960), w(0x0000), w(0xE960), w(0xE000), w(0x16A0)}},
        {{2000, 1, {1000}, 4, 0}, {w(0x7FFF), w(0x8000), w(0x7FFF), w(0x8000)}},
        {{8000, 1, {1000}, 1, 0}, {w(0x7FFF)}},
        {{8000, 1, {1000}, 0, 0}, {}},
        {{8000, 1, {1000}, -5, 0}, {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(run(r.a), r.want) << r.a.fsmp << " Hz, " << r.a.nsmp << " samples";
}

TEST(SynthTest, SampleCountFollowsTheAccumulatedTime)
{
    struct row {
        float fsmp;
        float nsmp;
        std::uint64_t count;
    };
    const row rows[] = {
        {8000, 256, 256},
        {8000, 1024, 1025},
        {10000, 1000, 1000},
        {44100, 1024, 1024},
        {48000, 2048, 2049},
        {8000, 1, 1},
        {8000, 0, 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run({r.fsmp, 1, {100}, r.nsmp, 0}).size(), r.count) << r.fsmp << " " << r.nsmp;
        std::uint64_t count = 0;
        int wave = 0;
        const float fwv[max_waves] = {100};
        EXPECT_EQ(smp_check(r.fsmp, 1, fwv, r.nsmp, &count, &wave), smp_ends);
        EXPECT_EQ(count, r.count) << r.fsmp << " " << r.nsmp;
    }
}

TEST(SynthTest, GuardBitsHalveTheAmplitudeAndNeverInvertIt)
{
    struct row {
        int16_t j;
        int exp;
        int16_t first;
    };
    const row rows[] = {
        {1, 0, 32767},
        {1, 1, 16384},
        {1, -2, 32767},
        {3, 0, 32767},
        {3, 2, 8192},
        {1, 14, 2},
        {1, 15, 1},
        {3, 15, 1},
        {1, 16, 0},
        {10, 30000, 0},
    };
    for (const row& r : rows) {
        std::array<float, max_waves> fwv{};
        fwv.fill(1000.0f);
        EXPECT_EQ(run({8000, r.j, fwv, 1, r.exp})[0], r.first) << r.j << " waves, " << r.exp;
    }
    // Half a period later every cosine is -1: the full negative scale.
    EXPECT_EQ(run({2000, 3, {1000, 1000, 1000}, 2, 0})[1], -32768);
    EXPECT_EQ(run({2000, 1, {1000}, 2, 15})[1], -1);
}

TEST(SynthTest, NoWavesGiveSilence)
{
    for (int16_t j : {int16_t{0}, int16_t{-3}}) {
        const words got = run({8000, j, {}, 8, 0});
        EXPECT_EQ(got, words(8, 0)) << j;
    }
}

TEST(SynthTest, CheckFindsEndlessRunsAndRunawayPhases)
{
    const float fwv[max_waves] = {1000, 3e38f};
    std::uint64_t count = 0;
    int wave = 0;
    // Single-precision time stalls long before 1e30 samples.
    EXPECT_EQ(smp_check(8000, 1, fwv, 1e30f, &count, &wave), smp_endless);
    EXPECT_EQ(smp_check(8000, 1, fwv, 3e38f, &count, &wave), smp_endless);
    EXPECT_EQ(smp_check(1e-30f, 1, fwv, 3e38f, &count, &wave), smp_endless);
    // 3e38 Hz: the phase passes the largest float after a second.
    EXPECT_EQ(smp_check(8000, 2, fwv, 100, &count, &wave), smp_ends);
    EXPECT_EQ(smp_check(8000, 2, fwv, 10000, &count, &wave), smp_phase);
    EXPECT_EQ(wave, 2);
    // The largest sampling frequency has a subnormal period and still ends.
    EXPECT_EQ(smp_check(3.4028235e38f, 1, fwv, 4, &count, &wave), smp_ends);
    EXPECT_EQ(count, 4u);
    // The smallest ones have an infinite period: one sample at t = 0, and
    // no more can be reached.
    EXPECT_EQ(smp_check(1e-45f, 1, fwv, 4, &count, &wave), smp_no_period);
    EXPECT_EQ(smp_check(1e-39f, 1, fwv, 1.5f, &count, &wave), smp_no_period);
    EXPECT_EQ(smp_check(1e-45f, 1, fwv, 1, &count, &wave), smp_ends);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(smp_check(8000, 1, fwv, -3e38f, &count, &wave), smp_ends);
    EXPECT_EQ(count, 0u);
}

}  // namespace

namespace {

// The double-precision shortcuts of the loop must give the model's floats
// exactly, including where the model rounds twice.
TEST(SynthTest, ShortcutsAgreeWithTheModel)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> freq(-30000.0f, 30000.0f);
    std::uniform_real_distribution<float> time(0.0f, 60.0f);
    std::uniform_real_distribution<double> cosine(-1.0, 1.0);
    std::uniform_real_distribution<float> partial(-10.0f, 10.0f);
    for (int i = 0; i < 200000; ++i) {
        const smp_rate rate = smp_rate_of(freq(gen));
        const float t = time(gen);
        ASSERT_EQ(smp_phase_at(rate, t), static_cast<float>(x_mul(rate.ext, t)));
        const double c = cosine(gen);
        const float s = partial(gen);
        float f = 0.0f;
        if (to_float(c + static_cast<double>(s), 1, &f)) {
            ASSERT_EQ(f, static_cast<float>(x_add(c, s)));
        }
        const float t_smp = 1.0f / 44100.0f;
        ASSERT_EQ(smp_step(t, t_smp), static_cast<float>(x_add(t, t_smp)));
    }
}

TEST(SynthTest, HalfwayCasesTakeTheLongWay)
{
    float f = 0.0f;
    // 1 + 2^-24 + 2^-70 rounds to 1 + 2^-24 with a 64-bit significand, a
    // halfway point between two floats, and then to even: to 1, not up.
    const double c = std::ldexp(1.0, -24) + std::ldexp(1.0, -70);
    EXPECT_FALSE(to_float(c + 1.0, 1, &f));
    EXPECT_EQ(static_cast<float>(x_add(c, 1.0f)), 1.0f);
    // 1 + 2^-24 + 2^-60 is past the halfway point even after rounding.
    const double up = std::ldexp(1.0, -24) + std::ldexp(1.0, -60);
    EXPECT_FALSE(to_float(up + 1.0, 1, &f));
    EXPECT_EQ(static_cast<float>(x_add(up, 1.0f)), 1.0f + std::ldexp(1.0f, -23));
    // Far from a halfway point the shortcut answers.
    EXPECT_TRUE(to_float(1.0 + std::ldexp(1.0, -30), 1, &f));
    EXPECT_EQ(f, 1.0f);
    // Outside the normal range of floats it does not.
    EXPECT_FALSE(to_float(0.0, 1, &f));
    EXPECT_FALSE(to_float(1e-40, 1, &f));
    EXPECT_FALSE(to_float(1e39, 1, &f));
}

}  // namespace
