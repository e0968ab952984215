// The formats: the bytes of every kind, words read back as written and as
// other tools write them, and lines that are not words refused with their
// file and line.
#include "words/format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/out.h"
#include "files/report.h"
#include "words/words_out.h"

namespace {

namespace fs = std::filesystem;
using words = std::vector<std::int32_t>;

// The whole file of these words (packed: pairs).
std::string file_of(const data_format& f, const words& w, const std::string& stem = "input")
{
    // The count is of file words, so a packed vector of 8 entries gives 4. The head, the tail and
    // the last-entry test of the line writers all work from this number.
    const std::size_t n = f.packed ? w.size() / 2 : w.size();
    const file_about about = {stem, n, "sampgen --rate=8000"};
    std::string text;
    fmt_head(f, about, &text);
    // The spare byte keeps the buffer from being empty when there are no words, so data() still
    // points at storage.
    std::vector<char> lines(n * fmt_line_max(f) + 1);
    // The call that fills the buffer is itself the length argument. Both arguments are evaluated
    // before append copies a byte, so their order does not matter.
    text.append(lines.data(), fmt_lines(f, w.data(), n, 0, n, lines.data()));
    fmt_tail(f, about, &text);
    return text;
}

// hex, bin and dec have neither head nor tail, so the expected text of a row is the complete file
// and a stray byte anywhere fails the comparison.
TEST(FormatTest, LinesOfEveryWidth)
{
    struct row {
        fmt_kind kind;
        int width;
        words w;
        const char* text;
    };
    // An odd count of hex digits takes its own path: 18 bits need 5, so put_hex writes the top
    // digit alone and then two pairs, and -131072, masked to 0x20000, comes out as 20000. Likewise
    // 18 binary digits are two single ones and then two groups of eight. In the last row 0x17 and
    // -9 (...F7) both keep just their low four bits, 7.
    const row rows[] = {
        // The line encodings of the sample words.
        {fmt_hex,
         16,
         {32767, 23170, 0, -1, -23170, -32768},
         "7FFF\r\n5A82\r\n0000\r\nFFFF\r\nA57E\r\n8000\r\n"},
        {fmt_bin,
         16,
         {32767, 23170, 0, -1, -23170, -32768},
         "0111111111111111\r\n0101101010000010\r\n0000000000000000\r\n1111111111111111\r\n"
         "1010010101111110\r\n1000000000000000\r\n"},
        {fmt_dec, 16, {32767, 0, -1, -32768}, "32767\r\n0\r\n-1\r\n-32768\r\n"},
        // Other widths: ceil(width / 4) hex digits, width binary ones.
        {fmt_hex, 2, {1, -1, -2}, "1\r\n3\r\n2\r\n"},
        {fmt_bin, 2, {1, -1, -2}, "01\r\n11\r\n10\r\n"},
        {fmt_dec, 2, {1, -1, -2}, "1\r\n-1\r\n-2\r\n"},
        {fmt_hex, 12, {2047, -2048, -1}, "7FF\r\n800\r\nFFF\r\n"},
        {fmt_bin, 12, {2047, -2048}, "011111111111\r\n100000000000\r\n"},
        {fmt_hex, 18, {131071, -131072, -1}, "1FFFF\r\n20000\r\n3FFFF\r\n"},
        {fmt_bin, 18, {-131072}, "100000000000000000\r\n"},
        {fmt_dec, 18, {131071, -131072}, "131071\r\n-131072\r\n"},
        {fmt_hex, 24, {8388352, -256}, "7FFF00\r\nFFFF00\r\n"},
        {fmt_dec, 24, {8388352, -256}, "8388352\r\n-256\r\n"},
        {fmt_hex, 32, {2147483647, -2147483647 - 1, -1}, "7FFFFFFF\r\n80000000\r\nFFFFFFFF\r\n"},
        {fmt_bin, 32, {-2147483647 - 1}, "10000000000000000000000000000000\r\n"},
        {fmt_dec, 32, {2147483647, -2147483647 - 1}, "2147483647\r\n-2147483648\r\n"},
        // A value wider than its word is taken modulo 2^width.
        {fmt_hex, 4, {0x17, -9}, "7\r\n7\r\n"},
    };
    for (const row& r : rows) {
        // The rows are written with CR LF; the one check after the loop covers the bare LF.
        EXPECT_EQ(file_of({r.kind, r.width, true}, r.w), r.text)
            << fmt_name(r.kind) << " " << r.width;
    }
    EXPECT_EQ(file_of({fmt_hex, 16, false}, {32767, -1}), "7FFF\nFFFF\n");
}

// A pair is joined as (re masked) << width | (im masked). Without the mask on the imaginary part,
// a negative one would spill its sign bits over the real half.
TEST(FormatTest, PackedPairsAreOneWordOfTwiceTheWidth)
{
    struct row {
        fmt_kind kind;
        int width;
        words w;  // re, im in turn
        const char* text;
    };
    // With 18 bits, {-1, 0} is 3FFFF shifted up by 18, the 36-bit FFFFC0000, so the halves need
    // not meet at a digit boundary. In dec the sign comes from the real part alone: {0, -1} of 16
    // bits is 0000FFFF, hence 65535, while {-1, -1} is -1.
    const row rows[] = {
        // The real part in the upper half, the imaginary in the lower.
        {fmt_hex, 16, {32767, -1, -32768, 1}, "7FFFFFFF\n80000001\n"},
        {fmt_bin, 4, {1, -2, -8, 7}, "00011110\n10000111\n"},
        {fmt_hex, 18, {-1, 0, 1, -1}, "FFFFC0000\n00007FFFF\n"},
        // dec: the signed value of the whole word.
        {fmt_dec, 16, {-1, -1, 0, -1, -32768, 0}, "-1\n65535\n-2147483648\n"},
        {fmt_dec,
         32,
         {-2147483647 - 1, 0, 2147483647, -1, 0, -1},
         "-9223372036854775808\n9223372036854775807\n4294967295\n"},
        {fmt_hex, 32, {-1, 0, 0x12345678, -2}, "FFFFFFFF00000000\n12345678FFFFFFFE\n"},
        {fmt_coe,
         12,
         {1, 2, -1, -1},
         "; input.coe: 2 words of 24 bits, written by sampgen (fftdata) " FFTDATA_VERSION "\n"
         "; sampgen --rate=8000\nmemory_initialization_radix=16;\n"
         "memory_initialization_vector=\n001002,\nFFFFFF;\n"},
        {fmt_mif,
         20,
         {1, -1},
         "-- input.mif: 1 words of 40 bits, written by sampgen (fftdata) " FFTDATA_VERSION "\n"
         "-- sampgen --rate=8000\nWIDTH=40;\nDEPTH=1;\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\n"
         "CONTENT BEGIN\n0 : 00001FFFFF;\nEND;\n"},
    };
    for (const row& r : rows) {
        const data_format f = {r.kind, r.width, false, true};
        const file_about about = {"input", r.w.size() / 2, "sampgen --rate=8000"};
        std::string text;
        fmt_head(f, about, &text);
        // The room is exactly count times the longest line, with no spare byte, which is the size
        // fmt_line_max promises to be enough.
        std::vector<char> lines(about.count * fmt_line_max(f));
        text.append(lines.data(),
                    fmt_lines(f, r.w.data(), about.count, 0, about.count, lines.data()));
        fmt_tail(f, about, &text);
        EXPECT_EQ(text, r.text) << fmt_name(r.kind) << " " << r.width;
    }
    // C: the narrowest intN_t of the pair, its least value written as C
    // takes it; VHDL: vectors of 2 x width bits.
    const data_format c = {fmt_c, 32, false, true};
    // The first pair is 8000000000000000, the least 64-bit value, which has to be written as a
    // subtraction. The second is FFFFFFFF80000000, or -2147483648: in a 64-bit word that is an
    // ordinary value, so it is written plainly. The special form of the 32-bit least value applies
    // just to words of up to 32 bits.
    const words least = {-2147483647 - 1, 0, -1, -2147483647 - 1};
    std::vector<char> lines(2 * fmt_line_max(c));
    EXPECT_EQ(std::string(lines.data(), fmt_lines(c, least.data(), 2, 0, 2, lines.data())),
              "    -9223372036854775807 - 1,\n    -2147483648\n");
    std::string head;
    fmt_head(c, {"input", 2, "sampgen"}, &head);
    EXPECT_NE(head.find("static const int64_t input[INPUT_LEN]"), std::string::npos) << head;
    // fmt_head appends to its text, so the earlier head must be cleared or the next search could
    // match in it.
    head.clear();
    // The type follows the packed width: two halves of 8 bits make a word of 16, so int16_t and
    // not int8_t.
    fmt_head({fmt_c, 8, false, true}, {"input", 2, "sampgen"}, &head);
    EXPECT_NE(head.find("static const int16_t input[INPUT_LEN]"), std::string::npos) << head;
    head.clear();
    fmt_head({fmt_vhdl, 24, false, true}, {"input", 2, "sampgen"}, &head);
    EXPECT_NE(head.find("array (0 to 1) of std_logic_vector(47 downto 0)"), std::string::npos)
        << head;
}

// These formats carry a head, and some a tail, and their last entry differs from the others: coe
// ends it with a semicolon, C and VHDL leave out the comma. Whole files are compared where
// possible, so that the joints between head, lines and tail are checked too.
TEST(FormatTest, FilesForMemoriesAndCompilers)
{
    const words w = {32767, -1, -32768};
    EXPECT_EQ(file_of({fmt_coe, 16, false}, w),
              "; input.coe: 3 words of 16 bits, written by sampgen (fftdata) " FFTDATA_VERSION "\n"
              "; sampgen --rate=8000\n"
              "memory_initialization_radix=16;\n"
              "memory_initialization_vector=\n"
              "7FFF,\nFFFF,\n8000;\n");
    // Addresses are decimal and count from the first entry, while data are hex of fixed length:
    // -32768 in 18 bits is 38000, five digits.
    EXPECT_EQ(file_of({fmt_mif, 18, false}, w),
              "-- input.mif: 3 words of 18 bits, written by sampgen (fftdata) " FFTDATA_VERSION "\n"
              "-- sampgen --rate=8000\n"
              "WIDTH=18;\nDEPTH=3;\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n"
              "0 : 07FFF;\n1 : 3FFFF;\n2 : 38000;\nEND;\n");
    // The stem serves twice, in upper case for the guard and the length macro and unchanged for
    // the array. Here the least 32-bit value does need its subtraction, since 2147483648 does not
    // fit an int32_t before it is negated.
    EXPECT_EQ(file_of({fmt_c, 32, false}, {2147483647, -2147483647 - 1}, "twid_real"),
              "/* twid_real.h: 2 words of 32 bits, written by sampgen (fftdata) " FFTDATA_VERSION
              "\n"
              " * sampgen --rate=8000\n"
              " */\n"
              "#ifndef TWID_REAL_H\n#define TWID_REAL_H\n\n#include <stdint.h>\n\n"
              "#define TWID_REAL_LEN 2\n\n"
              "static const int32_t twid_real[TWID_REAL_LEN] = {\n"
              "    2147483647,\n    -2147483647 - 1\n};\n\n#endif\n");
    // The words are wider than 8 bits and are cut to their low byte, then sign-extended: 7FFF
    // gives FF, or -1, and 8000 gives 00, or 0.
    EXPECT_NE(file_of({fmt_c, 8, true}, w)
                  .find("static const int8_t input[INPUT_LEN] = {\r\n"
                        "    -1,\r\n    -1,\r\n    0\r\n};\r\n"),
              std::string::npos);
    EXPECT_EQ(file_of({fmt_vhdl, 4, false}, {7, -8}),
              "-- input.vhd: 2 words of 4 bits, written by sampgen (fftdata) " FFTDATA_VERSION "\n"
              "-- sampgen --rate=8000\n"
              "library ieee;\nuse ieee.std_logic_1164.all;\n\n"
              "package input_pkg is\n"
              "  type input_t is array (0 to 1) of std_logic_vector(3 downto 0);\n"
              "  constant input : input_t := (\n"
              "    \"0111\",\n    \"1000\"\n  );\nend package input_pkg;\n");
    // One element alone is named by its index.
    EXPECT_NE(file_of({fmt_vhdl, 4, false}, {7}).find("(\n    0 => \"0111\"\n  );\n"),
              std::string::npos);
    // The answer is the same as whether the format can be read back: a dec file without words is
    // simply empty, whereas a coe file would still have its head and a list with no closing
    // semicolon.
    EXPECT_TRUE(fmt_holds_none(fmt_dec));
    EXPECT_FALSE(fmt_holds_none(fmt_coe));
    // File names of the command line cannot end the comment they stand in.
    const file_about odd = {"ref_real", 1, "fftref --input=a*/\nint x;/*\xC3\xA9.dat"};
    std::string head;
    fmt_head({fmt_c, 16, false}, odd, &head);
    EXPECT_NE(head.find(" * fftref --input=a*??int x;/*??.dat\n */\n"), std::string::npos) << head;
}

// Callers size their buffers by fmt_line_max and the line writers check no bounds, so a maximum
// that is too small would mean writes past the end. A change to the text of a line must be matched
// in the maximum of its format.
TEST(FormatTest, LinesFitTheirRoom)
{
    // A fixed seed gives the same words on every run, so a failure can be repeated.
    std::mt19937 gen(16);
    // The loop casts integers to fmt_kind, so it relies on the kinds being consecutive from
    // fmt_hex to fmt_vhdl. A kind added after fmt_vhdl would need this bound moved.
    for (int k = fmt_hex; k <= fmt_vhdl; ++k) {
        for (int width = min_word_bits; width <= max_word_bits; ++width) {
            // CR LF is the longer line end, so the tightest case is the one measured.
            const data_format f = {static_cast<fmt_kind>(k), width, true};
            // The two extremes give the longest decimal text: at 32 bits, -2147483648 takes 11
            // characters, and C's "-2147483647 - 1" takes 15.
            const words w = {-2147483647 - 1, 2147483647, -1, static_cast<std::int32_t>(gen())};
            std::vector<char> text(4 * fmt_line_max(f));
            // Addresses near the largest a file can have.
            EXPECT_LE(fmt_lines(f,
                                w.data(),
                                w.size(),
                                9999999999999999996ull,
                                9999999999999999999ull,
                                text.data()),
                      text.size());
        }
    }
}

// A file is formatted a block of lines at a time: packed, the pairs of
// every block after the first are still the ones at its place.
TEST(WordsOut, PackedPairsPastTheFirstBlockStayInOrder)
{
    const data_format f = {fmt_hex, 16, false, true};
    words w(std::size_t{2} * 9000);
    // The 18000 values are all different, as the pattern repeats only after 65536, so a pair taken
    // from the wrong place cannot go unnoticed.
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<std::int32_t>(i % 65536) - 32768;
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const fs::path path =
        fs::temp_directory_path() / ("fftdata-words-" + std::to_string(getpid()) + ".dat");
    out_file file;
    file.name = path.string();
    out_file* const files[] = {&file};
    ASSERT_TRUE(out_open(files, 1));
    ASSERT_TRUE(words_write(&file, f, {"refs", 9000, "fftref"}, w.data(), 9000));
    // The commit has to come before the file is opened by name for reading.
    ASSERT_TRUE(out_commit(files, 1));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path);
    // file_of formats the same pairs in a single call, which makes it the reference for the
    // blockwise writer. Its command line differs from the one above, but hex has no head to show
    // it.
    EXPECT_EQ(text, file_of(f, w, "refs"));
}

