/*
 * Pins the text of the parameter lines, byte for byte: first the rounding and padding of
 * param_real, then whole lines with both line ends. Both tests build a string from the buffer and
 * the returned length, as the functions write no NUL.
 */
#include "param.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string real(float v, int width)
{
    char buf[64];
    return std::string(buf, static_cast<std::size_t>(param_real(buf, v, width)));
}

TEST(ParamTest, RealsRoundToNearestEvenInTheirField)
{
    struct row {
        float v;
        int width;
        const char* text;
    };
    // Ties go to the even neighbour: 2.5 to 2, 1025.5 to 1026. -0.4 rounds to zero but keeps its
    // minus sign, and text longer than its width is neither cut nor padded.
    const row rows[] = {
        {8000.0f, 6, "  8000"},
        {1024.6f, 4, "1025"},
        {1024.5f, 4, "1024"},  // ties to even, on every C library
        {1025.5f, 4, "1026"},
        {2.5f, 6, "     2"},
        {0.5f, 4, "   0"},
        {-0.4f, 6, "    -0"},
        {-1234567.0f, 6, "-1234567"},
        {44100.0f, 4, "44100"},
        {1e-30f, 4, "   0"},
        {3.4028235e38f, 6, "340282346638528859811704183484516925440"},
    };
    for (const row& r : rows)
        EXPECT_EQ(real(r.v, r.width), r.text) << r.v;
}

TEST(ParamTest, LinesEndWithCrLfOrLf)
{
    char buf[max_param_line];
    // The log call is the argument, so it has filled buf before the body reads it; one buffer thus
    // serves line after line.
    auto text = [&](int n) { return std::string(buf, static_cast<std::size_t>(n)); };
    EXPECT_EQ(text(log_fsmp(buf, 8000.0f, true)), "Sampling Frequency =   8000 Hertz\r\n");
    EXPECT_EQ(text(log_wave(buf, 1, 1000.0f, true)), "Frequency of Wave 1 =   1000 Hertz\r\n");
    EXPECT_EQ(text(log_wave(buf, 10, 123456.7f, true)), "Frequency of Wave 10 = 123457 Hertz\r\n");
    EXPECT_EQ(text(log_nsmp(buf, 8.0f, true)), "Number of samples =    8\r\n");
    EXPECT_EQ(text(log_count(buf, 8, true)), "Number of samples =    8\r\n");
    // Six digits outgrow the field of four, and the line grows with them.
    EXPECT_EQ(text(log_count(buf, 123456, true)), "Number of samples = 123456\r\n");
    EXPECT_EQ(text(log_guard(buf, 0, true)), "Guard bits = 0\r\n");
    EXPECT_EQ(text(log_guard(buf, -2, true)), "Guard bits = -2\r\n");
    EXPECT_EQ(text(log_guard(buf, -32768, true)), "Guard bits = -32768\r\n");
    EXPECT_EQ(text(log_wave(buf, 10, -3.4028235e38f, true)),
              "Frequency of Wave 10 = -340282346638528859811704183484516925440 Hertz\r\n");
    EXPECT_EQ(text(log_fsmp(buf, 8000.0f, false)), "Sampling Frequency =   8000 Hertz\n");
    EXPECT_EQ(text(log_count(buf, 8, false)), "Number of samples =    8\n");
    EXPECT_EQ(text(log_guard(buf, 1, false)), "Guard bits = 1\n");
}

}  // namespace
