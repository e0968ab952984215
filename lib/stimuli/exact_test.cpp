// The exact signal against a reference that does not share its method: the
// phase as fmod(n f, fs) / fs in long double (n f is exact there), and the
// C library's long double cosine, with pi to 64 bits.  Wherever the
// reference value lies further from a rounding boundary than the signal's
// error bound, 4e-15 of full scale, and the reference's own, the words must
// agree.
#include "stimuli/exact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const long double pi = 3.14159265358979323846264338327950288L;

struct signal {
    float fs;
    std::vector<float> f;
    int16_t guard;
    std::uint32_t n0;
    std::uint32_t n1;
    int width = 16;
};

// The reference word of sample n, and whether it is decisive.
bool reference(const signal& s, std::uint32_t n, std::int32_t* word)
{
    long double sum = 0.0L;
    for (const float f : s.f) {
        const long double x = std::fmod(static_cast<long double>(n) * std::fabs(f), s.fs) / s.fs;
        sum += std::cos(2.0L * pi * x);
    }
    const int g = s.guard > 0 ? s.guard : 0;
    const long double top = std::ldexp(1.0L, s.width - 1);
    const long double v = std::ldexp(sum * top, -g) / static_cast<long double>(s.f.size());
    const long double r = std::fabs(v);
    long double q = std::floor(r + 0.5L);
    if (v < 0)
        q = -q;
    q = std::fmin(std::fmax(q, -top), top - 1.0L);
    *word = static_cast<std::int32_t>(q);
    const long double band = 4e-15L * top + 1e-9L;
    return std::fabs(r - std::trunc(r) - 0.5L) > band;
}

TEST(ExactSignalTest, EveryWordIsTheCorrectlyRoundedValue)
{
    const signal table[] = {
        {8000, {1000}, 0, 0, 65536},
        {8000, {1000}, 1, 0, 8},
        {44100, {440, 1250, 2600}, 1, 0, 1000000},
        {48000, {997, 1000.5f, 20000}, 0, 0, 200000},
        {8000, {100, 700, 1300, 1900, 2500, 3100, 3700, 3999, 17, 0}, 3, 0, 100000},
        {96000, {0.1f, 47999.9f}, 2, 0, 50000},
        {12345.678f, {1234.5678f, -333.25f}, 0, 0, 50000},
        {44100, {440, 15000}, 0, 2147483647u - 100000u, 2147483647u},
        {1e-30f, {3e38f}, 0, 2147000000u, 2147010000u},
        {3e38f, {1e-40f, 1e-30f}, 15, 2147000000u, 2147010000u},
        {8000, {1000}, 16, 0, 16},
        {8000, {1000}, -2, 0, 16},
        {44100, {440, 1250, 2600}, 1, 0, 200000, 18},
        {48000, {997, 1000.5f, 20000}, 0, 0, 200000, 24},
        {44100, {440}, 0, 0, 300000, 32},
        {8000, {100, 700, 1300, 1900, 2500, 3100, 3700, 3999, 17, 0}, 0, 0, 100000, 32},
        {12345.678f, {1234.5678f, -333.25f}, 2, 2147483647u - 100000u, 2147483647u, 32},
        {8000, {1000}, 0, 0, 64, 4},
        {8000, {1000}, 4, 0, 64, 4},
    };
    std::uint64_t all = 0;
    std::uint64_t undecided = 0;
    for (const signal& s : table) {
        std::vector<float> f = s.f;
        std::uint32_t n = s.n0;
        exact_loop(s.fs,
                   static_cast<int16_t>(f.size()),
                   f.data(),
                   s.guard,
                   s.width,
                   s.n0,
                   s.n1,
                   [&](std::int32_t w) {
                       std::int32_t want = 0;
                       if (reference(s, n, &want)) {
                           EXPECT_EQ(w, want)
                               << s.fs << " Hz, " << s.width << " bits, sample " << n;
                       } else {
                           // At a boundary (16 guard bits give the exact
                           // halves of cos = +-1): one of its neighbours.
                           EXPECT_LE(std::abs(w - want), 1) << s.fs << " Hz, sample " << n;
                           ++undecided;
                       }
                       ++n;
                       return !HasFailure();
                   });
        EXPECT_EQ(n, s.n1) << s.fs;
        all += s.n1 - s.n0;
    }
    EXPECT_LE(undecided, all / 100000);
}

