// The sample file in every format and at every width, loaded by the tool
// that reads it, which must see the values of the decimal file; and the
// refusals of bad formats and widths.
#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

#include "formats_check.h"
#include "words/format.h"

namespace {

class SampgenFormats : public formats_test {
protected:
    SampgenFormats() : formats_test(SAMPGEN_EXE) {}
};

}  // namespace

TEST_F(SampgenFormats, EveryFormatLoadsInItsConsumerWithTheValuesOfDec)
{
    NEED_CONSUMERS();
    struct row {
        int width;
        args opts;
    };
    const args tones = {"-r", "44100", "-f", "440", "-f", "15000", "-n", "37"};
    std::vector<row> rows;
    for (const int width : {4, 12, 16, 18, 24, 32}) {
        args a = tones;
        a.insert(a.end(), {"--exact", "--width=" + std::to_string(width)});
        rows.push_back({width, a});
    }
    rows.push_back({16, {"-r", "8000", "-f", "1000", "-f", "3000", "-n", "40", "-g", "1"}});
    for (const row& r : rows) {
        const std::string w = std::to_string(r.width) + " bits";
        const std::vector<values> want = every_format(r.opts, {"input"}, r.width, w);
        EXPECT_GE(want[0].size(), 37u) << w;
    }
}

// Packed pairs {re, im} of 2 x width bits, as every consumer loads them,
// beyond 32 bits too (srec_cat reads no MIF word of 64): their halves the
// words of the separate files.
TEST_F(SampgenFormats, PackedPairsLoadInEveryConsumer)
{
    NEED_CONSUMERS();
    for (const int width : {12, 28}) {
        const args a = {"-r",
                        "48000",
                        "--tone=1000,-1",
                        "--tone=-7000,-3,30",
                        "-n",
                        "21",
                        "--exact",
                        "--complex",
                        "--width=" + std::to_string(width)};
        run_format(a, "dec");
        const values re = dec_values(file("input_real.dat"));
        const values im = dec_values(file("input_imag.dat"));
        args packed = a;
        packed.push_back("--packed");
        const std::string w = std::to_string(2 * width) + " bits packed";
        const std::vector<values> got = every_format(packed, {"input"}, 2 * width, w);
        ASSERT_EQ(got[0].size(), re.size()) << w;
        for (std::size_t k = 0; k < re.size(); ++k) {
            const auto pair = static_cast<std::uint64_t>(got[0][k]);
            const int up = 64 - width;
            EXPECT_EQ(static_cast<std::int64_t>(pair >> width << up) >> up, re[k]) << w << " " << k;
            EXPECT_EQ(static_cast<std::int64_t>(pair << up) >> up, im[k]) << w << " " << k;
        }
    }
    // A real signal's imaginary halves are 0, in the default arithmetic too.
    run("", {"-r", "8000", "-f", "1000", "-n", "3", "--packed", "--eol=lf"});
    EXPECT_EQ(file("input.dat"), "7FFF0000\n5A820000\n00000000\nA57E0000\n");
}

TEST_F(SampgenFormats, TheHeadTellsTheRunAndParamDatKeepsItsText)
{
    run("", {"-r", "8000", "-f", "1000", "-n", "2", "-g", "1", "-b", "--format=coe", "--eol=lf"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(file("input.coe"),
              "; input.coe: 2 words of 16 bits, written by sampgen (fftdata) " FFTDATA_VERSION "\n"
              "; sampgen --rate=8000 --freq=1000 --samples=2 --guard=1 --format=coe --eol=lf\n"
              "memory_initialization_radix=16;\nmemory_initialization_vector=\n4000,\n2D41;\n");
    EXPECT_EQ(file("param.dat"),
              "Sampling Frequency =   8000 Hertz\nFrequency of Wave 1 =   1000 Hertz\n"
              "Number of samples =    2\nGuard bits = 1\n");
    // -x and -b are --format=hex and bin; the last one given wins.
    run("", {"-r", "8000", "-f", "1000", "-n", "2", "--format=dec", "-x"});
    EXPECT_EQ(file("input.dat"), "7FFF\r\n5A82\r\n");
    run("", {"-r", "8000", "-f", "1000", "-n", "2", "-b", "--format=dec"});
    EXPECT_EQ(file("input.dat"), "32767\r\n23170\r\n");
}

TEST_F(SampgenFormats, BadFormatsAndWidthsTouchNoFile)
{
    put("input.dat", "old samples\r\n");
    expect_refusals(
        {"-r", "8000", "-f", "1000", "-n", "8"},
        {
            {{"--format=xml"},
             2,
             "sampgen: invalid argument 'xml' for '--format'; valid arguments are 'hex', 'bin', "
             "'dec', 'coe', 'mif', 'c', 'vhdl'\nTry 'sampgen --help' for more information.\n"},
            {{"--eol=cr"},
             2,
             "sampgen: invalid argument 'cr' for '--eol'; valid arguments are 'crlf', "
             "'lf'\nTry 'sampgen --help' for more information.\n"},
            {{"--width=18"},
             2,
             "sampgen: option '--width' needs '--exact'\nTry 'sampgen --help' for more "
             "information.\n"},
            {{"--exact", "--width=3"},
             1,
             "sampgen: --width: \"3\" is not a whole number from 4 to 32\n"},
            {{"--exact", "--width=33"},
             1,
             "sampgen: --width: \"33\" is not a whole number from 4 to 32\n"},
            {{"--exact", "--width=x"},
             1,
             "sampgen: --width: \"x\" is not a whole number from 4 to 32\n"},
        });
    const std::string before = snapshot();
    // A file of no samples: hex, bin and dec can be empty, the others not.
    for (const char* fmt : {"coe", "mif", "c", "vhdl"}) {
        run("", {"-r", "8000", "-f", "1000", "-n", "0", "--exact", std::string("--format=") + fmt});
        EXPECT_EQ(status, 1) << fmt;
        EXPECT_EQ(err,
                  std::string("sampgen: --format=") + fmt +
                      ": a file of no samples cannot be written\n");
        EXPECT_EQ(snapshot(), before) << fmt;
    }
    run("", {"-r", "8000", "-f", "1000", "-n", "0", "--exact", "--format=dec"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("input.dat"), "");
}
