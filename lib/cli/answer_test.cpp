/*
 * These tests pin down which texts the number parsers take and how the token reader cuts its
 * input. The parser tests run tables of accepted and refused texts through two small wrappers. The
 * reader tests put their text in a temporary file, so that read_token works on a real stream.
 * Outputs are preset to a value the parser would not give, which shows whether it wrote to them.
 */
#include "cli/answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

bool real(const char* s, float* v) { return parse_real(s, std::strlen(s), v); }

bool whole(const char* s, int16_t* v) { return parse_int(s, std::strlen(s), v); }

TEST(AnswerTest, RealsAreWholeDecimalNumbers)
{
    struct row {
        const char* text;
        float value;
    };
    const row good[] = {
        {"8000", 8000.0f},
        {"+8000", 8000.0f},
        {"-8000", -8000.0f},
        {"1024.6", 1024.6f},
        {"5.", 5.0f},
        {".5", 0.5f},
        {"1e3", 1000.0f},
        {"1E+3", 1000.0f},
        {"2.5e-1", 0.25f},
        {"0", 0.0f},
        {"-0", -0.0f},
        {"3.4028235e38", 3.4028235e38f},
        {"1e-50", 0.0f},
        {"-1e-99999", -0.0f},
        {"0.000000000000000000000000000000000000000000000000001", 0.0f},
        {"0e999999", 0.0f},
        {"1e-40", 1e-40f},
        {"16777217", 16777216.0f},
    };
    for (const row& r : good) {
        float v = -1.0f;
        ASSERT_TRUE(real(r.text, &v)) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
        // -0.0f compares equal to 0.0f, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(v), std::signbit(r.value)) << r.text;
    }
    const char* bad[] = {
        "",    "abc",  "8000Hz", "1e999", "3.5e38", "-1e39", "1e99999999999999999999",
        "inf", "-inf", "nan",    "0x10",  "1e",     "1e+",   ".",
        "+",   "-",    "--1",    "+-1",   "1.2.3",  "1,5",   "e5",
        " 1",
    };
    for (const char* s : bad) {
        float v = 7.0f;
        EXPECT_FALSE(real(s, &v)) << s;
        // A refused text must leave the caller's value as it was.
        EXPECT_EQ(v, 7.0f) << s;
    }
}

TEST(AnswerTest, IntegersAreDecimalDigitsWithin16Bits)
{
    struct row {
        const char* text;
        int16_t value;
    };
    const row good[] = {
        {"0", 0},
        {"1", 1},
        {"+1", 1},
        {"-2", -2},
        {"32767", 32767},
        {"-32768", -32768},
        {"0010", 10},
        {"007", 7},
        {"+1024", 1024},
        {"00000000000000000000000000000000000000000000000001", 1},
    };
    for (const row& r : good) {
        int16_t v = 99;
        ASSERT_TRUE(whole(r.text, &v)) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
    }
    const char* bad[] = {"",
                         "abc",
                         "2.5",
                         "1e3",
                         "0x10",
                         "70000",
                         "32768",
                         "-32769",
                         "+",
                         "-",
                         "1 ",
                         "99999999999999999999999",
                         "--1",
                         "8000Hz",
                         "8.5",
                         "8pts",
                         "--8"};
    for (const char* s : bad) {
        int16_t v = 99;
        EXPECT_FALSE(whole(s, &v)) << s;
        EXPECT_EQ(v, 99) << s;
    }
}

// A temporary stream holding text, set back to its start for reading; the caller closes it.
std::FILE* input(const std::string& text)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

TEST(AnswerTest, TokensAreSplitByAnyWhiteSpace)
{
    std::FILE* f = input("  8000 1\t1000\r\n\n 8\f0 \v1");
    char buf[max_token + 1];
    std::size_t n = 0;
    for (const char* want : {"8000", "1", "1000", "8", "0", "1"}) {
        ASSERT_EQ(read_token(f, buf, &n), tok_ok);
        EXPECT_STREQ(buf, want);
        EXPECT_EQ(n, std::strlen(want));
    }
    EXPECT_EQ(read_token(f, buf, &n), tok_end);
    // The end is reported again on a further call.
    EXPECT_EQ(read_token(f, buf, &n), tok_end);
    std::fclose(f);
}

TEST(AnswerTest, OverlongTokenIsRefusedWithoutReadingItsRest)
{
    // The first token is exactly max_token long and still fits; the second is 5 characters too
    // long, so 256 of its 261 characters come back with tok_long and the next call returns the
    // other five.
    std::FILE* f =
        input(std::string(max_token, '1') + " " + std::string(max_token + 5, '2') + " 3");
    char buf[max_token + 1];
    std::size_t n = 0;
    EXPECT_EQ(read_token(f, buf, &n), tok_ok);
    EXPECT_EQ(n, max_token);
    EXPECT_EQ(read_token(f, buf, &n), tok_long);
    EXPECT_EQ(std::string(buf), std::string(max_token, '2'));
    EXPECT_EQ(n, max_token);
    // The rest of the token is still unread.
    EXPECT_EQ(read_token(f, buf, &n), tok_ok);
    EXPECT_STREQ(buf, "22222");
    std::fclose(f);
}

}  // namespace
