// The twiddle files in every format, at every width of value and word,
// loaded by the tools that read them, which must see the words of the
// decimal files; and the refusals of bad words and widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats_check.h"
#include "words/format.h"

namespace {

class CoefgenFormats : public formats_test {
protected:
    CoefgenFormats() : formats_test(COEFGEN_EXE) {}
};

}  // namespace

TEST_F(CoefgenFormats, EveryFormatLoadsInItsConsumerWithTheWordsOfDec)
{
    NEED_CONSUMERS();
    struct row {
        int width;  // 0: the default arithmetic, 16 bits
        int word;
    };
    const row rows[] = {{2, 16},
                        {4, 18},
                        {12, 24},
                        {0, 16},
                        {0, 24},
                        {16, 24},
                        {18, 18},
                        {18, 24},
                        {24, 32},
                        {32, 32}};
    // Both layouts in turn: the separate files compiled and analysed
    // together, the interlaced one alone.
    bool two = false;
    for (const row& r : rows) {
        two = !two;
        args opts = {"-n", "24", "--word=" + std::to_string(r.word)};
        if (r.width != 0)
            opts.insert(opts.end(), {"--exact", "--width=" + std::to_string(r.width)});
        opts.push_back(two ? "-s" : "-i");
        const std::string w = std::to_string(r.width) + " in " + std::to_string(r.word);
        const std::vector<values> want =
            every_format(opts, two ? args{"twid_real", "twid_imag"} : args{"twids"}, r.word, w);
        EXPECT_EQ(want[0].size(), two ? 12u : 24u) << w;
    }
}

TEST_F(CoefgenFormats, WordsAndWidthsAreCheckedBeforeAnythingIsTouched)
{
    put("twids.dat", "old words\r\n");
    expect_refusals(
        {"-n", "8", "-i"},
        {
            {{"--width=18"},
             2,
             "coefgen: option '--width' needs '--exact'\nTry 'coefgen --help' for more "
             "information.\n"},
            {{"--exact", "--width=18", "--word=16"},
             2,
             "coefgen: option '--word' (16 bits) is narrower than the width of a value (18 bits; "
             "'--width')\nTry 'coefgen --help' for more information.\n"},
            {{"--word=12"},
             2,
             "coefgen: option '--word' (12 bits) is narrower than the width of a value (16 bits; "
             "'--width')\nTry 'coefgen --help' for more information.\n"},
            {{"--format=hexa"},
             2,
             "coefgen: invalid argument 'hexa' for '--format'; valid arguments are 'hex', 'bin', "
             "'dec', 'coe', 'mif', 'c', 'vhdl'\nTry 'coefgen --help' for more information.\n"},
            {{"--exact", "--width=1"},
             1,
             "coefgen: --width: \"1\" is not a whole number from 2 to 32\n"},
            {{"--word=33"}, 1, "coefgen: --word: \"33\" is not a whole number from 2 to 32\n"},
        });
    const std::string before = snapshot();
    // Beyond 32767 points only --exact, and only powers of two up to 2^24.
    for (const args& a :
         {args{"-n", "65536"}, args{"-n", "65535", "--exact"}, args{"-n", "33554432", "--exact"}}) {
        run("", a);
        EXPECT_EQ(status, 1) << a[1];
        EXPECT_EQ(err.rfind("coefgen: --points: \"" + a[1] + "\" is not a whole number", 0), 0u);
        EXPECT_EQ(snapshot(), before);
    }
    run("", {"-n", "65536", "--exact", "-i", "--format=dec"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("twids.dat").substr(0, 21), "8388352\r\n0\r\n8388352\r\n");
}
