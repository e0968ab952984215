// The stimuli's arithmetic: SplitMix64 against its published outputs, the rounding of the words,
// and a coherent two-tone signal whose spectrum has its energy in its two bins alone.
#include "stim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "dd.h"
#include "fft.h"
#include "noise.h"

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
