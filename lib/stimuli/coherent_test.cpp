// The choice of coherent bins: nearest, the smaller of two equally near,
// coprime with N, each tone its own, and none left refused.
#include "stimuli/coherent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct row {
    std::vector<float> f;
    float fs;
    std::uint32_t n;
    bool complex;
    std::vector<std::int64_t> m;  // empty: refused
};

TEST(CoherentTest, EachToneTakesTheNearestFreeCoprimeBin)
{
    const row rows[] = {
        // 1000 Hz at 48 kHz over 4096: x = 85.33, 85 is odd.
        {{1000}, 48000, 4096, false, {85}},
        // x = 86 exactly, even: 85 and 87 are equally near, the smaller wins.
        {{86 * 48000.0f / 4096}, 48000, 4096, false, {85}},
        // x = 86.5: 86 (even) is out, then 87 (0.5 away) before 85 (1.5).
        {{86.5f * 48000.0f / 4096}, 48000, 4096, false, {87}},
        // Taken: the second 1000 Hz goes to the nearest free one, 83 or 87
        // (2 from 85.33, 1.67 from it): 87.
        {{1000, 1000, 1000}, 48000, 4096, false, {85, 87, 83}},
        // N = 1000 = 2^3 5^3: M = 100 shares 2 and 5; 99 and 101 are free,
        // 101 nearer to x = 100.4.
        {{100.4f}, 1000, 1000, false, {101}},
        // 0 Hz and Nyquist and beyond go to the ends: 1 and N/2 - 1 (odd).
        {{0, 24000, 1e30f}, 48000, 4096, false, {1, 2047, 2045}},
        // A real signal: -1000 Hz is the same bin as 1000 Hz.
        {{1000, -1000}, 48000, 4096, false, {85, -87}},
        // A complex one: -85 is a bin of its own.
        {{1000, -1000}, 48000, 4096, true, {85, -85}},
        // N = 7: M is 1, 2 or 3; a fourth tone has none.
        {{1, 1, 1}, 7, 7, false, {1, 2, 3}},
        {{1, 1, 1, 1}, 7, 7, false, {}},
        // N = 2 and N = 0: no M at all.
        {{1}, 8, 2, false, {}},
        {{1}, 8, 0, false, {}},
        // Tiny and huge ratios of f to fs.
        {{1e-40f}, 3e38f, 1000, false, {1}},
        {{3e38f}, 1e-30f, 1000, false, {499}},
    };
    for (const row& r : rows) {
        std::vector<std::int64_t> m(r.f.size());
        int bad = -1;
        const bool ok = coherent_bins(
            r.f.data(), static_cast<int>(r.f.size()), r.fs, r.n, r.complex, m.data(), &bad);
        if (r.m.empty()) {
            EXPECT_FALSE(ok) << r.f[0] << " Hz, N = " << r.n;
            EXPECT_EQ(bad, static_cast<int>(r.f.size()) - 1);
        } else {
            EXPECT_TRUE(ok) << r.f[0] << " Hz, N = " << r.n;
            EXPECT_EQ(m, r.m) << r.f[0] << " Hz, N = " << r.n;
        }
    }
}

TEST(CoherentTest, FrequenciesUsedAreTheRoundedQuotient)
{
    EXPECT_EQ(coherent_freq(85, 48000, 4096), 996.09375);
    EXPECT_EQ(coherent_freq(-85, 48000, 4096), -996.09375);
    EXPECT_EQ(coherent_freq(1, 48000, 3), 16000.0);
    // 101 x 1000 / 1001 rounded once, not twice.
    EXPECT_EQ(coherent_freq(101, 1000, 1001), 101000.0 / 1001.0);
}

}  // namespace
