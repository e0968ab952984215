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
    // Each word gets its own CR LF, the last one too, so an empty list gives an empty string and
    // not a blank line. The result is compared byte for byte with an output file as well as put as
    // input.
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
    // The words that a command line of --show-preset writes, run by the
    // shell in dir: ref_real.dat and ref_imag.dat.
    std::string words_of_line(const std::string& line)
    {
        int rc = 0;
        const std::string log =
            shell("'" + std::string(FFTREF_EXE) + "'" + line.substr(line.find(' ')), dir, &rc);
        EXPECT_EQ(rc, 0) << log;
        return file("ref_real.dat") + file("ref_imag.dat");
    }
};

using file_names = std::vector<std::string>;

// The names of the files in a folder, sorted.
file_names names_in(const std::filesystem::path& folder)
{
    file_names names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Goes from the ideal model to the fixed one on the same files, then to the interleaved layout.
// The impulse divides evenly by 8, so no rounding rule can part the two models here.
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
    // Each of the 3 stages halves: 0x4000, 0x2000, 0x1000, 0x0800. The nonzero points are the
    // upper input of every butterfly they meet and the lower one is 0, so each product is 0 and
    // the twiddles' values do not enter the result.
    run("", {"--model=fixed"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("ref_real.dat"),
              lines({"0800", "0800", "0800", "0800", "0800", "0800", "0800", "0800"}));
    // Unshifted, the datapath saturates nothing: 0x4000 in every bin.
    put("twids.dat",
        lines({"7FFF00", "000000", "5A8200", "A57E00", "000000", "800100", "A57E00", "A57E00"}));
    // With -i the twiddles come from twids.dat, real and imaginary in turn, and the output goes to
    // refs.dat alone. The pairs put above are those of the two separate files.
    run("", {"--model=fixed", "--shift=none", "-i", "--format=dec", "--eol=lf"});
    EXPECT_EQ(status, 0);
    // A bin is "16384\n0\n", 8 characters, so the first 24 hold three bins. With CR LF ends or hex
    // words the cut would fall elsewhere and the texts differ.
    EXPECT_EQ(file("refs.dat").substr(0, 24), "16384\n0\n16384\n0\n16384\n0\n");
}

// The head of an output file records the command that made it. The run's -C is left out of that
// line, while the options that shape the words stand in it as given.
TEST_F(FftrefRun, HeadsTellTheRun)
{
    put_impulse();
    run("", {"--model=fixed", "--shift=111", "--width=18", "--format=vhdl", "-C", "."});
    EXPECT_EQ(status, 0) << err;
    // The format gives the extension, .vhd in place of .dat, and the run leaves no file beside its
    // two outputs.
    EXPECT_EQ(files(),
              (file_names{
                  "input.dat", "ref_imag.vhd", "ref_real.vhd", "twid_imag.dat", "twid_real.dat"}));
    const std::string vhd = file("ref_real.vhd");
    // Takes what stands before the library clause, the head's two comment lines. If "library" were
    // missing, find would give npos, the whole file would be taken and the comparison would fail.
    EXPECT_EQ(vhd.substr(0, vhd.find("library")),
              "-- ref_real.vhd: 8 words of 18 bits, written by fftref (fftdata) " FFTDATA_VERSION
              "\r\n-- fftref --model=fixed --shift=111 --width=18 --format=vhdl\r\n");
}

// Four equal points at the top of the range, with the 2 twiddles that 4 points need, so that the
// first butterfly already leaves the 16 bits when nothing is shifted.
TEST_F(FftrefRun, SaturationIsToldAndErrorRefusesTheRun)
{
    put("input.dat", lines({"7FFF", "7FFF", "7FFF", "7FFF"}));
    put("twid_real.dat", lines({"7FFF00", "000000"}));
    put("twid_imag.dat", lines({"000000", "800100"}));
    run("", {"--model=fixed", "--shift=none"});
    EXPECT_EQ(status, 0);
    // Stage 1 has two butterflies, each with a sum of 32767 + 32766 = 65533, held at 32767: 2
    // values. In stage 2 the first butterfly meets 32767 twice and saturates once more; the second
    // works on 1 and 1 and stays in range.
    EXPECT_EQ(err, "fftref: stage 1: 2 values saturated\nfftref: stage 2: 1 values saturated\n");
    // t = R(32767 x 32767, 15) = 32766: stage 1 leaves 32767 and 1.
    EXPECT_EQ(file("ref_real.dat"), lines({"7FFF", "0001", "0001", "0001"}));
    // Taken after the saturating run, so it holds that run's output: the refused run must leave
    // those words as they are, not only avoid making new files.
    const std::string before = snapshot();
    run("", {"--model=fixed", "--shift=none", "--overflow=error"});
    EXPECT_EQ(status, 1);
    // Stage 2 would overflow too, but fixed_fft goes through the stages' counts in order and
    // returns false at the first that is not 0, so stage 1 alone is told.
    EXPECT_EQ(err,
              "fftref: stage 1: 2 values overflow 16 bits (--overflow=error): no file written\n");
    EXPECT_EQ(snapshot(), before);
}

// The words around the stages obey --overflow=error too: a prescale that
// overflows, the inverse's conjugation of -2^(W-1) at the input (as at
// the output); each refuses the run with its note and writes nothing,
// whatever else the run would write.
TEST_F(FftrefRun, TheWordsAroundTheStagesRefuseUnderError)
{
    put("x.dat", lines({"4000", "4000"}));
    put("y.dat", lines({"8000", "0000"}));
    const std::string before = snapshot();
    for (const char* more : {"--width=16", "--json", "--stages=.", "-i"}) {
        run("",
            {"--model=fixed",
             "--twiddles=computed",
             "--prescale=32767,1",
             "--overflow=error",
             "--input=x.dat",
             more});
        EXPECT_EQ(status, 1) << more;
        EXPECT_EQ(err,
                  "fftref: the prescale: 2 values overflow 16 bits (--overflow=error): no file "
                  "written\n")
            << more;
        EXPECT_EQ(snapshot(), before) << more;
    }
    const std::vector<std::string> conjugated = {"--model=fixed",
                                                 "--twiddles=computed",
                                                 "--inverse",
                                                 "--inverse-by=conjugate",
                                                 "--input=x.dat",
                                                 "--imag=y.dat"};
    run("", conjugated);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "fftref: the inverse's conjugations: 1 values saturated\n");
    std::filesystem::remove(dir / "ref_real.dat");
    std::filesystem::remove(dir / "ref_imag.dat");
    std::vector<std::string> refused = conjugated;
    refused.push_back("--overflow=error");
    run("", refused);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err,
              "fftref: the inverse's conjugations: 1 values overflow 16 bits (--overflow=error): "
              "no file written\n");
    EXPECT_EQ(snapshot(), before);
}

