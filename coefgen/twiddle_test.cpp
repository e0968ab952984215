#include "twiddle.h"

#include <gtest/gtest.h>

#include <string>

#include "word.h"

namespace {

std::string text(std::uint32_t w)
{
    char buf[word_line];
    word_text(buf, w);
    return {buf, word_line};
}

TEST(TwiddleTest, QuantisedValuesPackIntoTheUpperSixteenBits)
{
    struct row {
        int q;
        const char* line;
    };
    const row rows[] = {
        {32767, "7FFF00\r\n"},
        {23170, "5A8200\r\n"},
        {1, "000100\r\n"},
        {0, "000000\r\n"},
        {-1, "FFFF00\r\n"},
        {-23170, "A57E00\r\n"},
        {-32767, "800100\r\n"},
        {0x0123, "012300\r\n"},
    };
    for (const row& r : rows)
        EXPECT_EQ(text(tw_word(r.q)), r.line) << r.q;
}

TEST(TwiddleTest, RoundsHalvesAwayFromZero)
{
    struct row {
        double value;
        int q;
    };
    const row rows[] = {
        {1.0, 32767},
        {-1.0, -32767},
        {0.0, 0},
        {-0.0, 0},
        {0.5, 16384},
        {-0.5, -16384},  // 16383.5 exactly
        {0.25, 8192},
        {-0.25, -8192},  // 8191.75
        {0.75, 24575},
        {-0.75, -24575},  // 24575.25
        {0x1p-15, 1},
        {-0x1p-15, -1},  // 0.99997
        {0x1p-16, 0},
        {-0x1p-16, 0},  // 0.49998
        {1e-300, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(tw_quant(r.value), r.q) << r.value;
}

TEST(TwiddleTest, EntriesOfKnownTables)
{
    struct row {
        int16_t npts;
        int16_t k;
        std::uint32_t re;
        std::uint32_t im;
    };
    const row rows[] = {
        {8, 1, 0x5A8200, 0xA57E00},
        {8, 2, 0x000000, 0x800100},
        {8, 3, 0xA57E00, 0xA57E00},
        {4, 1, 0x000000, 0x800100},
        {16, 1, 0x764100, 0xCF0500},
        {5, 1, 0x278E00, 0x864500},
        {1024, 1, 0x7FFE00, 0xFF3700},
        {1024, 256, 0x000000, 0x800100},
        {1024, 511, 0x800200, 0xFF3700},
    };
    for (const row& r : rows) {
        std::uint32_t re = 1;
        std::uint32_t im = 1;
        tw_entry(r.k, ang_step(r.npts), &re, &im);
        EXPECT_EQ(re, r.re) << r.npts << " points, entry " << r.k;
        EXPECT_EQ(im, r.im) << r.npts << " points, entry " << r.k;
    }
    std::uint32_t re = 1;
    std::uint32_t im = 1;
    tw_entry(0, ang_step(8), &re, &im);
    EXPECT_EQ(re, tw_real0);
    EXPECT_EQ(im, tw_imag0);
}

}  // namespace
