// The stimuli's arithmetic: SplitMix64 against its published outputs, the rounding of the words,
// the first pass's functions within their bounds and its words those of the definition, and a
// coherent two-tone signal whose spectrum has its energy in its two bins alone.
#include "stimuli/stim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "arith/dd.h"
#include "arith/fft.h"
#include "stimuli/exact.h"
#include "stimuli/noise.h"

namespace {

TEST(StimTest, SplitMix64GivesItsPublishedOutputs)
{
    // The sequence of seed 1234567, as its authors' code prints it.
    const std::uint64_t want[] = {6457827717110365317u,
                                  3203168211198807973u,
                                  9817491932198370423u,
                                  4593380528125082431u,
                                  16408922859458223821u};
    for (std::uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(splitmix64(1234567, i), want[i]) << i;
}

TEST(StimTest, NoiseHasUnitVarianceAndNoMean)
{
    double sum = 0.0;
    double squares = 0.0;
    const int n = 200000;
    for (int k = 0; k < n; ++k) {
        dd g1 = {};
        dd g2 = {};
        gauss_pair(1, static_cast<std::uint64_t>(k), &g1, &g2);
        sum += g1.hi + g2.hi;
        squares += g1.hi * g1.hi + g2.hi * g2.hi;
    }
    EXPECT_NEAR(sum / (2 * n), 0.0, 0.01);
    EXPECT_NEAR(squares / (2 * n), 1.0, 0.01);
}

TEST(StimTest, WordsRoundHalvesAwayAndCountWhatClamps)
{
    struct row {
        dd v;
        int width;
        std::int32_t word;
        std::uint64_t clamped;
    };
    const row rows[] = {
        {{2.5, 0.0}, 16, 3, 0},
        {{-2.5, 0.0}, 16, -3, 0},
        {{2.5, -0x1p-52}, 16, 3, 0},  // within 2^-50 of the half: the half
        {{2.5, -0x1p-45}, 16, 2, 0},  // beyond: below the half
        {{2.5, -0x1p-30}, 16, 2, 0},
        {{-0.5, 0x1p-60}, 16, -1, 0},
        {{32768.0, 0.0}, 16, 32767, 0},  // full scale itself: silent
        {{32768.5, 0.0}, 16, 32767, 1},
        {{-32768.0, 0.0}, 16, -32768, 0},
        {{-32768.6, 0.0}, 16, -32768, 1},
        {{8.4, 0.0}, 4, 7, 0},
        {{9.0, 0.0}, 4, 7, 1},
        {{2147483648.0, 0.0}, 32, 2147483647, 0},
        {{1e13, 0.0}, 32, 2147483647, 1},
    };
    for (const row& r : rows) {
        std::uint64_t clamped = 0;
        EXPECT_EQ(stim_word(r.v, r.width, &clamped), r.word) << r.v.hi << " " << r.v.lo;
        EXPECT_EQ(clamped, r.clamped) << r.v.hi;
    }
}

// |a - b| for a double-double b.
double off(double a, dd b) { return std::fabs(dd_sub({a, 0.0}, b).hi); }

TEST(StimTest, TheFirstPassFunctionsKeepTheirBounds)
{
    // The logarithm (relative, 2^-50), the cosine and sine of a turn
    // (2^-50) and the noise pair (2^-46) against their double-double values,
    // at the ends of their ranges and the octants' edges, and at random.
    std::vector<double> xs = {0x1p-53,
                              0x1p-52 * 3.0,
                              0.5,
                              0.70710678118654746,
                              0.70710678118654757,
                              1.0 - 0x1p-53,
                              1.0,
                              0.25,
                              1e-10};
    std::vector<double> us = {0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 - 0x1p-53};
    std::mt19937_64 rng(20261224);
    for (int i = 0; i < 100000; ++i) {
        xs.push_back(static_cast<double>((rng() >> 11) + 1) * 0x1p-53);
        us.push_back(static_cast<double>(rng() >> 11) * 0x1p-53);
    }
    double worst_log = 0.0;
    for (const double x : xs) {
        const dd l = dd_log({x, 0.0});
        worst_log =
            std::fmax(worst_log, off(noise_log(x), l) / std::fmax(std::fabs(l.hi), 0x1p-1000));
    }
    EXPECT_LT(worst_log, 0x1p-50);
    double worst_turn = 0.0;
    for (const double u : us) {
        dd c = {};
        dd s = {};
        dd_turn({u, 0.0}, &c, &s);
        worst_turn = std::fmax(worst_turn, off(turn_cos(u), c));
        worst_turn = std::fmax(worst_turn, off(turn_cos(u >= 0.25 ? u - 0.25 : u + 0.75), s));
    }
    EXPECT_LT(worst_turn, 0x1p-50);
    double worst_gauss = 0.0;
    for (std::uint64_t n = 0; n < 100000; ++n) {
        dd g1 = {};
        dd g2 = {};
        gauss_pair(7, n, &g1, &g2);
        double d1 = 0.0;
        double d2 = 0.0;
        gauss_pair_d(7, n, &d1, &d2);
        worst_gauss = std::fmax(worst_gauss, std::fmax(off(d1, g1), off(d2, g2)));
    }
    EXPECT_LT(worst_gauss, 0x1p-46);
}

TEST(StimTest, EveryWordIsTheWordOfTheDefinitionsValue)
{
    // Signals whose values lie on halves (a tone of amplitude 1 at fs / 6,
    // cos 60 degrees; a constant of half an LSB), that clamp, of many tones
    // and of the largest amplitudes, complex, coherent, with noise and an
    // impulse: each word of the blocks, first pass or not, is stim_word of
    // stim_sample, and the first pass leaves the halves to it alone.
    struct row {
        const char* what;
        float fs;
        std::vector<stim_tone> tones;
        bool coherent;
        bool complex;
        float noise;  // dBFS, or 1 for none
        int width;
        std::int16_t guard;
        float dc;
        std::uint32_t n0;
        bool halves;  // some words on a half: computed again
        window_kind window;
    };
    const stim_tone plain = {6000.0f, false, 0.0f, false, 0.0f};
    const row rows[] = {
        {"halves", 36000.0f, {plain}, false, false, 1.0f, 4, 3, 0.0f, 0, true, window_none},
        {"half an LSB", 8000.0f, {}, false, false, 1.0f, 8, 0, 0.5f / 128.0f, 0, true, window_none},
        {"complex halves",
         36000.0f,
         {plain, {-6000.0f, false, 0, true, 90.0f}},
         false,
         true,
         1.0f,
         4,
         3,
         0.0f,
         100,
         true,
         window_none},
        {"three tones",
         48000.0f,
         {{997.0f, true, -10.0f, false, 0.0f},
          {3001.5f, true, -10.0f, true, 45.0f},
          {11025.25f, true, -20.0f, false, 0.0f}},
         false,
         false,
         1.0f,
         16,
         0,
         0.0f,
         4096 * 7,
         false,
         window_none},
        {"noise, complex",
         48000.0f,
         {{1000.0f, true, -6.0f, true, -30.0f}},
         false,
         true,
         -20.0f,
         24,
         1,
         0.1f,
         123456,
         false,
         window_none},
        {"clamping",
         44100.0f,
         {{440.0f, true, 40.0f, false, 0.0f}, {1250.0f, true, 40.0f, true, 1.0f}},
         false,
         false,
         40.0f,
         32,
         0,
         -1.0f,
         0,
         false,
         window_none},
        {"coherent",
         48000.0f,
         {{5000.0f, true, -1.0f, false, 0.0f}, {7000.0f, true, -80.0f, true, 45.0f}},
         true,
         false,
         -100.0f,
         24,
         0,
         0.0f,
         0,
         false,
         window_none},
        {"near the end",
         1e-30f,
         {{3e38f, true, -6.0f, true, 12.5f}},
         false,
         false,
         1.0f,
         20,
         2,
         0.0f,
         2147483647u - 9000u,
         false,
         window_none},
        // Hann at N / 4 and 3N / 4 is 1/2 exactly: a constant of one LSB
        // lies on halves there.
        {"a window on halves",
         8000.0f,
         {},
         false,
         false,
         1.0f,
         8,
         0,
         1.0f / 128.0f,
         0,
         true,
         window_hann},
        {"windowed tones and noise",
         48000.0f,
         {{997.0f, true, -3.0f, false, 0.0f}, {3001.5f, true, -10.0f, true, 45.0f}},
         false,
         true,
         -30.0f,
         24,
         0,
         0.0f,
         0,
         false,
         window_flat_top},
        {"windowed, coherent",
         48000.0f,
         {plain},
         true,
         false,
         1.0f,
         32,
         0,
         0.0f,
         0,
         false,
         window_blackman_harris},
    };
    for (const row& r : rows) {
        stim_request req = {};
        req.tones = static_cast<int>(r.tones.size());
        for (std::size_t i = 0; i < r.tones.size(); ++i)
            req.tone[i] = r.tones[i];
        req.coherent = r.coherent;
        req.complex = r.complex;
        req.noise_given = r.noise <= 0.0f;
        req.noise_dbfs = r.noise;
        req.seed = 99;
        req.impulse_given = true;
        req.impulse = r.n0 + 77;
        req.dc_given = r.dc != 0.0f;
        req.dc = r.dc;
        req.window = r.window;
        const std::uint32_t count = r.coherent || r.window != window_none ? 8192 : 2147483647u;
        static stim_signal sig;
        ASSERT_TRUE(stim_prepare(req, r.fs, r.guard, r.width, count, &sig)) << r.what;
        const int n = 9000 < count - r.n0 ? 9000 : static_cast<int>(count - r.n0);
        std::vector<std::int32_t> re(static_cast<std::size_t>(n));
        std::vector<std::int32_t> im(static_cast<std::size_t>(n));
        std::uint64_t clamped = 0;
        std::uint64_t again = 0;
        for (int k0 = 0; k0 < n; k0 += 4096) {
            const int len = n - k0 < 4096 ? n - k0 : 4096;
            stim_block(sig,
                       r.width,
                       r.n0 + static_cast<std::uint32_t>(k0),
                       len,
                       re.data() + k0,
                       im.data() + k0,
                       &clamped,
                       &again);
        }
        std::uint64_t want_clamped = 0;
        int differ = 0;
        for (int k = 0; k < n; ++k) {
            dd a = {};
            dd b = {};
            stim_sample(sig, r.n0 + static_cast<std::uint32_t>(k), &a, &b);
            differ += static_cast<int>(stim_word(a, r.width, &want_clamped) !=
                                       re[static_cast<std::size_t>(k)]);
            if (r.complex)
                differ += static_cast<int>(stim_word(b, r.width, &want_clamped) !=
                                           im[static_cast<std::size_t>(k)]);
        }
        EXPECT_EQ(differ, 0) << r.what;
        EXPECT_EQ(clamped, want_clamped) << r.what;
        if (r.halves)
            EXPECT_GT(again, 0u) << r.what;
        else
            EXPECT_LT(again, 10u) << r.what;
    }
}

// The magnitudes of the spectrum of one signal, and its bins M1 and M2.
struct spectrum {
    std::vector<double> mag;
    std::int64_t m1;
    std::int64_t m2;
};

spectrum two_tones(bool coherent)
{
    stim_request req = {};
    req.tones = 2;
    req.tone[0] = {1000.0f, true, -3.5f, false, 0.0f};
    req.tone[1] = {7000.0f, true, -60.0f, true, 30.0f};
    req.coherent = coherent;
    const std::uint32_t n = 4096;
    static stim_signal sig;
    EXPECT_TRUE(stim_prepare(req, 48000.0f, 0, 16, n, &sig));
    std::vector<std::int32_t> re(n);
    std::uint64_t clamped = 0;
    stim_block(sig, 16, 0, static_cast<int>(n), re.data(), nullptr, &clamped);
    EXPECT_EQ(clamped, 0u);
    std::vector<std::complex<double>> x(re.begin(), re.end());
    fft_double(x.data(), n, false);
    spectrum s = {{}, sig.wave[0].m, sig.wave[1].m};
    for (const auto& v : x)
        s.mag.push_back(std::abs(v));
    return s;
}

TEST(StimTest, CoherentTwoTonesHaveTheirEnergyInTheirTwoBinsAlone)
{
    const spectrum s = two_tones(true);
    const auto n = static_cast<std::int64_t>(s.mag.size());
    ASSERT_EQ(s.m1, 85);   // 1000 Hz: 85.33 cycles
    ASSERT_EQ(s.m2, 597);  // 7000 Hz: 597.33 cycles
    // The quantisation floor: rounding errors of variance 1/12 a word give
    // bins of mean square n / 12; a bin 5 times its rms above it has a
    // chance of e^-25 (the bins' squares are exponential).
    const double floor = 5.0 * std::sqrt(static_cast<double>(n) / 12.0);
    // Each tone's bin holds A n / 2 (A = 32768 x 10^(dB/20)).
    const double a1 = 32768.0 * std::pow(10.0, -3.5 / 20.0) * static_cast<double>(n) / 2.0;
    const double a2 = 32768.0 * std::pow(10.0, -60.0 / 20.0) * static_cast<double>(n) / 2.0;
    double worst = 0.0;
    for (std::int64_t k = 0; k < n; ++k) {
        const double v = s.mag[static_cast<std::size_t>(k)];
        if (k == s.m1 || k == n - s.m1)
            EXPECT_NEAR(v, a1, 2.0 * floor) << k;
        else if (k == s.m2 || k == n - s.m2)
            EXPECT_NEAR(v, a2, 2.0 * floor) << k;
        else
            worst = std::fmax(worst, v);
    }
    EXPECT_LT(worst, floor);
    // The same tones where they were asked for leak far above that floor.
    const spectrum leaky = two_tones(false);
    double leak = 0.0;
    for (std::int64_t k = 100; k < 500; ++k)
        leak = std::fmax(leak, leaky.mag[static_cast<std::size_t>(k)]);
    EXPECT_GT(leak, 100.0 * floor);
}

}  // namespace