// Gives each test a file path of its own process and sets the program name that starts every
// expected message. Tests go through read(), or write to the path themselves when they need other
// limits or several reads of one file.
class FormatFile : public testing::Test {
protected:
    void SetUp() override
    {
        program = "format_test";
        path = fs::temp_directory_path() / ("fftdata-format-" + std::to_string(getpid()));
    }
    // Removing a file that does not exist is no error here, so a test may delete it first.
    void TearDown() override { fs::remove(path); }
    // Reads text back as a file (packed: pairs); stderr into *err.
    bool read(const std::string& text, fmt_kind kind, int width, words* w, std::string* err,
              bool packed = false)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read. Binary mode keeps the CR and LF bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        testing::internal::CaptureStderr();
        // The string behind c_str() is a temporary that lives until this full expression ends, so
        // the pointer stays valid throughout the call.
        const bool ok = fmt_read_words({path.string().c_str(), {kind, width, true, packed}}, w);
        *err = testing::internal::GetCapturedStderr();
        return ok;
    }
    fs::path path;
};

TEST_F(FormatFile, WordsReadBackAsTheyWereWritten)
{
    std::mt19937 gen(17);
    // These are the kinds with a nonzero radix, the ones fmt_readable accepts.
    for (const fmt_kind kind : {fmt_hex, fmt_bin, fmt_dec}) {
        for (int width = min_word_bits; width <= max_word_bits; ++width) {
            // The number must be even, since the same words are also written as 25 pairs.
            words w(50);
            // Words are cut to the width and sign-extended first, because that is the form in
            // which the reader returns them; a raw 32-bit value would not compare equal.
            for (std::int32_t& v : w)
                v = sign_extend(static_cast<std::uint32_t>(gen()), width);
            w[0] = sign_extend(std::uint32_t{1} << (width - 1), width);  // the least
            // The greatest value: for 16 bits, 0x8000 - 1 is 32767, next to the least, -32768,
            // above.
            w[1] = sign_extend((std::uint32_t{1} << (width - 1)) - 1, width);
            for (const bool crlf : {true, false}) {
                words got;
                std::string err;
                ASSERT_TRUE(read(file_of({kind, width, crlf}, w), kind, width, &got, &err)) << err;
                EXPECT_EQ(got, w) << fmt_name(kind) << " " << width;
                // Packed: the same words in pairs, one word of 2 x width
                // bits a line.
                ASSERT_TRUE(
                    read(file_of({kind, width, crlf, true}, w), kind, width, &got, &err, true))
                    << err;
                EXPECT_EQ(got, w) << fmt_name(kind) << " " << width << " packed";
            }
        }
    }
}

