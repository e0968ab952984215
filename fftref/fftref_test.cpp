// The built program, run in a fresh folder on files of sampgen's and
// coefgen's kinds; its files, messages and statuses compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "consumers.h"
#include "run_program.h"

namespace {

// Lines with CR LF ends.
std::string lines(const std::vector<const char*>& words)
{
    std::string s;
    for (const char* w : words)
        s += std::string(w) + "\r\n";
    return s;
}

class FftrefRun : public program_test {
protected:
    FftrefRun() : program_test(FFTREF_EXE) {}
    // An impulse of 8 points and the exact 16-bit twiddles of coefgen.
    void put_impulse()
    {
        put("input.dat", lines({"4000", "0000", "0000", "0000", "0000", "0000", "0000", "0000"}));
        put("twid_real.dat", lines({"7FFF00", "5A8200", "000000", "A57E00"}));
        put("twid_imag.dat", lines({"000000", "A57E00", "800100", "A57E00"}));
    }
};

using file_names = std::vector<std::string>;

TEST_F(FftrefRun, BothModelsOfAnImpulse)
{
    put_impulse();
    // 0x4000 / 8 = 0x0800 in every bin, the imaginary parts 0.
    run("", {});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(file("ref_real.dat"),
              lines({"0800", "0800", "0800", "0800", "0800", "0800", "0800", "0800"}));
    EXPECT_EQ(file("ref_imag.dat"),
              lines({"0000", "0000", "0000", "0000", "0000", "0000", "0000", "0000"}));
    run("", {"--model=fixed"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("ref_real.dat"),
              lines({"0800", "0800", "0800", "0800", "0800", "0800", "0800", "0800"}));
    // Unshifted, the datapath saturates nothing: 0x4000 in every bin.
    put("twids.dat",
        lines({"7FFF00", "000000", "5A8200", "A57E00", "000000", "800100", "A57E00", "A57E00"}));
    run("", {"--model=fixed", "--shift=none", "-i", "--format=dec", "--eol=lf"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("refs.dat").substr(0, 24), "16384\n0\n16384\n0\n16384\n0\n");
}

TEST_F(FftrefRun, HeadsTellTheRun)
{
    put_impulse();
    run("", {"--model=fixed", "--shift=111", "--width=18", "--format=vhdl", "-C", "."});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(files(),
              (file_names{
                  "input.dat", "ref_imag.vhd", "ref_real.vhd", "twid_imag.dat", "twid_real.dat"}));
    const std::string vhd = file("ref_real.vhd");
    EXPECT_EQ(vhd.substr(0, vhd.find("library")),
              "-- ref_real.vhd: 8 words of 18 bits, written by fftref (fftdata) " FFTDATA_VERSION
              "\r\n-- fftref --model=fixed --shift=111 --width=18 --format=vhdl\r\n");
}

TEST_F(FftrefRun, SaturationIsToldAndErrorRefusesTheRun)
{
    put("input.dat", lines({"7FFF", "7FFF", "7FFF", "7FFF"}));
    put("twid_real.dat", lines({"7FFF00", "000000"}));
    put("twid_imag.dat", lines({"000000", "800100"}));
    run("", {"--model=fixed", "--shift=none"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "fftref: stage 1: 2 values saturated\nfftref: stage 2: 1 values saturated\n");
    // t = R(32767 x 32767, 15) = 32766: stage 1 leaves 32767 and 1.
    EXPECT_EQ(file("ref_real.dat"), lines({"7FFF", "0001", "0001", "0001"}));
    const std::string before = snapshot();
    run("", {"--model=fixed", "--shift=none", "--overflow=error"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err,
              "fftref: stage 1: 2 values overflow 16 bits (--overflow=error): no file written\n");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FftrefRun, BadInputIsRefusedAndTouchesNothing)
{
    struct row {
        std::vector<std::string> args;
        const char* file;  // put as input.dat, or null for the impulse's files
        int status;
        const char* message;
    };
    const row rows[] = {
        {{"--input=none.dat"}, nullptr, 1, "fftref: none.dat: No such file or directory\n"},
        {{},
         "0001\r\n7FFFF\r\n",
         1,
         "fftref: input.dat:2: \"7FFFF\" is not a word of 16 bits in hex\n"},
        {{}, "", 1, "fftref: input.dat: no words: a transform needs at least one point\n"},
        {{"-n", "4"}, nullptr, 1, "fftref: input.dat: 8 words, not the 4 of '--points'\n"},
        {{"--imag=short.dat"},
         nullptr,
         1,
         "fftref: short.dat: 1 word, and input.dat: 8 words; the parts must hold as many\n"},
        {{"--model=fixed"},
         "1\r\n2\r\n3\r\n",
         1,
         "fftref: input.dat: 3 words: the fixed model takes a power of two from 2 to 16777216\n"},
        {{"--model=fixed", "-i"}, nullptr, 1, "fftref: twids.dat: No such file or directory\n"},
        {{"--model=fixed", "--word=16"},
         nullptr,
         1,
         "fftref: twid_real.dat:1: \"7FFF00\" is not a word of 16 bits in hex\n"},
        {{"--model=fixed", "--twiddle-format=dec"},
         nullptr,
         1,
         "fftref: twid_real.dat:1: \"7FFF00\" is not a word of 24 bits in dec\n"},
        {{"--model=fixed", "--word=28", "--twiddle-width=24"},
         nullptr,
         1,
         "fftref: twid_real.dat: word 2 has bits set below its 24-bit value (4 low bits must be "
         "zero)\n"},
        {{"--model=fixed", "--input=four.dat"},
         nullptr,
         1,
         "fftref: twid_real.dat: 4 words; a transform of 4 points needs 2 words\n"},
        {{"--shift=12"},
         nullptr,
         1,
         "fftref: input.dat: --shift=12 has 2 digits; 8 points have 3 stages\n"},
        // A count the model refuses: the same status from -n as from the file.
        {{"-n", "12", "--model=fixed"},
         nullptr,
         1,
         "fftref: the fixed model takes a power of two from 2 to 16777216 points, not 12\n"},
        {{"--preset=cmsis-cfft-radix4-q15"},
         nullptr,
         1,
         "fftref: input.dat: 8 words: arm_cfft_radix4_q15 (cmsis-cfft-radix4-q15), of radix-4 "
         "stages alone, takes 16, 64, 256, 1024 or 4096\n"},
        {{"--model=fixed", "--input-shift=1,2"},
         nullptr,
         1,
         "fftref: --input-shift=1,2: 2 values for 3 stages\n"},
        {{"--model=fixed", "--stages=none"},
         nullptr,
         1,
         "fftref: none/stage0_real.dat: No such file or directory\n"},
        {{"--width=40"},
         nullptr,
         1,
         "fftref: --width: \"40\" is not a whole number from 2 to 32\n"},
        // Usage errors.
        {{"--model=best"},
         nullptr,
         2,
         "fftref: invalid argument 'best' for '--model'; valid arguments are 'ideal', "
         "'fixed'\n"},
        {{"--round=even"}, nullptr, 2, "fftref: option '--round' needs '--model=fixed'\n"},
        {{"--model=fixed", "--width=12"},
         nullptr,
         2,
         "fftref: the registers (12 bits; '--width') are narrower than the input (16 bits; "
         "'--input-width')\n"},
        {{"--model=fixed", "--word=24", "--twiddle-width=28"},
         nullptr,
         2,
         "fftref: option '--word' (24 bits) is narrower than the width of a twiddle value (28 "
         "bits; '--twiddle-width')\n"},
        {{"-n", "8", "--shift=12"},
         nullptr,
         2,
         "fftref: --shift=12 has 2 digits; 8 points have 3 stages\n"},

        {{"--preset=kissfft-int16", "--model=ideal"},
         nullptr,
         2,
         "fftref: option '--preset' is a datapath of '--model=fixed'\n"},
        {{"--model=fixed", "--shift=all", "--output-shift=1"},
         nullptr,
         2,
         "fftref: options '--shift' and '--output-shift' say the same: give one\n"},
        {{"--model=fixed", "--radix=4", "--shift=111"},
         nullptr,
         2,
         "fftref: '--shift=111' gives one digit a radix-2 stage; a radix-4 datapath's shifts are "
         "'--output-shift'\n"},
        {{"--input-shift=1"}, nullptr, 2, "fftref: option '--input-shift' needs '--model=fixed'\n"},
        {{"--model=fixed", "--input-shift=1,x"},
         nullptr,
         2,
         "fftref: invalid argument '1,x' for '--input-shift'; valid arguments are -31 to 31, or a "
         "LIST of them\n"},
        {{"--show-preset=best"},
         nullptr,
         2,
         "fftref: invalid argument 'best' for '--show-preset'; valid arguments are "
         "'textbook-radix2', 'kissfft-int16', 'kissfft-int32', 'cmsis-cfft-q15', "
         "'cmsis-cfft-radix2-q15', 'cmsis-cfft-radix4-q15', 'cmsis-cfft-q31', "
         "'cmsis-cfft-radix2-q31', 'cmsis-cfft-radix4-q31'\n"},
        {{"--shift=4"},
         nullptr,
         2,
         "fftref: invalid argument '4' for '--shift'; valid arguments are 'all', 'none' or one "
         "digit 0 to 3 a stage\n"},
        {{"--input-format=coe"},
         nullptr,
         2,
         "fftref: invalid argument 'coe' for '--input-format'; valid arguments are 'hex', "
         "'bin', 'dec'\n"},
        {{"extra"}, nullptr, 2, "fftref: unexpected argument 'extra'\n"},
    };
    for (const row& r : rows) {
        put_impulse();
        put("ref_real.dat", "earlier\r\n");
        put("short.dat", "0001\r\n");
        put("four.dat", lines({"0001", "0002", "0003", "0004"}));
        if (r.file != nullptr)
            put("input.dat", r.file);
        if (r.args.size() > 1 && r.args[1] == "--word=28")
            put("twid_real.dat", lines({"7FFF000", "5A82011", "0000000", "A57E000"}));
        const std::string before = snapshot();
        run("", r.args);
        EXPECT_EQ(status, r.status) << r.message;
        const std::string hint = r.status == 2 ? "Try 'fftref --help' for more information.\n" : "";
        EXPECT_EQ(err, r.message + hint);
        EXPECT_EQ(snapshot(), before) << r.message;
    }
}

// A preset is its line: --show-preset prints it and touches nothing, the
// line gives the preset's words, and an option given beside the preset
// overrides its value.
TEST_F(FftrefRun, APresetIsItsLine)
{
    put("input.dat",
        lines({"4000",
               "1000",
               "0000",
               "F000",
               "8000",
               "7FFF",
               "0123",
               "FEDC",
               "0001",
               "0002",
               "0003",
               "0004",
               "0005",
               "0006",
               "0007",
               "0008"}));
    run("", {"--show-preset=cmsis-cfft-radix2-q15"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              "fftref --model=fixed --input-width=16 --width=16 --decimation=frequency "
              "--twiddles=computed --twiddle-width=16 --twiddle-scale=full --twiddle-round=floor "
              "--twiddle-sine=plus '--trivial-twiddles=multiply*,exact' '--input-shift=1,0*' "
              "'--output-shift=1/0*,0' --round=floor --products=each --product-shift=16 "
              "--round-products=floor --overflow=wrap --overflow-inner=wrap\n");
    EXPECT_EQ(files(), (file_names{"input.dat"}));
    const std::string line = out.substr(0, out.size() - 1);
    run("", {"--preset=cmsis-cfft-radix2-q15"});
    ASSERT_EQ(status, 0) << err;
    const std::string words = file("ref_real.dat") + file("ref_imag.dat");
    int rc = 0;
    const std::string log =
        shell("'" + std::string(FFTREF_EXE) + "'" + line.substr(line.find(' ')), dir, &rc);
    EXPECT_EQ(rc, 0) << log;
    EXPECT_EQ(file("ref_real.dat") + file("ref_imag.dat"), words);
    // Rounded half up instead of floored, the products and the shifts: other
    // words, the same as the line with those values.
    run("", {"--preset=cmsis-cfft-radix2-q15", "--round=half-up", "--round-products=half-up"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(file("ref_real.dat") + file("ref_imag.dat"), words);
}

// --stages writes the memory before the first stage and after each, in the
// datapath's own order and the output's format, with the output and as
// it: a refused run writes none of them.
TEST_F(FftrefRun, StagesAreWrittenWithTheOutput)
{
    put_impulse();
    std::filesystem::create_directory(dir / "mem");
    run("", {"--model=fixed", "--stages=mem", "--shift=none", "--format=dec", "--eol=lf"});
    ASSERT_EQ(status, 0) << err;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "mem"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (file_names{"stage0_imag.dat",
                          "stage0_real.dat",
                          "stage1_imag.dat",
                          "stage1_real.dat",
                          "stage2_imag.dat",
                          "stage2_real.dat",
                          "stage3_imag.dat",
                          "stage3_real.dat"}));
    // The impulse at input 0 stays at place 0 of the bit-reversed input;
    // unshifted, each stage doubles the points it reaches.
    EXPECT_EQ(file("mem/stage0_real.dat"), "16384\n0\n0\n0\n0\n0\n0\n0\n");
    EXPECT_EQ(file("mem/stage1_real.dat"), "16384\n16384\n0\n0\n0\n0\n0\n0\n");
    EXPECT_EQ(file("mem/stage3_real.dat"), file("ref_real.dat"));
    // Refused at stage 1: neither the output nor a stage's file is touched.
    put("input.dat", lines({"7FFF", "7FFF", "7FFF", "7FFF", "7FFF", "7FFF", "7FFF", "7FFF"}));
    const std::string kept = snapshot();
    run("", {"--model=fixed", "--stages=mem", "--shift=none", "--overflow=error"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(snapshot(), kept);
}

TEST_F(FftrefRun, HelpAndVersionTouchNoFileAndAgreeWithThePage)
{
    expect_help({"--model=fixed", "--help"}, 48, FFTREF_PAGE, "fftref --model=fixed");
    EXPECT_TRUE(files().empty());
}

// The README's walk-through: a signal, its twiddles, the example device
// built from examples/fft_q15.c, and the fixed model, word for word.
TEST_F(FftrefRun, TheExampleDeviceAgreesWithTheFixedModel)
{
    NEED_TOOL("gcc");
    int rc = 0;
    const std::string log =
        shell(std::string("gcc -std=c99 -pedantic -Wall -Wextra -Werror -O2 -o fft_q15 '") +
                  FFTREF_EXAMPLE + "' && '" + SAMPGEN_EXE +
                  "' -r 48000 -f 1000 -f 7250 -n 4096 -g 1 --exact && '" + COEFGEN_EXE +
                  "' -n 4096 --exact && ./fft_q15",
              dir,
              &rc);
    ASSERT_EQ(rc, 0) << log;
    run("", {"--model=fixed"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(file("out_real.dat"), file("ref_real.dat"));
    EXPECT_EQ(file("out_imag.dat"), file("ref_imag.dat"));
}

// The fixed model against the datapath written apart in Python integers,
// and the ideal against direct sums in mpmath, on generated cases.
TEST_F(FftrefRun, ModelsAgreeWithTheirDefinitions)
{
    NEED_TOOL("python3");
    int rc = 0;
    const std::string log = shell(
        std::string("python3 '") + FFTREF_REFERENCE + "' '" + FFTDATA_BUILD + "' 60", dir, &rc);
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find("reference_test: 0 failures"), std::string::npos) << log;
}

}  // namespace
