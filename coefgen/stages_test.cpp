// The tables a pipelined core reads, one a stage (--per-stage), and the
// scales and the packed layout they come in, byte for byte; their
// refusals touch no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using args = std::vector<std::string>;
using names = std::vector<std::string>;

class CoefgenStages : public program_test {
protected:
    CoefgenStages() : program_test(COEFGEN_EXE) {}
};

TEST_F(CoefgenStages, EachStageHoldsTheTableOfItsSpanInTheOrderTheStagesRun)
{
    // In time the spans are 2, 4, 8: each stage's file is the table of its
    // span; in frequency the same tables in the other order.
    run("", {"-n", "8", "--exact", "--per-stage", "--eol=lf"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out + err, "");
    EXPECT_EQ(files(),
              (names{"twid_stage1_imag.dat", "twid_stage1_real.dat", "twid_stage2_imag.dat",
                     "twid_stage2_real.dat", "twid_stage3_imag.dat", "twid_stage3_real.dat"}));
    EXPECT_EQ(file("twid_stage1_real.dat") + file("twid_stage1_imag.dat"), "7FFF00\n000000\n");
    EXPECT_EQ(file("twid_stage2_real.dat"), "7FFF00\n000000\n");
    EXPECT_EQ(file("twid_stage2_imag.dat"), "000000\n800100\n");
    const std::string real8 = file("twid_stage3_real.dat");
    const std::string imag8 = file("twid_stage3_imag.dat");
    run("", {"-n", "8", "--exact", "--eol=lf"});
    EXPECT_EQ(file("twid_real.dat") + file("twid_imag.dat"), real8 + imag8);
    for (const std::string& f : files())
        std::filesystem::remove(dir / f);
    run("", {"-n", "8", "--exact", "--per-stage", "--decimation=frequency", "-i"});
    EXPECT_EQ(files(), (names{"twid_stage1.dat", "twid_stage2.dat", "twid_stage3.dat"}));
    EXPECT_EQ(file("twid_stage1.dat"),
              "7FFF00\r\n000000\r\n5A8200\r\nA57E00\r\n000000\r\n800100\r\nA57E00\r\nA57E00\r\n");
    EXPECT_EQ(file("twid_stage3.dat"), "7FFF00\r\n000000\r\n");
}

TEST_F(CoefgenStages, WidthsScalesAndPackedPairs)
{
    // One width a stage, 1.0 as 2^(BITS-1) kept as the largest value, one
    // word {re, im} a twiddle: 4 bits of 7 and 0; 5 bits of 15, 0 and 0,
    // -16; 6 bits of 31, 0; 23, -23; 0, -32; -23, -23.
    run("", {"-n", "8", "--exact", "--per-stage", "--width=4,5,6", "--scale=full", "--packed",
             "--eol=lf"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("twid_stage1.dat"), "70\n");
    EXPECT_EQ(file("twid_stage2.dat"), "1E0\n010\n");
    EXPECT_EQ(file("twid_stage3.dat"), "7C0\n5E9\n020\nA69\n");
    // 1.0 as 2^(BITS-2): 16 and 11 (of 11.31) at 6 bits, in the upper bits
    // of 24-bit words.
    run("", {"-n", "8", "--exact", "--width=6", "--scale=half", "--format=dec", "--eol=lf"});
    EXPECT_EQ(file("twid_real.dat"), "4194304\n2883584\n0\n-2883584\n");
    EXPECT_EQ(file("twid_imag.dat"), "0\n-2883584\n-4194304\n-2883584\n");
    // The default arithmetic packed: 16-bit pairs.
    run("", {"-n", "4", "--packed", "--eol=lf"});
    EXPECT_EQ(file("twids.dat"), "7FFF0000\n00008001\n");
}

TEST_F(CoefgenStages, RefusalsTouchNoFile)
{
    put("twids.dat", "old words\r\n");
    expect_refusals(
        {"-n", "64"},
        {
            {{"--per-stage"},
             2,
             "coefgen: option '--per-stage' needs '--exact'\nTry 'coefgen --help' for more "
             "information.\n"},
            {{"--exact", "--decimation=frequency"},
             2,
             "coefgen: option '--decimation' needs '--per-stage'\nTry 'coefgen --help' for more "
             "information.\n"},
            {{"--scale=half"},
             2,
             "coefgen: option '--scale' needs '--exact'\nTry 'coefgen --help' for more "
             "information.\n"},
            {{"--packed", "--word=32"},
             2,
             "coefgen: option '--word' is not for '--packed': a packed word is {re, im}, 2 x "
             "'--width' bits\nTry 'coefgen --help' for more information.\n"},
            {{"--exact", "--per-stage", "--width=20,21"},
             1,
             "coefgen: --width=20,21: 2 values for 6 stages\n"},
            {{"--exact", "--per-stage", "--width=20,33"},
             1,
             "coefgen: --width: \"20,33\" is not a list of whole numbers from 2 to 32, one a "
             "stage\n"},
            {{"--exact", "--width=20,21"},
             1,
             "coefgen: --width: \"20,21\" is not a whole number from 2 to 32\n"},
        });
    run("", {"-n", "48", "--exact", "--per-stage"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "coefgen: --points: \"48\" is not a power of two from 2 (--per-stage)\n");
}

}  // namespace
