// The report's lines and its JSON object for one comparison, the numbers
// as printed, and file names escaped as JSON strings.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "compare/compare.h"
#include "compare/summary.h"

namespace {

TEST(Summary, FixedDigitsAndInfinity)
{
    EXPECT_EQ(fixed(1.0 / 3, 3), "0.333");
    EXPECT_EQ(fixed(0.125, 2), "0.12");  // the double's own tie, to even
    // Another exact tie, between 0.37 and 0.38; here the even digit lies upward.
    EXPECT_EQ(fixed(0.375, 2), "0.38");
    // Rounds to zero, so the sign goes; the next case rounds to a nonzero value and keeps it.
    EXPECT_EQ(fixed(-0.0004, 3), "0.000");
    EXPECT_EQ(fixed(-12.5, 2), "-12.50");
    // 1e20 is exact in a double, and fixed notation writes its 21 digits without an exponent.
    EXPECT_EQ(fixed(1e20, 2), "100000000000000000000.00");
    EXPECT_EQ(fixed(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(fixed(-std::numeric_limits<double>::infinity(), 2), "-inf");
}

cmp_result result()
{
    cmp_result r;
    // Two of the six words differ, by 1 at bin 0 real and by 3 at bin 1 imag. The squared errors
    // sum to 10, so the rms is sqrt(10 / 6) = 1.291. The squares of the expected words sum to
    // 90210, and 90210 / 10 is 39.55 dB.
    compare_words({{300, -12, 7}, {0, 4, 1}}, {{301, -12, 7}, {0, 1, 1}}, &r);
    return r;
}

TEST(Summary, TextLinesLedByTheirLabels)
{
    // In order: not ideal, the files, the hints, the verdict and an empty spectral result. stream
    // keeps its null default, so the report is that of a single comparison. The file names appear
    // in the JSON and not in this text.
    const summary_about about = {false, {"er", "ei", "ar", "ai"}, {"a hint", "another"}, false, {}};
    std::string out;
    summary_text(result(), about, &out);
    EXPECT_EQ(out,
              "points     3\n"
              "differ     2 of 6 words (33.33 %)\n"
              "max error  3.000 LSB at bin 1 imag: expected 4, actual 1\n"
              "rms error  1.291 LSB\n"
              "SNR        39.55 dB\n"
              "ENOB       6.28 bits\n"
              "first      bin 0 real: expected 300, actual 301 (1.000 LSB)\n"
              "           bin 1 imag: expected 4, actual 1 (3.000 LSB)\n"
              "hint       a hint\n"
              "hint       another\n"
              "verdict    fail\n");
}

TEST(Summary, JsonObjectWithEscapedNames)
{
    // The names cover a quote, a backslash, a tab, a control byte and a byte that is not UTF-8.
    // The last comes out as EF BF BD, the UTF-8 form of U+FFFD. The verdict is set to pass
    // although two words differ, which shows that it is copied and not derived.
    const summary_about about = {
        false, {"a \"b\".dat", "back\\slash", "tab\there", "\x01\xff"}, {}, true, {}};
    std::string out;
    summary_json(result(), about, &out);
    EXPECT_EQ(out,
              "{\"files\": [\"a \\\"b\\\".dat\", \"back\\\\slash\", \"tab\\there\", "
              "\"\\u0001\xEF\xBF\xBD\"], \"ideal\": false, \"points\": 3, \"words\": 6, "
              "\"differ\": 2, \"share\": 33.33, "
              "\"max_error\": {\"lsb\": 3.000, \"bin\": 1, \"part\": \"imag\", \"expected\": 4, "
              "\"actual\": 1}, \"rms_error\": 1.291, \"snr_db\": 39.55, \"enob\": 6.28, "
              "\"first\": [{\"lsb\": 1.000, \"bin\": 0, \"part\": \"real\", \"expected\": 300, "
              "\"actual\": 301}, {\"lsb\": 3.000, \"bin\": 1, \"part\": \"imag\", \"expected\": "
              "4, \"actual\": 1}], \"hints\": [], \"spectral\": null, \"verdict\": \"pass\"}\n");
}

TEST(Summary, AgainstTheIdealNoCountAndTheLargest)
{
    cmp_result r;
    // The errors are 0.5, 0.25, 0 and 0, so the rms is sqrt(0.3125 / 4) = 0.280. The signal is
    // 0.25 + 5.0625 + 1 = 6.3125, and 6.3125 / 0.3125 is 13.05 dB.
    compare_ideal({0.5, 2.25}, {0.0, -1.0}, {{1, 2}, {0, -1}}, &r);
    const summary_about about = {true, {"in", "ar", "ai"}, {}, false, {}};
    std::string out;
    summary_text(r, about, &out);
    // The list runs by falling error and includes the exact words, unlike the list of differing
    // words.
    EXPECT_EQ(out,
              "points     2\n"
              "max error  0.500 LSB at bin 0 real: expected 0.500, actual 1\n"
              "rms error  0.280 LSB\n"
              "SNR        13.05 dB\n"
              "ENOB       1.88 bits\n"
              "largest    bin 0 real: expected 0.500, actual 1 (0.500 LSB)\n"
              "           bin 1 real: expected 2.250, actual 2 (0.250 LSB)\n"
              "           bin 0 imag: expected 0.000, actual 0 (0.000 LSB)\n"
              "           bin 1 imag: expected -1.000, actual -1 (0.000 LSB)\n"
              "verdict    fail\n");
    // The report functions append, so out is emptied before it is used again.
    out.clear();
    summary_json(r, about, &out);
    // Neither the key nor a word containing it may appear against the ideal.
    EXPECT_EQ(out.find("differ"), std::string::npos);
    EXPECT_NE(out.find("\"expected\": 0.500"), std::string::npos);
    // The largest errors under their own key, and as "first" too.
    const std::string listed = "[{\"lsb\": 0.500, \"bin\": 0, \"part\": \"real\", \"expected\": "
                               "0.500, \"actual\": 1}, {\"lsb\": 0.250, \"bin\": 1, ";
    EXPECT_NE(out.find("\"first\": " + listed), std::string::npos);
    EXPECT_NE(out.find("\"largest\": " + listed), std::string::npos);
    // Pins the order of the keys as well: first, largest, hints.
    EXPECT_LT(out.find("\"first\""), out.find("\"largest\""));
    EXPECT_LT(out.find("\"largest\""), out.find("\"hints\""));
    // Bit-exact: SNR and ENOB are null.
    compare_words({{1}, {1}}, {{1}, {1}}, &r);
    // r has been filled anew with equal words: no error, so an infinite SNR. about still says
    // ideal, which does not affect the two figures checked.
    out.clear();
    summary_json(r, about, &out);
    EXPECT_NE(out.find("\"snr_db\": null, \"enob\": null"), std::string::npos);
}

}  // namespace