// The ideal model's words beyond the range are told, as the fixed model's
// stages are; a total shift divides the whole transform.
TEST_F(FftrefRun, TheIdealModelTellsSaturationAndTakesATotalShift)
{
    put("input.dat", lines({"7FFF", "7FFF", "7FFF", "7FFF"}));
    run("", {"--shift=none"});
    EXPECT_EQ(status, 0);
    // Bin 0 is 4 x 32767 = 131068, held at 32767; the other bins of a constant signal are 0. One
    // word takes the singular, "1 word", two below the plural.
    EXPECT_EQ(err, "fftref: 1 word saturated to 16 bits\n");
    EXPECT_EQ(file("ref_real.dat"), lines({"7FFF", "0000", "0000", "0000"}));
    // Six points, which the ideal model takes though it is no power of two. Bin 0 is 3 x 32767 - 3
    // x 32768 = -3 and bin 3, where the signs alternate with the signal, is 3 x 32767 + 3 x 32768
    // = 196605.
    put("input.dat", lines({"7FFF", "8000", "7FFF", "8000", "7FFF", "8000"}));
    run("", {"--shift=none", "--width=2"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "fftref: 2 words saturated to 2 bits\n");  // -3 and 196605
    // Two bits hold -2 to 1: -3 becomes -2, written 2 in hex, and 196605 becomes 1. A word of 2
    // bits takes one hex digit.
    EXPECT_EQ(file("ref_real.dat"), lines({"2", "0", "0", "1", "0", "0"}));
    // 4 x 32767 / 2^2 = 32767 at any count, by 2^S however N factors.
    put("input.dat", lines({"7FFF", "7FFF", "7FFF", "7FFF"}));
    run("", {"--shift=total:2"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(file("ref_real.dat"), lines({"7FFF", "0000", "0000", "0000"}));
    put("input.dat", lines({"0006", "0006", "0006"}));
    // Three points divided by 2^3, not by 3: the shift given is the divisor's exponent whatever
    // the count is. The quotient is then rounded to the nearest word.
    run("", {"--shift=total:3", "--format=dec", "--eol=lf"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("ref_real.dat"), "2\n0\n0\n");  // 18 / 8 = 2.25
}

// --output names the files and their arrays; two models' references side
// by side.
TEST_F(FftrefRun, OutputNamesTheFiles)
{
    put_impulse();
    run("", {"--output=ideal"});
    EXPECT_EQ(status, 0) << err;
    run("", {"--model=fixed", "--output=fixed"});
    EXPECT_EQ(status, 0) << err;
    // Equal because 0x4000 / 8 is exact in both models; a signal that needs rounding could give
    // different words.
    EXPECT_EQ(file("ideal_real.dat"), file("fixed_real.dat"));
    EXPECT_EQ(file("ideal_imag.dat"),
              lines({"0000", "0000", "0000", "0000", "0000", "0000", "0000", "0000"}));
    // The folder is made first because the program does not make it: a name in a folder that is
    // not there is refused, as a row of the next test shows.
    std::filesystem::create_directory(dir / "refs");
    // With -i both parts share one file, so the 8 points make 16 words. The folder leads to the
    // file but stays out of the array's name: refs/dev1 gives dev1 and DEV1_LEN.
    run("", {"--output=refs/dev1", "-i", "--format=c"});
    EXPECT_EQ(status, 0) << err;
    const std::string h = file("refs/dev1.h");
    EXPECT_NE(h.find("/* dev1.h: 16 words of 16 bits"), std::string::npos) << h;
    EXPECT_NE(h.find("static const int16_t dev1[DEV1_LEN] = {"), std::string::npos) << h;
    // A dot in the name is kept and the extension added after it. Only an ending that is itself a
    // format's extension, such as .dat or .vhd, is refused.
    run("", {"--output=run.v2", "--format=mif"});
    EXPECT_EQ(status, 0) << err;
    // The list is in order of name and holds the folder refs itself, not the header within it.
    EXPECT_EQ(files(),
              (file_names{"fixed_imag.dat",
                          "fixed_real.dat",
                          "ideal_imag.dat",
                          "ideal_real.dat",
                          "input.dat",
                          "refs",
                          "run.v2_imag.mif",
                          "run.v2_real.mif",
                          "twid_imag.dat",
                          "twid_real.dat"}));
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
         "fftref: input.dat:2: \"7FFFF\" is not a word of 16 bits in hex: its 5 digits make a "
         "word of 20 bits ('--input-width=20'?)\n"},
        // 16-bit words read as 32-bit ones: refused, not taken as large
        // positive values.
        {{"--model=fixed", "--preset=kissfft-int32"},
         "7EA6\r\n8000\r\n",
         1,
         "fftref: input.dat:1: \"7EA6\" has fewer digits than a word of 32 bits in hex: its 4 "
         "digits make a word of 16 bits ('--input-width=16'?)\n"},
        // sampgen's N + 1 samples for -n N without --exact.
        {{"--model=fixed"},
         "0001\r\n0002\r\n0003\r\n0004\r\n0005\r\n",
         1,
         "fftref: input.dat: 5 words: the fixed model takes a power of two from 2 to 16777216; "
         "one more than 4, as sampgen writes for '-n 4' without '--exact' ('sampgen --exact' "
         "writes 4)\n"},
        {{}, "", 1, "fftref: input.dat: no words: a transform needs at least one point\n"},
        // Reading stops at the first word past -n.
        {{"-n", "4"}, nullptr, 1, "fftref: input.dat:5: more than 4 words: '--points' is 4\n"},
        {{"-n", "9"}, nullptr, 1, "fftref: input.dat: 8 words, not the 9 of '--points'\n"},
        {{"--imag=short.dat"},
         nullptr,
         1,
         "fftref: short.dat: 1 word, and input.dat: 8 words; the parts must hold as many\n"},
        {{"--model=fixed"},
         "0001\r\n0002\r\n0003\r\n0004\r\n0005\r\n0006\r\n",
         1,
         "fftref: input.dat: 6 words: the fixed model takes a power of two from 2 to 16777216\n"},
        {{"--model=fixed", "-i"},
         nullptr,
         1,
         "fftref: twids.dat: No such file or directory; the twiddles of 8 points come from "
         "'coefgen -n 8 -i' or '--twiddles=computed'\n"},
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
        // A count refused from -n as from the file: status 1.
        {{"-n", "8", "--shift=12"},
         nullptr,
         1,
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
         "'cmsis-cfft-radix2-q31', 'cmsis-cfft-radix4-q31', 'kissfft-real-int16', "
         "'kissfft-real-int32', 'cmsis-rfft-q15', 'cmsis-rfft-q31'\n"},
        {{"--shift=4"},
         nullptr,
         2,
         "fftref: invalid argument '4' for '--shift'; valid arguments are 'all', 'none', one "
         "digit 0 to 3 a stage, or 'total:' and 0 to 72\n"},
        {{"--shift=total:073"},
         nullptr,
         2,
         "fftref: invalid argument 'total:073' for '--shift'; valid arguments are 'all', 'none', "
         "one digit 0 to 3 a stage, or 'total:' and 0 to 72\n"},
        {{"--shift=total:10"},
         nullptr,
         1,
         "fftref: input.dat: --shift=total:10 is more than 8 points can shift (at most 9, 3 for "
         "each of 3 stages)\n"},
        {{"-n", "8", "--shift=total:10"},
         nullptr,
         1,
         "fftref: --shift=total:10 is more than 8 points can shift (at most 9, 3 for each of 3 "
         "stages)\n"},
        {{"--model=fixed", "--shift=total:3"},
         nullptr,
         2,
         "fftref: the fixed model needs the shift of each stage: '--shift=total:3' gives the "
         "whole transform's alone (give all, none or one digit a stage)\n"},
        {{"--output="}, nullptr, 2, "fftref: a name of the output cannot be empty\n"},
        {{"--output=out/"},
         nullptr,
         2,
         "fftref: '--output=out/' names a folder: give the name of the files too "
         "('--output=out/ref' writes out/ref_real.dat)\n"},
        {{"--output=dev.dat"},
         nullptr,
         2,
         "fftref: '--output=dev.dat': give the name without the extension '.dat'; the format "
         "adds its own\n"},
        {{"--output=dev.vhd", "--format=hex"},
         nullptr,
         2,
         "fftref: '--output=dev.vhd': give the name without the extension '.vhd'; the format "
         "adds its own\n"},
        {{"--output=out/dev-1", "--format=c"},
         nullptr,
         2,
         "fftref: '--output=out/dev-1': the arrays of --format=c are named after 'dev-1', which "
         "must be a letter, then letters, digits and single underscores\n"},
        {{"--output=a__b", "--format=vhdl"},
         nullptr,
         2,
         "fftref: '--output=a__b': the arrays of --format=vhdl are named after 'a__b', which "
         "must be a letter, then letters, digits and single underscores\n"},
        {{"--output=none/dev"},
         nullptr,
         1,
         "fftref: none/dev_real.dat: No such file or directory\n"},
        {{"--input-format=coe"},
         nullptr,
         2,
         "fftref: invalid argument 'coe' for '--input-format'; valid arguments are 'hex', "
         "'bin', 'dec'\n"},
        {{"extra"}, nullptr, 2, "fftref: unexpected argument 'extra'\n"},
        // A number out of range is a refused value, as --width=33 is.
        {{"--model=fixed", "--twiddle-width=33"},
         nullptr,
         1,
         "fftref: --twiddle-width: '33' holds a value out of range: 2 to 32\n"},
        {{"--model=fixed", "--stage-widths=16,33"},
         nullptr,
         1,
         "fftref: --stage-widths: '16,33' holds a value out of range: 2 to 32\n"},
        {{"--model=fixed", "--output-shift=40"},
         nullptr,
         1,
         "fftref: --output-shift: '40' holds a value out of range: -31 to 31\n"},
        {{"--model=fixed", "--product-shift=[65],1"},
         nullptr,
         1,
         "fftref: --product-shift: '[65],1' holds a value out of range: 0 to 64\n"},
        {{"--model=fixed", "--adder-width=33"},
         nullptr,
         1,
         "fftref: --adder-width: '33' is not 2 to 32 or 'exact'\n"},
        // 2^63 and 2^64 are no exact twiddle of 63 bits.
        {{"--model=fixed", "--trivial-twiddles=exact", "--product-shift=63"},
         nullptr,
         1,
         "fftref: stage 3: --trivial-twiddles=exact holds 1 as 2^P: --product-shift must be 62 "
         "or less\n"},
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

// The tables a device reads in other layouts: packed words with copies of
// the sign in their leading digits, as every other reader takes them, and
// coefgen's interlaced table of N/2 pairs under a radix-4 datapath.
TEST_F(FftrefRun, TwiddleTablesOfEveryLayoutAreRead)
{
    put_impulse();
    run("", {"--model=fixed"});
    ASSERT_EQ(status, 0) << err;
    const std::string want = file("ref_real.dat");
    put("twids.dat", lines({"007FFF0000", "5A82A57E", "00008001", "FFA57EA57E"}));
    run("", {"--model=fixed", "--twiddle-layout=packed"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(file("ref_real.dat"), want);
    int rc = 0;
    shell(std::string("'") + COEFGEN_EXE + "' -n 8 -i", dir, &rc);
    ASSERT_EQ(rc, 0);
    run("", {"--model=fixed", "--radix=4", "-i", "--output=files"});
    EXPECT_EQ(status, 0) << err;
    run("", {"--model=fixed", "--radix=4", "-i", "--twiddles=computed", "--output=computed"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(file("files.dat"), file("computed.dat"));
}

// Where the data choose the shifts, the run tells them and the block
// exponent: a note, NAME_exponent.dat written with the output, --json.
TEST_F(FftrefRun, ABlockExponentIsToldAndWritten)
{
    put_impulse();
    // 0x4000 through three stages of block floating point: no stage needs
    // its shift (0x4000 + 0 at most), the exponent 0.
    run("", {"--model=fixed", "--scaling=block", "--output=blk", "--json"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(err, "fftref: note: block exponent 0 (stage shifts 0,0,0)\n");
    EXPECT_EQ(file("blk_exponent.dat"), "0\r\n");
    EXPECT_EQ(file("blk_real.dat"),
              lines({"4000", "4000", "4000", "4000", "4000", "4000", "4000", "4000"}));
    EXPECT_NE(out.find("\"exponent\": 0"), std::string::npos) << out;
    EXPECT_NE(out.find("{\"radix\": 2, \"shift\": 0, \"saturated\": 0"), std::string::npos) << out;
    // A threshold below the impulse: every stage shifts, as fixed.
    run("", {"--model=fixed", "--scaling=input:100"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(err, "fftref: note: block exponent 3 (stage shifts 1,1,1)\n");
    EXPECT_EQ(file("ref_exponent.dat"), "3\r\n");
    EXPECT_EQ(file("ref_real.dat"),
              lines({"0800", "0800", "0800", "0800", "0800", "0800", "0800", "0800"}));
}

// Looks for the names of the phases shown while the program works, for each way through it. The
// other tests compare err exactly and would fail if progress were written there in an ordinary
// run.
TEST_F(FftrefRun, ProgressOnATerminalAlone)
{
    std::string words;
    // A signal of 4096 points with no simple symmetry to its bins, used as both parts. The ideal
    // model is expected to show its reading phase for it.
    for (int k = 0; k < 4096; ++k)
        words += k % 3 == 0 ? "0100\r\n" : "FF00\r\n";
    put("input.dat", words);
    put("imag.dat", words);
    expect_progress({"--imag=imag.dat"}, {"reading"});
    // An impulse whose every bin lies on a half: the transform in
    // double-double shows its own.
    std::string impulse = "0800\r\n";
    // 0x0800 / 4096 = 2048 / 4096 = 0.5 in every bin: a tie which a plain double cannot settle for
    // certain, so the model goes on to the exact transform.
    for (int k = 1; k < 4096; ++k)
        impulse += "0000\r\n";
    put("impulse.dat", impulse);
    expect_progress({"--input=impulse.dat"}, {"reading", "exact transform"});
    // The fixed model's stages.
    expect_progress({"--preset=cmsis-cfft-q15", "--imag=imag.dat"}, {"reading", "transform"});
}

// One signal is given in three ways and must yield one set of words. The run on separate files
// comes first and gives the words the others are held to.
TEST_F(FftrefRun, StandardInputAndPackedWords)
{
    // A signal of both parts: the same transform from files, from
    // standard input, and packed, {re, im} a line.
    const std::vector<const char*> re = {
        "4000", "0000", "1000", "0000", "0000", "0000", "0000", "0000"};
    const std::vector<const char*> im = {
        "0000", "2000", "0000", "0000", "0000", "0000", "FFFF", "0000"};
    std::string packed;
    // Four digits of the real part, then four of the imaginary: the first line is 40000000. These
    // lines end in LF alone, while the separate files have CR LF, so both ends are read.
    for (std::size_t k = 0; k < re.size(); ++k)
        packed += std::string(re[k]) + im[k] + "\n";
    put("input.dat", lines(re));
    put("imag.dat", lines(im));
    put("both.dat", packed);
    run("", {"--imag=imag.dat"});
    ASSERT_EQ(status, 0) << err;
    // Kept in strings because the next run writes files of the same names.
    const std::string ref_real = file("ref_real.dat");
    const std::string ref_imag = file("ref_imag.dat");
    run(lines(re), {"--input=-", "--imag=imag.dat"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(file("ref_real.dat"), ref_real);
    EXPECT_EQ(file("ref_imag.dat"), ref_imag);
    // Packed: the output's words the pairs of the separate files'.
    std::string want;
    // A line is 4 digits and CR LF, 6 characters; taking the same 4 from both files gives the
    // packed word of that bin.
    for (std::size_t at = 0; at < ref_real.size(); at += 6)
        want += ref_real.substr(at, 4) + ref_imag.substr(at, 4) + "\r\n";
    run(packed, {"--input=-", "--packed"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(file("refs.dat"), want);
    // Real part (16384 + 4096) / 8 = 2560; imaginary (8192 - 1) / 8 = 1023.875, rounded to 1024.
    // Packed at 20 bits a part: 2560 x 2^20 + 1024 = 2684355584, past 32 bits signed, so the
    // decimal output must carry the full 40.
    run("", {"--input=both.dat", "--packed", "--format=dec", "--eol=lf", "-w", "20"});
    EXPECT_EQ(status, 0) << err;
    // Bin 0, {2560, 1024}, as one signed value of 40 bits.
    EXPECT_EQ(file("refs.dat").substr(0, file("refs.dat").find('\n')), "2684355584");
    // What is wrong is told as for files.
    run("0001\r\nxyz\r\n", {"--input=-"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "fftref: standard input:2: \"xyz\" is not a word of 16 bits in hex\n");
    // A packed word is twice the input's width, 32 bits or 8 digits; the second line has 10.
    run("00010002\n1234567890\n", {"--input=-", "--packed"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "fftref: standard input:2: \"1234567890\" is not a word of 32 bits in hex\n");
    const std::string try_help = "Try 'fftref --help' for more information.\n";
    // Standard input can be read only once, so it cannot serve both parts. This is known from the
    // options alone, hence status 2.
    run("", {"--input=-", "--imag=-"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "fftref: standard input ('-') is both '--input' and '--imag'\n" + try_help);
    run("", {"--packed", "--imag=imag.dat"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err,
              "fftref: option '--imag' and '--packed' both give the imaginary part\n" + try_help);
}

// Endless input is refused at the first word past the most, in the time of
// reading them and in the memory they take; memory that cannot be had is a
// message and status 1, in any thread.
TEST_F(FftrefRun, EndlessInputAndTooLittleMemory)
{
    // Quoted for the shell, as the path of the build may hold spaces.
    const std::string prog = std::string("'") + FFTREF_EXE + "'";
    int rc = 0;
    // yes does not end by itself: the run returns only because the program stops reading at word
    // 1001. The pipe's status is that of its last command, the program.
    std::string log = shell("yes 0000 | " + prog + " --input=- -n 1000", dir, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(log, "fftref: standard input:1001: more than 1000 words: '--points' is 1000\n");
    // The rest works by limits on address space, which a sanitizer's own reservations would exceed
    // before the program starts its work.
    if (sanitized_build())
        GTEST_SKIP() << "the sanitizers' allocator takes no ulimit -v";
    // In KiB, about 2 GB. The limit is inherited by the commands of the pipe, so reading up to the
    // largest count has to fit within it.
    const std::string limit = "ulimit -v 2000000 && ";
    log = shell(limit + "yes 0000 | " + prog + " --input=-", dir, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(log,
              "fftref: standard input:16777217: more than 16777216 words: the largest transform "
              "has 16777216 points\n");
    // 2^24 words, and no room for their transform.
    const std::string before = snapshot();
    // head cuts the input at exactly 2^24 words, the most allowed, so the count is accepted and
    // the refusal must come from memory, here about 300 MB.
    log =
        shell("ulimit -v 300000 && yes 0000 | head -n 16777216 | " + prog + " --input=-", dir, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(log, "fftref: out of memory\n");
    EXPECT_EQ(snapshot(), before);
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
    EXPECT_EQ(words_of_line(line), words);
    // Rounded half up instead of floored, the products and the shifts: other
    // words, the same as the line with those values.
    run("", {"--preset=cmsis-cfft-radix2-q15", "--round=half-up", "--round-products=half-up"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(file("ref_real.dat") + file("ref_imag.dat"), words);
}

// A real-input transform: the bins of its layouts, the inverse's real words
// in one file, the scale said; and what is no real transform refused.
TEST_F(FftrefRun, RealInputTransformsWriteTheirLayouts)
{
    // 8 points of 0x4000 at sample 0 and 0x2000 at sample 1: bin k is
    // (0x4000 + 0x2000 e^(-2 pi i k / 8)) / 8, and back from its rounded
    // words the sum over 8 points lies within half a word of the signal.
    put("input.dat", lines({"4000", "2000", "0000", "0000", "0000", "0000", "0000", "0000"}));
    run("", {"--real", "--format=dec", "--eol=lf"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(file("ref_real.dat"), "3072\n2772\n2048\n1324\n1024\n");
    EXPECT_EQ(file("ref_imag.dat"), "0\n-724\n-1024\n-724\n0\n");
    run("", {"--real", "--bins=packed", "--format=dec", "--eol=lf"});
    EXPECT_EQ(file("ref_real.dat"), "3072\n2772\n2048\n1324\n");
    EXPECT_EQ(file("ref_imag.dat"), "1024\n-724\n-1024\n-724\n");
    run("", {"--real", "--bins=full", "--format=dec", "--eol=lf"});
    EXPECT_EQ(file("ref_real.dat"), "3072\n2772\n2048\n1324\n1024\n1324\n2048\n2772\n");
    EXPECT_EQ(file("ref_imag.dat"), "0\n-724\n-1024\n-724\n0\n724\n1024\n724\n");
    // Back from the packed bins, unscaled: the signal, in one file.
    put("bins_real.dat", lines({"0C00", "0AD4", "0800", "052C"}));
    put("bins_imag.dat", lines({"0400", "FD2C", "FC00", "FD2C"}));
    std::filesystem::remove(dir / "ref_imag.dat");
    run("",
        {"--real",
         "--inverse",
         "--inverse-bins=packed",
         "--input=bins_real.dat",
         "--imag=bins_imag.dat",
         "--shift=none"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(file("ref_real.dat"),
              lines({"4000", "2000", "0000", "0000", "0000", "0000", "0000", "0000"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "ref_imag.dat"));
    // The fixed model's: a textbook datapath of 4 points and its split,
    // its scale as the libraries tabulate theirs.
    run("", {"--preset=kissfft-real-int16", "-n", "256", "--show-scale"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "output 9.7 (input 1.15): the transform / 2^8, 8 bits to upscale\n");
    run("", {"--preset=kissfft-real-int16", "--json"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(out.find("\"scale\": {\"format\": \"4.12\", \"shift\": 3, \"upscale\": 3}}"),
              std::string::npos)
        << out;
    run("", {"--preset=cmsis-rfft-q31", "-n", "1024", "--show-scale", "--inverse"});
    EXPECT_EQ(out,
              "output 11.21 (input 1.31): the inverse's sum / 2^10, 0 bits to upscale to the "
              "inverse transform (the sum / N)\n");
    put("odd.dat", lines({"0001", "0002", "0003"}));
    struct row {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const row rows[] = {
        {{"--real", "--imag=input.dat"},
         2,
         "fftref: option '--imag' gives an imaginary part: a real-input transform ('--real') "
         "reads real words (its '--inverse' reads the bins)\n"},
        {{"--real", "--input=odd.dat"},
         1,
         "fftref: odd.dat: 3 words: a real-input transform takes an even count of points\n"},
        {{"--real", "--inverse", "--input=odd.dat", "--inverse-bins=full"},
         1,
         "fftref: odd.dat: 3 words: no spectrum of a real signal in the full layout (N/2 + 1 "
         "words for half, N for full, N/2 for packed; N even, from 2)\n"},
        {{"--model=fixed", "--split=direct"},
         2,
         "fftref: option '--split' needs '--real' (or a real-input preset)\n"},
        {{"--real", "--split=direct"}, 2, "fftref: option '--split' needs '--model=fixed'\n"},
        {{"--preset=cmsis-rfft-q15", "--split-dc=sum,formula,sum"},
         2,
         "fftref: invalid argument 'sum,formula,sum' for '--split-dc'"},
        {{"--preset=cmsis-rfft-q15", "--stages=."},
         2,
         "fftref: option '--stages' shows a complex datapath's memory: not with '--real'\n"},
        {{"--preset=cmsis-rfft-q15"},
         1,
         "fftref: input.dat: 8 words: arm_rfft_q15 (cmsis-rfft-q15) has tables for a power of "
         "two from 32 to 8192\n"},
        {{"--show-scale"}, 2, "fftref: option '--show-scale' needs '--points'\n"},
    };
    const std::string before = snapshot();
    for (const row& r : rows) {
        run("", r.args);
        EXPECT_EQ(status, r.status) << r.message;
        EXPECT_EQ(err.substr(0, std::string(r.message).size()), r.message);
        EXPECT_EQ(snapshot(), before) << r.message;
    }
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
    EXPECT_EQ(names_in(dir / "mem"),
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

// The faults of a first hour: a run that would write over a file it reads
// is refused and touches nothing; --show-preset prints the preset with the
// options given beside it, a line that makes the words of both; a smaller
// --stages run leaves no file of a larger one's set; the heads tell
// --stages.
TEST_F(FftrefRun, NoFileReadIsWrittenAndStagesAreOneSet)
{
    put_impulse();
    put("twids.dat",
        lines({"7FFF00", "000000", "5A8200", "A57E00", "000000", "800100", "A57E00", "A57E00"}));
    const std::string kept = snapshot();
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"--output=input", "-i"},
         "fftref: input.dat is read by the run and would be replaced by it (give another "
         "--output or --stages)\n"},
        {{"--model=fixed", "-i", "--output=twids"},
         "fftref: twids.dat is read by the run and would be replaced by it (give another "
         "--output or --stages)\n"},
        {{"--model=fixed", "--stages=.", "--imag=stage1_real.dat"},
         "fftref: stage1_real.dat is read by the run and would be replaced by it as "
         "./stage1_real.dat (give another --output or --stages)\n"},
    };
    put("stage1_real.dat", lines({"0000", "0000", "0000", "0000", "0000", "0000", "0000", "0000"}));
    const std::string with_stage = snapshot();
    for (const auto& r : refused) {
        run("", r.args);
        EXPECT_EQ(status, 1) << r.message;
        EXPECT_EQ(err, r.message);
        EXPECT_EQ(snapshot(), with_stage) << r.message;
    }
    std::filesystem::remove(dir / "stage1_real.dat");
    EXPECT_EQ(snapshot(), kept);

    // The preset's line with --width=20 and --round=floor beside it: its
    // words are the preset's with those options.
    run("", {"--show-preset=kissfft-int16", "--width=20", "--round=floor"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(out.find(" --width=20 "), std::string::npos) << out;
    EXPECT_NE(out.find(" --round=floor"), std::string::npos) << out;
    const std::string line = out.substr(0, out.size() - 1);
    run("", {"--preset=kissfft-int16", "--width=20", "--round=floor"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(words_of_line(line), file("ref_real.dat") + file("ref_imag.dat"));

    // Eight points, then four: the set of four stages' files alone.
    std::filesystem::create_directory(dir / "mem");
    put("mem/stage9.coe", "earlier\n");
    run("", {"--model=fixed", "--stages=mem", "--format=coe"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(file("mem/stage3_real.coe").find("--stages=mem"), std::string::npos);
    put("input.dat", lines({"4000", "0000", "0000", "0000"}));
    put("twid_real.dat", lines({"7FFF00", "000000"}));
    put("twid_imag.dat", lines({"000000", "800100"}));
    run("", {"--model=fixed", "--stages=mem"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(names_in(dir / "mem"),
              (file_names{"stage0_imag.dat",
                          "stage0_real.dat",
                          "stage1_imag.dat",
                          "stage1_real.dat",
                          "stage2_imag.dat",
                          "stage2_real.dat"}));
}

TEST_F(FftrefRun, HelpAndVersionTouchNoFileAndAgreeWithThePage)
{
    expect_help({"--model=fixed", "--help"}, 82, FFTREF_PAGE, "fftref --model=fixed");
    EXPECT_TRUE(files().empty());
}

// The README's walk-through: a signal, its twiddles, the example device
// built from examples/fft_q15.c, and the fixed model, word for word.
TEST_F(FftrefRun, TheExampleDeviceAgreesWithTheFixedModel)
{
    NEED_TOOL("gcc");
    int rc = 0;
    // The commands are joined by &&, so rc is 0 only if the compiler, both generators and the
    // device succeed in turn. -Werror makes a warning in the example a failure here. The device
    // and the fixed model then read the same signal and twiddles.
    const std::string log =
        shell(std::string("gcc -std=c99 -pedantic -Wall -Wextra -Werror -O2 -o fft_q15 '") +
                  FFTREF_EXAMPLE + "' && '" + SAMPGEN_EXE +
                  "' -r 48000 -f 1000 -f 7250 -n 4096 -g 1 --exact && '" + COEFGEN_EXE +
                  "' -n 4096 --exact && ./fft_q15",
              dir,
              &rc);
    ASSERT_EQ(rc, 0) << log;
    // At 4096 points fixed_fft has a single block, being under 2^15, and so works on one thread;
    // this run checks the arithmetic, not the sharing among threads.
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
    // Both the status and the closing line are asked for: a script that ended early with status 0
    // would lack the line.
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find("reference_test: 0 failures"), std::string::npos) << log;
}

}  // namespace