TEST(ExactSignalTest, PhasesStartAnywhereAsIfSteppedThere)
{
    // A phase computed at sample n equals the phase stepped from 0 to n.
    for (const float f : {440.0f, 1000.5f, 0.1f, 3e38f, 1e-40f}) {
        for (const float fs : {8000.0f, 44100.0f, 12345.678f, 1e-30f, 3e38f}) {
            exact_phase p = exact_phase_at(f, fs, 0);
            for (std::uint32_t n = 1; n < 5000; ++n) {
                p.r += p.step;
                if (p.r >= p.d)
                    p.r -= p.d;
                if (n % 997 == 0) {
                    ASSERT_EQ(exact_phase_at(f, fs, n).r, p.r) << f << " " << fs << " " << n;
                }
            }
        }
    }
}

TEST(ExactSignalTest, CosineOfATurnIsAccurateAndExactAtTheOctants)
{
    const double h = std::sqrt(0.5);
    const double want[] = {1, h, 0, -h, -1, -h, 0, h, 1};
    for (int i = 0; i <= 8; ++i) {
        if (i % 2 == 0)
            EXPECT_EQ(turn_cos(i / 8.0), want[i]) << i;
        else
            EXPECT_NEAR(turn_cos(i / 8.0), want[i], 2e-16) << i;
    }
    double worst = 0.0;
    for (int i = 0; i < 1000000; ++i) {
        const double x = i / 1000000.0;
        const long double ref = std::cos(2.0L * pi * static_cast<long double>(x));
        worst = std::fmax(worst, static_cast<double>(std::fabs(turn_cos(x) - ref)));
    }
    EXPECT_LT(worst, 1e-15);
}

TEST(ExactSignalTest, WordsRoundHalvesAwayFromZeroAndClamp)
{
    EXPECT_EQ(exact_word(1.0, 1, 0, 16), 32767);
    EXPECT_EQ(exact_word(-1.0, 1, 0, 16), -32768);
    EXPECT_EQ(exact_word(10.0, 10, 0, 16), 32767);
    EXPECT_EQ(exact_word(1.0, 1, 1, 16), 16384);
    EXPECT_EQ(exact_word(1.0, 1, 16, 16), 1);    // 0.5
    EXPECT_EQ(exact_word(-1.0, 1, 16, 16), -1);  // -0.5
    EXPECT_EQ(exact_word(1.0, 1, 17, 16), 0);    // 0.25
    EXPECT_EQ(exact_word(1.0, 1, 30000, 16), 0);
    EXPECT_EQ(exact_word(0.5, 1, 15, 16), 1);  // 0.5
    EXPECT_EQ(exact_word(std::nextafter(0.5, 0.0), 1, 15, 16), 0);
    EXPECT_EQ(exact_word(1.0, 3, -4, 16), 10923);  // 10922.67
    // Other widths: full scale 2^(width - 1), clamped to the word.
    EXPECT_EQ(exact_word(1.0, 1, 0, 32), 2147483647);
    EXPECT_EQ(exact_word(-1.0, 1, 0, 32), -2147483647 - 1);
    EXPECT_EQ(exact_word(1.0, 1, 1, 32), 1073741824);
    EXPECT_EQ(exact_word(-1.0, 1, 0, 4), -8);
    EXPECT_EQ(exact_word(1.0, 1, 0, 4), 7);
    EXPECT_EQ(exact_word(0.3, 1, 0, 18), 39322);  // 39321.6
    EXPECT_EQ(exact_word(1.0, 1, 24, 24), 1);     // 0.5
}

}  // namespace
