/*
 * Checks the twiddle arithmetic by direct calls, one stage at a time: packing a quantised value
 * into a word, rounding a value to an integer, and then both together on entries of whole tables.
 * Expected values are written out as literals, so a change of a single unit in the last place
 * fails.
 */
#include "twiddle.h"

#include <gtest/gtest.h>

#include <string>

#include "words/format.h"

namespace {

// The braces are evaluated from left to right and before the string is built, so fmt_lines has
// filled buf by then. Its result marks the end of the text, and buf needs no terminating null.
std::string text(std::int32_t q, int width, int word)
{
    const data_format f = {fmt_hex, word, true};
    const std::int32_t w = tw_word(q, width, word);
    char buf[64];
    return {buf, fmt_lines(f, &w, 1, 0, 1, buf)};
}

TEST(TwiddleTest, QuantisedValuesPackIntoTheUpperBitsOfTheWord)
{
    struct row {
        std::int32_t q;
        int width;
        int word;
        const char* line;
    };
    // In the row -131071, 18, 24 the low 18 bits are 20001 hex; shifted left by 24 - 18 = 6 they
    // give 800040.
    const row rows[] = {
        {32767, 16, 24, "7FFF00\r\n"},
        {23170, 16, 24, "5A8200\r\n"},
        {1, 16, 24, "000100\r\n"},
        {0, 16, 24, "000000\r\n"},
        {-1, 16, 24, "FFFF00\r\n"},
        {-23170, 16, 24, "A57E00\r\n"},
        {-32767, 16, 24, "800100\r\n"},
        {0x0123, 16, 24, "012300\r\n"},
        {32767, 16, 16, "7FFF\r\n"},
        {-32767, 16, 32, "80010000\r\n"},
        {131071, 18, 18, "1FFFF\r\n"},
        {-131071, 18, 24, "800040\r\n"},
        {-1, 2, 2, "3\r\n"},
        {1, 2, 32, "40000000\r\n"},
    };
    for (const row& r : rows)
        EXPECT_EQ(text(r.q, r.width, r.word), r.line) << r.q << " " << r.width << " " << r.word;
    // A word is a two's complement value of its width: 7FFF00 is 8388352,
    // FFFF00 is -256.
    EXPECT_EQ(tw_word(32767, 16, 24), 8388352);
    EXPECT_EQ(tw_word(-1, 16, 24), -256);
    EXPECT_EQ(tw_word(-32767, 16, 32), -2147418112);
}

TEST(TwiddleTest, RoundsHalvesAwayFromZero)
{
    struct row {
        double value;
        int q;
    };
    // Apart from 1e-300 the values are short binary fractions whose products with 32767 are exact
    // in a double, so 0.5 really lands on the half 16383.5 and tests the tie.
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
        std::int32_t re;
        std::int32_t im;
    };
    // For 5 points entry 1 is at 72 degrees: the cosine gives 10125.6, so 10126 or 278E, and the
    // negated sine gives -31163, which is 8645 in 16 bits.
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
    // tw_word returns a negative number when the top bit of the word is set, while the table holds
    // plain 24-bit patterns; the mask brings -256, for example, to FFFF00.
    const auto pattern = [](std::int32_t q) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(tw_word(q, 16, 24)) &
                                         0xFFFFFFu);
    };
    for (const row& r : rows) {
        // No row expects the word of 1, so an output that tw_entry failed to write would be
        // noticed, even where the answer is 0.
        std::int32_t qc = 1;
        std::int32_t qs = 1;
        tw_entry(r.k, ang_step(r.npts), &qc, &qs);
        EXPECT_EQ(pattern(qc), r.re) << r.npts << " points, entry " << r.k;
        EXPECT_EQ(pattern(qs), r.im) << r.npts << " points, entry " << r.k;
    }
    // Entry 0 is cos 0 and -sin 0, 7FFF00 and 000000.
    std::int32_t qc = 1;
    std::int32_t qs = 1;
    tw_entry(0, ang_step(8), &qc, &qs);
    EXPECT_EQ(qc, 32767);
    EXPECT_EQ(qs, 0);
}

}  // namespace
