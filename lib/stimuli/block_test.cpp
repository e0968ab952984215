// The blocks, against the scalar loops that define the words: every
// kernel (the vectorised cosine and std::cos, AVX2 and generic), random
// dialogues and the worked examples, and the check that lets a vectorised
// cosine stand in for the C library's.
#include "stimuli/block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "stimuli/exact.h"

namespace {

// The inputs of one run, in the order smp_check and smp_loop take them. It stays an aggregate, so
// a table row may list fewer frequencies than max_waves and the rest become 0.
struct dialogue {
    float fsmp;
    int16_t waves;
    float fwv[max_waves];
    float nsmp;
    int16_t guard;
};

using words = std::vector<std::int32_t>;

words scalar_words(const dialogue& a)
{
    std::int32_t div_mod = 1;
    // Builds 2^guard by doubling: guard 3 gives 8, a guard of 0 or less leaves 1, and anything
    // above max_guard counts as max_guard.
    for (int i = 0; i < a.guard && i < max_guard; ++i)
        div_mod *= 2;
    words out;
    smp_loop(a.fsmp, a.waves, a.fwv, a.nsmp, div_mod, [&](int16_t w) {
        out.push_back(w);
        return true;
    });
    return out;
}

// The words of the blocks, jobs of block_len stepped as the program steps them.
words block_words(const smp_work& w, std::uint64_t count, std::uint64_t* fallbacks)
{
    words out(count);
    // The time is the one value carried from block to block, so it has to be advanced by exactly
    // the n samples just made; the exact mode would use n0 instead.
    float t = 0.0f;
    for (std::uint64_t n0 = 0; n0 < count; n0 += block_len) {
        // The last block takes what is left: a count of 5000 gives blocks of 4096 and 904. n0 is
        // below count here, so the unsigned difference cannot wrap.
        const int n = count - n0 < block_len ? static_cast<int>(count - n0) : block_len;
        smp_block(w, {t, n0, n}, out.data() + n0, fallbacks);
        t = smp_advance(t, w.t_smp, n);
    }
    return out;
}

// Copies of base with the cosine and the avx2 flag replaced, so whatever cosine base was made with
// does not matter. A processor without AVX2 gets the generic pair alone, as the other kernels
// would stop on an illegal instruction.
std::vector<smp_work> kernels(const smp_work& base)
{
    std::vector<smp_work> all;
    for (const vcos_kernel k : {vcos_pick(), vcos_libm()}) {
        for (const bool avx2 : {false, true}) {
            if (avx2 && !simd_avx2())
                continue;
            smp_work w = base;
            w.cos = k;
            w.avx2 = avx2;
            all.push_back(w);
        }
    }
    return all;
}

dialogue random_dialogue(std::mt19937& gen)
{
    const float rates[] = {8000, 11025, 44100, 48000, 96000, 192000, 1234.5f};
    dialogue a = {};
    a.fsmp = rates[gen() % 7];
    a.waves = static_cast<int16_t>(gen() % 11);
    // Negative frequencies are drawn too, with magnitudes up to the sample rate and so past half
    // of it.
    for (int i = 0; i < a.waves; ++i)
        a.fwv[i] = std::uniform_real_distribution<float>(-a.fsmp, a.fsmp)(gen);
    // From 0 to 19999 samples, about half the runs with an extra 0.5, so fractional counts and
    // runs of several blocks both occur.
    a.nsmp = static_cast<float>(gen() % 20000) + (gen() % 2 != 0 ? 0.5f : 0.0f);
    // Guards from -2 to 17. The remainder is cast to int before the subtraction, since the
    // unsigned difference would wrap below 0.
    a.guard = static_cast<int16_t>(static_cast<int>(gen() % 20) - 2);
    return a;
}

TEST(BlockTest, BlocksGiveTheWordsOfTheScalarLoop)
{
    // The fixed rows add edges the random ones may miss: exactly one full block of 4096, no waves
    // at all, three equal waves with a guard of 15, and 100000 samples of ten waves, which take 25
    // blocks.
    std::vector<dialogue> table = {
        {8000, 1, {1000}, 8, 0},
        {8000, 2, {1000, 2000}, 8, 1},
        {2000, 1, {1000}, 4, 0},
        {8000, 1, {1000}, 1024, 0},
        {44100, 10, {440, 1000, 1500, 2200, 3300, 4700, 6800, 8200, 10000, 15000}, 100000, 0},
        {48000, 3, {1000, 1000, 1000}, 4096, 15},
        {8000, 0, {}, 100, 0},
    };
    std::mt19937 gen(12);
    for (int i = 0; i < 60; ++i)
        table.push_back(random_dialogue(gen));
    for (const dialogue& a : table) {
        std::uint64_t count = 0;
        int wave = 0;
        ASSERT_EQ(smp_check(a.fsmp, a.waves, a.fwv, a.nsmp, &count, &wave), smp_ends);
        const words want = scalar_words(a);
        // The block words are stored in a vector of count elements, so the count has to agree with
        // the scalar loop before the two are compared.
        ASSERT_EQ(want.size(), count);
        const smp_work base =
            smp_work_of(false, a.fsmp, a.waves, a.fwv, a.guard, {}, count, vcos_libm());
        for (const smp_work& w : kernels(base)) {
            std::uint64_t fallbacks = 0;
            ASSERT_EQ(block_words(w, count, &fallbacks), want)
                << a.fsmp << " Hz, " << a.waves << " waves, " << a.nsmp << " samples, "
                << w.cos.name << (w.avx2 ? ", AVX2" : "");
        }
    }
}

TEST(BlockTest, ExactBlocksGiveTheWordsOfTheExactLoop)
{
    std::mt19937 gen(13);
    for (int r = 0; r < 40; ++r) {
        dialogue a = random_dialogue(gen);
        // With no waves exact_word would divide 0 by 0 and convert a NaN to an integer, so at
        // least one wave is forced.
        if (a.waves == 0)
            a.waves = 1;
        // Odd runs start deep in the signal, which tests the phase computed directly for n0. The
        // start stays below 2000000000, so n0 + n still fits in 32 bits.
        const std::uint32_t n0 = r % 2 == 0 ? 0 : static_cast<std::uint32_t>(gen() % 2000000000);
        const int n = 1 + static_cast<int>(gen() % block_len);
        // Widths run from 4 to 32, with 16 forced in every third run; at 32 the clamped words
        // reach both ends of int32_t.
        const int width = r % 3 == 0 ? 16 : 4 + static_cast<int>(gen() % 29);
        words want;
        exact_loop(a.fsmp,
                   a.waves,
                   a.fwv,
                   a.guard,
                   width,
                   n0,
                   n0 + static_cast<std::uint32_t>(n),
                   [&](std::int32_t w) {
                       want.push_back(w);
                       return true;
                   });
        for (const bool avx2 : {false, true}) {
            if (avx2 && !simd_avx2())
                continue;
            words got(static_cast<std::size_t>(n));
            exact_block(a.fsmp, a.waves, a.fwv, a.guard, width, n0, n, avx2, got.data());
            ASSERT_EQ(got, want) << a.fsmp << " Hz, from sample " << n0 << (avx2 ? ", AVX2" : "");
        }
    }
}

// A double's neighbour k ulps away.
double ulps_away(double v, std::int64_t k)
{
    // Adding to the bit pattern moves the magnitude: a positive k goes away from zero for either
    // sign, a negative k towards it. From 1.0, k = 1 gives 1 + 2^-52 and k = -1 gives 1 - 2^-53.
    // The value must not lie within k steps of zero, where the pattern would run into the sign
    // bit.
    std::int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    bits += k;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(BlockTest, AnAcceptedSumHoldsForEveryCosineWithinTheBound)
{
    // Random cosines and running sums, many of them placed close to a
    // halfway point between floats, where the check must refuse.
    std::mt19937_64 gen(14);
    std::uniform_real_distribution<double> cosine(-1.0, 1.0);
    std::uniform_real_distribution<float> partial(-10.0f, 10.0f);
    const std::uint64_t bound = 8;
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 300000; ++i) {
        const float csum = i % 7 == 0 ? 0.0f : partial(gen);
        double c = cosine(gen);
        if (i % 2 == 0) {
            // Just off a halfway point: c + csum near (f + f') / 2.
            const float f = static_cast<float>(c + static_cast<double>(csum));
            // The midpoint of two neighbouring floats needs one bit more than a float has, so the
            // double holds it exactly.
            const double half =
                (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
            // Offsets from -32 to 31 ulps put cosines on both sides of the midpoint, inside the
            // bound of 8 and beyond it.
            c = ulps_away(half - static_cast<double>(csum),
                          static_cast<std::int64_t>(gen() % 64) - 32);
        }
        const double s = c + static_cast<double>(csum);
        // A refusal makes no claim about the float, so there is nothing to compare.
        if (!sum_clear(c, s, bound)) {
            ++refused;
            continue;
        }
        ++accepted;
        // Both ends of the bound and some steps inside it; the unshifted cosine is checked after
        // the loop.
        for (const std::int64_t k : {-8, -5, -1, 1, 3, 8}) {
            const double other = ulps_away(c, k);
            ASSERT_EQ(static_cast<float>(s), static_cast<float>(x_add(other, csum)))
                << c << " + " << csum << ", " << k << " ulps";
        }
        ASSERT_EQ(static_cast<float>(s), static_cast<float>(x_add(c, csum)));
    }
    // Without these floors the test would pass with a check that refused everything, or with
    // inputs that never came near a midpoint.
    EXPECT_GT(accepted, 100000);
    EXPECT_GT(refused, 1000);
}

// How often the vectorised cosine is refused in a long run of ten waves.
TEST(BlockTest, FallbacksAreRare)
{
    const float fwv[max_waves] = {440, 1000, 1500, 2200, 3300, 4700, 6800, 8200, 10000, 15000};
    std::uint64_t count = 0;
    int wave = 0;
    ASSERT_EQ(smp_check(44100, 10, fwv, 2000000, &count, &wave), smp_ends);
    const smp_work w = smp_work_of(false, 44100, 10, fwv, 0, {}, count, vcos_pick());
    std::uint64_t fallbacks = 0;
    block_words(w, count, &fallbacks);
    std::printf("%s: %llu fallbacks in %llu sums\n",
                w.cos.name,
                static_cast<unsigned long long>(fallbacks),
                static_cast<unsigned long long>(count) * 10);
    // At most one sum in 10000 may fall back, so 2000000 samples of ten waves allow fewer than
    // 2000. A bound of 0 means the kernel is the C library's cosine itself, which leaves nothing
    // to refuse.
    if (w.cos.bound != 0)
        EXPECT_LT(fallbacks, count * 10 / 10000);
    else
        EXPECT_EQ(fallbacks, 0u);
}

}  // namespace