TEST_F(FormatFile, WordsAsSimulatorsAndScriptsWriteThem)
{
    words got;
    std::string err;
    // $writememh: lower case, comments, blank lines; no final line end.
    ASSERT_TRUE(read(
        "// memory dump\n7fff\n\n  a57e  // the fourth\r\n\t8000 \n5a82", fmt_hex, 16, &got, &err));
    EXPECT_EQ(got, (words{32767, -23170, -32768, 23170}));
    // A line may have fewer digits than the width needs, so 1 is simply the value 1, while 3FFFF
    // fills all 18 bits and is -1.
    ASSERT_TRUE(read("1\n3FFFF\n", fmt_hex, 18, &got, &err));
    EXPECT_EQ(got, (words{1, -1}));
    // dec takes a sign of either kind, and 101 is a hundred and one: the base comes from the
    // format, not from the look of the digits.
    ASSERT_TRUE(read("+5\n-131072\n101\n", fmt_dec, 18, &got, &err));
    EXPECT_EQ(got, (words{5, -131072, 101}));
    ASSERT_TRUE(read("", fmt_bin, 16, &got, &err));
    // An empty file is a success without words. got held three words before, so this also shows
    // that a read replaces the old contents.
    EXPECT_TRUE(got.empty());
}

TEST_F(FormatFile, ExtraDigitsThatCopyTheSignAreTheValue)
{
    struct row {
        const char* text;
        fmt_kind kind;
        int width;
        std::int32_t word;  // or, where refused, 0 with the message's line
        bool taken;
    };
    // Digits beyond those the width needs are accepted if all the bits above the word equal its
    // sign bit. For 20 bits, 0007FFFF has bit 19 clear and zeros above, so it is 524287; 000FFFFF
    // has bit 19 set but zeros above, so it is refused. FFFFF for 18 bits has no extra digit, as
    // 18 bits need five, so its two top bits must be zero and are not.
    const row rows[] = {
        // A 20-bit value in the 32-bit words of $writememh.
        {"FFFFFFFF", fmt_hex, 20, -1, true},
        {"0007ffff", fmt_hex, 20, 524287, true},
        {"FFF80000", fmt_hex, 20, -524288, true},
        {"07FFF", fmt_hex, 16, 32767, true},
        {"FFFFF", fmt_hex, 16, -1, true},
        {"FFFFFFFFFFFFFFFF", fmt_hex, 2, -1, true},  // the most digits: 64 bits
        {"1111", fmt_bin, 2, -1, true},
        {"0001", fmt_bin, 2, 1, true},
        // Fewer digits than the width are its pattern, as ever.
        {"FFFF", fmt_hex, 20, 65535, true},
        {"FFFF", fmt_hex, 16, -1, true},
        // Extra digits that are not the sign's copies.
        {"0000FFFF", fmt_hex, 20, 65535, true},
        {"000FFFFF", fmt_hex, 20, 0, false},  // 1048575: no 20-bit value
        {"0000FFFF", fmt_hex, 16, 0, false},
        {"00080000", fmt_hex, 20, 0, false},
        {"0FFFF", fmt_hex, 16, 0, false},
        {"F7FFF", fmt_hex, 16, 0, false},
        {"0111", fmt_bin, 2, 0, false},
        {"FFFFFFFFFFFFFFFFF", fmt_hex, 2, 0, false},  // 17 digits
        // Within the digits of the width, the bits above it stay zero.
        {"FFFFF", fmt_hex, 18, 0, false},
    };
    for (const row& r : rows) {
        words got;
        std::string err;
        const bool ok = read(std::string(r.text) + "\r\n", r.kind, r.width, &got, &err);
        EXPECT_EQ(ok, r.taken) << r.text << " " << r.width;
        if (r.taken)
            EXPECT_EQ(got, words{r.word}) << r.text << " " << r.width;
        else
            EXPECT_NE(err.find(":1: \"" + std::string(r.text) + "\" is not a word of"),
                      std::string::npos)
                << err;
    }
}

