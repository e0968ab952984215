/*
 * Compares the line writer's output in both encodings with literal text, at the two extremes, at
 * zero and at values of either sign, and expects an empty line for encodings that it does not
 * know.
 */
#include "line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string line(int16_t bin, int16_t fval)
{
    char buf[max_line];
    // The returned length bounds the string, since buf gets no terminating null; at length 0
    // nothing of buf is read.
    return std::string(buf, static_cast<std::size_t>(smp_line(buf, bin, fval)));
}

TEST(LineTest, BothEncodingsGiveTheSameBitPattern)
{
    struct row {
        int16_t fval;
        const char* hex;
        const char* bin;
    };
    const row rows[] = {
        {32767, "7FFF\r\n", "0111111111111111\r\n"},
        {23170, "5A82\r\n", "0101101010000010\r\n"},
        {0, "0000\r\n", "0000000000000000\r\n"},
        {1, "0001\r\n", "0000000000000001\r\n"},
        {-1, "FFFF\r\n", "1111111111111111\r\n"},
        {-23170, "A57E\r\n", "1010010101111110\r\n"},
        {-32768, "8000\r\n", "1000000000000000\r\n"},
        {0x0ABC, "0ABC\r\n", "0000101010111100\r\n"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(line(enc_hex, r.fval), r.hex) << r.fval;
        EXPECT_EQ(line(enc_binary, r.fval), r.bin) << r.fval;
    }
}

TEST(LineTest, OtherEncodingsWriteNothing)
{
    for (int16_t bin : {int16_t{2}, int16_t{-1}, int16_t{32767}, int16_t{-32768}})
        EXPECT_EQ(line(bin, 0x1234), "") << bin;
}

}  // namespace
