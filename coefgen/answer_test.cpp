/*
 * Checks parse_int at the edges of the 16-bit range and on malformed text, and read_token on a
 * temporary file whose tokens lead to every result but a read error.
 */
#include "answer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(AnswerTest, IntegersAreDecimalDigitsWithin16Bits)
{
    struct row {
        const char* text;
        int16_t value;
    };
    const row good[] = {
        {"0", 0},
        {"8", 8},
        {"+1024", 1024},
        {"-5", -5},
        {"32767", 32767},
        {"-32768", -32768},
        {"007", 7},
    };
    for (const row& r : good) {
        int16_t v = 99;
        ASSERT_TRUE(parse_int(r.text, std::strlen(r.text), &v)) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
    }
    const char* bad[] = {
        "", "abc", "8.5", "1e3", "0x10", "70000", "32768", "-32769", "+", "-", "8pts", "--8"};
    for (const char* s : bad) {
        // 99 has to survive the call, since parse_int stores a value only on success.
        int16_t v = 99;
        EXPECT_FALSE(parse_int(s, std::strlen(s), &v)) << s;
        EXPECT_EQ(v, 99) << s;
    }
}

TEST(AnswerTest, TokensAreSplitByAnyWhiteSpace)
{
    std::FILE* f = std::tmpfile();
    // The run of nines is one character over the limit, and the x after it shows that the next
    // read begins at a fresh token.
    const std::string text = " 1024\r\n\t2 " + std::string(max_token + 1, '9') + " x";
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    char buf[max_token + 1];
    std::size_t n = 0;
    ASSERT_EQ(read_token(f, buf, &n), tok_ok);
    EXPECT_STREQ(buf, "1024");
    ASSERT_EQ(read_token(f, buf, &n), tok_ok);
    EXPECT_STREQ(buf, "2");
    EXPECT_EQ(read_token(f, buf, &n), tok_long);
    ASSERT_EQ(read_token(f, buf, &n), tok_ok);
    EXPECT_STREQ(buf, "x");
    EXPECT_EQ(read_token(f, buf, &n), tok_end);
    std::fclose(f);
}

}  // namespace