TEST_F(FormatFile, ReadingStopsAtTheFirstWordPastTheMost)
{
    // The most and its reason; the line of the word past them, whatever
    // lies between (comments and blank lines count as lines).
    std::ofstream(path, std::ios::binary) << "0001\r\n// c\r\n\r\n0002\r\n0003\r\n";
    // Kept in a variable because its c_str() is used by several reads.
    const std::string name = path.string();
    words got;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fmt_read_words({name.c_str(), {fmt_hex, 16}, 1, "only one"}, &got));
    EXPECT_FALSE(fmt_read_words({name.c_str(), {fmt_hex, 16}, 2, "two at most"}, &got));
    // A refused read still leaves the words taken before it stopped.
    EXPECT_EQ(got, (words{1, 2}));
    // Reaching the most exactly is no error; the message needs one word more.
    EXPECT_TRUE(fmt_read_words({name.c_str(), {fmt_hex, 16}, 3, "never said"}, &got));
    EXPECT_EQ(got, (words{1, 2, 3}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "format_test: " + name + ":4: more than 1 word: only one\n" + "format_test: " + name +
                  ":5: more than 2 words: two at most\n");
    // Packed, the most counts the file's words: pairs.
    std::ofstream(path, std::ios::binary) << "00010002\n00030004\n";
    EXPECT_TRUE(fmt_read_words({name.c_str(), {fmt_hex, 16, true, true}, 2, "-"}, &got));
    // Two pairs are within a most of 2 although they fill four entries.
    EXPECT_EQ(got, (words{1, 2, 3, 4}));
}

// The reader fed text in pieces of n bytes: its words, whether it took
// them all and its messages.
struct pieces_read {
    words w;
    bool ok;
    std::string err;
};

// Plays the part of a caller of the incremental reader: ask for room, copy at most that many bytes
// in, report how many, and repeat until a refusal or the end of the text.
pieces_read read_in_pieces(const std::string& text, const data_format& f, std::size_t n)
{
    pieces_read r;
    word_reader reader;
    testing::internal::CaptureStderr();
    fmt_reader_start(&reader, {"piece.dat", f, 1000, "a thousand"}, 0, &r.w);
    r.ok = true;
    for (std::size_t at = 0; r.ok;) {
        std::size_t room = 0;
        char* to = fmt_reader_room(&reader, &room);
        const std::size_t got = std::min({room, n, text.size() - at});
        std::copy_n(text.data() + at, got, to);
        at += got;
        // The call with 0 bytes is how the reader learns that the text has ended, so it must come
        // before the break. Without it a last line with no line end, such as the closing 0001,
        // would not be taken.
        r.ok = fmt_reader_took(&reader, got);
        if (got == 0)
            break;
    }
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// Pieces may end anywhere, even inside a word or between CR and LF, and must change neither the
// words nor the line numbers in messages. The text read in one piece is the reference for the
// others.
TEST(FormatReader, TheSameWordsAndMessagesWhateverThePieces)
{
    program = "format_test";
    // The lines the programs write, in both line ends, among lines of every
    // other kind, which the quick path leaves to the long one.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += i % 2 == 0 ? "7FFF\r\n" : "8001\r\n";
    text += "// dump\n\n  a57e  // x\r\n5\n";
    for (int i = 0; i < 200; ++i)
        text += "0123\n";
    text += "abcd\r\r\nFFFFFFFF\n0001";
    const pieces_read whole = read_in_pieces(text, {fmt_hex, 16}, text.size());
    EXPECT_FALSE(whole.ok);
    EXPECT_EQ(whole.err,
              "format_test: piece.dat:505: \"abcd\\x0D\" is not a word of 16 bits in hex\n");
    // 300 words, two from the mixed lines and 200 more; the comment and the blank line count as
    // lines but give no word.
    EXPECT_EQ(whole.w.size(), 502u);
    EXPECT_EQ(whole.w[501], 0x123);
    const std::string good = text.substr(0, text.find("abcd"));
    // Without the bad line the two last words are reached: eight F digits are -1 in 16 bits, and
    // 0001 ends the text without a line end.
    const pieces_read all = read_in_pieces(good + "FFFFFFFF\n0001", {fmt_hex, 16}, good.size());
    EXPECT_TRUE(all.ok) << all.err;
    EXPECT_EQ(all.w.size(), 504u);
    EXPECT_EQ(all.w[502], -1);
    EXPECT_EQ(all.w[503], 1);
    // Lengths 5 and 6 match the lines with LF and with CR LF, so pieces there end on line ends for
    // long stretches; the others drift through the lines and cut them at changing places.
    for (const std::size_t n : {1u, 2u, 3u, 5u, 6u, 7u, 64u, 1000u}) {
        const pieces_read p = read_in_pieces(text, {fmt_hex, 16}, n);
        EXPECT_EQ(p.ok, whole.ok) << n;
        EXPECT_EQ(p.w, whole.w) << n;
        EXPECT_EQ(p.err, whole.err) << n;
        const pieces_read q = read_in_pieces(good + "FFFFFFFF\n0001", {fmt_hex, 16}, n);
        EXPECT_EQ(q.w, all.w) << n;
    }
    // Binary lines of every width, and packed ones, the same as the long
    // path takes them line by line.
    std::mt19937 gen(19);
    for (const bool packed : {false, true}) {
        for (int width = min_word_bits; width <= max_word_bits; ++width) {
            // Even widths use CR LF and odd ones LF, so both line ends are covered without another
            // loop.
            const data_format f = {fmt_bin, width, width % 2 == 0, packed};
            // Twenty lines either way: a packed line uses two entries.
            words w(packed ? 40 : 20);
            for (std::int32_t& v : w)
                v = sign_extend(static_cast<std::uint32_t>(gen()), width);
            std::vector<char> lines(20 * fmt_line_max(f));
            const std::string bin(lines.data(), fmt_lines(f, w.data(), 20, 0, 20, lines.data()));
            // Once in a single piece and once in pieces of 7 bytes, which cut the longer lines
            // several times.
            for (const std::size_t n : {bin.size(), std::size_t{7}}) {
                const pieces_read p = read_in_pieces(bin, f, n);
                EXPECT_TRUE(p.ok) << p.err;
                EXPECT_EQ(p.w, w) << width << (packed ? " packed" : "");
            }
        }
    }
}

TEST_F(FormatFile, LinesThatAreNotWordsAreRefusedWithFileAndLine)
{
    struct row {
        const char* text;
        fmt_kind kind;
        int width;
        int line;
        const char* quoted;
    };
    const row rows[] = {
        {"7FFF\n7FFG\n", fmt_hex, 16, 2, "\"7FFG\""},
        {"7FFF\n17FFF\n", fmt_hex, 16, 2, "\"17FFF\""},
        {"40000\n", fmt_hex, 18, 1, "\"40000\""},  // 19 bits
        {"7F FF\n", fmt_hex, 16, 1, "\"7F FF\""},
        {"xxxx\n", fmt_hex, 16, 1, "\"xxxx\""},
        {"0x7F\n", fmt_hex, 16, 1, "\"0x7F\""},
        {"\n\n012\n", fmt_bin, 4, 3, "\"012\""},
        {"10101\n", fmt_bin, 4, 1, "\"10101\""},
        {"32768\n", fmt_dec, 16, 1, "\"32768\""},
        {"-32769\n", fmt_dec, 16, 1, "\"-32769\""},
        {"1.5\n", fmt_dec, 16, 1, "\"1.5\""},
        {"-\n", fmt_dec, 16, 1, "\"-\""},
        {"7FFF\r\r\n", fmt_hex, 16, 1, "\"7FFF\\x0D\""},
        {"7FFF /* c */\n", fmt_hex, 16, 1, "\"7FFF /* c */\""},
    };
    for (const row& r : rows) {
        words got;
        std::string err;
        EXPECT_FALSE(read(r.text, r.kind, r.width, &got, &err)) << r.text;
        // The whole message is compared, so this also shows that a bad line gives one message and
        // no more.
        EXPECT_EQ(err,
                  "format_test: " + path.string() + ":" + std::to_string(r.line) + ": " + r.quoted +
                      " is not a word of " + std::to_string(r.width) + " bits in " +
                      fmt_name(r.kind) + "\n")
            << r.text;
    }
    words got;
    std::string err;
    // With the file gone the failure comes from opening it, so the message has the system's reason
    // and no line number.
    fs::remove(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fmt_read(path.string().c_str(), fmt_hex, 16, &got));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "format_test: " + path.string() + ": No such file or directory\n");
    // Endless input with no line end ends the read instead of the memory.
    testing::internal::CaptureStderr();
    // The device yields zero bytes without end and never a line end, so the limit on the length of
    // a line is what stops the read.
    EXPECT_FALSE(fmt_read("/dev/zero", fmt_hex, 16, &got));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "format_test: /dev/zero:1: a line longer than 1048576 bytes\n");
}

}  // namespace
