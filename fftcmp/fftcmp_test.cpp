// The built program on small files: the exit status of each verdict, the
// forms of the command line, -C, the ideal transform, and every kind of
// trouble (status 2) with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consumers.h"
#include "run_program.h"

namespace {

using args = std::vector<std::string>;

// The fixture of every test here. run(input, command) starts the program with input on its
// standard input and leaves the exit status, standard output and standard error of that run in
// status, out and err, so the checks on one run come before the next run.
class FftcmpRun : public program_test {
protected:
    FftcmpRun() : program_test(FFTCMP_EXE) {}
    void SetUp() override
    {
        program_test::SetUp();
        // Four bins, as a testbench dumps them ($writememh: a comment, LF).
        put("er.dat", "// expected, real\r\n0064\r\nFF38\r\n012C\r\n0000\r\n");
        put("ei.dat", "0000\r\n0000\r\n0005\r\n0007\r\n");
        // The words of er.dat except at bin 2, where 12d is 301 and not 300. They are written in
        // lower case, without leading zeros and with a blank line between them, so every
        // comparison with er.dat also shows that the reader takes these forms.
        put("ar.dat", "// from the simulator\n64\nff38\n12d\n\n0\n");
        put("ai.dat", "0\n0\n5\n7\n");
        // The same two sets interlaced, real and imaginary words in turn: 012C and 0005 are bin 2.
        // a.dat differs from e.dat in the real word of that bin alone, so both layouts must give
        // the same report.
        put("e.dat", "0064\n0000\nFF38\n0000\n012C\n0005\n0000\n0007\n");
        put("a.dat", "0064\n0000\nFF38\n0000\n012D\n0005\n0000\n0007\n");
    }
};

// The report for the files of SetUp. One word of 8 is off by 1, so the rms error is sqrt(1/8) =
// 0.354. The squares of the expected words add up to 140074 against a noise of 1, which is 10
// log10(140074) = 51.46 dB, and (51.46 - 1.76) / 6.02 gives the 8.26 bits.
const std::string report_of_one = "points     4\n"
                                  "differ     1 of 8 words (12.50 %)\n"
                                  "max error  1.000 LSB at bin 2 real: expected 300, actual 301\n"
                                  "rms error  0.354 LSB\n"
                                  "SNR        51.46 dB\n"
                                  "ENOB       8.26 bits\n"
                                  "first      bin 2 real: expected 300, actual 301 (1.000 LSB)\n"
                                  "hint       the error is of the order of an LSB, 1.000 at "
                                  "most: rounding\n"
                                  "verdict    fail\n";

TEST_F(FftcmpRun, StatusOfEachVerdict)
{
    struct row {
        args command;
        int status;
    };
    // The single error is exactly 1 LSB, so --tolerance=1 shows that an error equal to the limit
    // passes, and 0.999 that one just above it fails. The SNR of 51.46 dB lies between the limits
    // 51.4 and 51.5. Bit-exact files pass even --min-snr=1e9, as they have no noise. An option's
    // value may follow "=" or be the next argument.
    const row rows[] = {
        {{"er.dat", "ei.dat", "er.dat", "ei.dat"}, 0},
        {{"er.dat", "ei.dat", "ar.dat", "ai.dat"}, 1},
        {{"--tolerance=1", "er.dat", "ei.dat", "ar.dat", "ai.dat"}, 0},
        {{"--tolerance=0.999", "er.dat", "ei.dat", "ar.dat", "ai.dat"}, 1},
        {{"--tolerance=1", "--min-snr=51.4", "er.dat", "ei.dat", "ar.dat", "ai.dat"}, 0},
        {{"--tolerance=1", "--min-snr=51.5", "er.dat", "ei.dat", "ar.dat", "ai.dat"}, 1},
        {{"--min-snr=1e9", "er.dat", "ei.dat", "er.dat", "ei.dat"}, 0},
        {{"-i", "e.dat", "a.dat"}, 1},
        {{"-i", "--tolerance", "1", "e.dat", "a.dat"}, 0},
        {{"-q", "er.dat", "ei.dat", "ar.dat", "ai.dat"}, 1},
        {{"--quiet", "-i", "e.dat", "e.dat"}, 0},
    };
    for (const row& r : rows) {
        run("", r.command);
        EXPECT_EQ(status, r.status) << r.command[0];
        // A comparison that fails is a verdict and not trouble, so standard error stays empty for
        // status 1 as well as for 0.
        EXPECT_EQ(err, "") << r.command[0];
    }
    run("", {"er.dat", "ei.dat", "ar.dat", "ai.dat"});
    EXPECT_EQ(out, report_of_one);
    // Interlaced, the same report; quiet, none.
    run("", {"-i", "e.dat", "a.dat"});
    EXPECT_EQ(out, report_of_one);
    // -q wins over --json: no report comes out in either form.
    run("", {"-q", "--json", "-i", "e.dat", "a.dat"});
    EXPECT_EQ(out, "");
    run("", {"--json", "-i", "e.dat", "a.dat"});
    // The JSON is pinned at its two ends only, the first 70 characters and the last 19, so fields
    // between them can change without breaking this test.
    EXPECT_EQ(out.substr(0, 70),
              "{\"files\": [\"e.dat\", \"a.dat\"], \"ideal\": false, \"points\": 4, \"words\": 8,");
    EXPECT_EQ(out.substr(out.size() - 19), "\"verdict\": \"fail\"}\n");
}

TEST_F(FftcmpRun, FormatsWidthsOrderAndFolder)
{
    put("d.dat", "-3\n5\n-7\n9\n");
    // The values of d.dat as two's complement of 6 bits: 111101 is 61 - 64 = -3.
    put("b.dat", "111101\n000101\n111001\n001001\n");
    run("", {"--format=dec", "--width=6", "d.dat", "d.dat", "d.dat", "d.dat"});
    EXPECT_EQ(status, 0);
    run("", {"--format=dec", "d.dat", "d.dat", "--format=bin", "b.dat", "b.dat"});
    EXPECT_EQ(status, 2);  // --format given twice
    // The actual bins 0 1 2 3 in bit-reversed order are 0 2 1 3.
    put("rev.dat", "-3\n-7\n5\n9\n");
    run("", {"--format=dec", "--actual-order=bitrev", "d.dat", "d.dat", "rev.dat", "rev.dat"});
    EXPECT_EQ(status, 0);
    // Taken in natural order, the same files differ at bins 1 and 2 (5 against -7 and the
    // reverse). That is a failed comparison, and the report has to name the option that would make
    // them agree.
    run("", {"--format=dec", "d.dat", "d.dat", "rev.dat", "rev.dat"});
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("hint       the actual output is in bit-reversed order: try "
                       "--actual-order=bitrev\n"),
              std::string::npos);
    // -C reads the files in the folder.
    std::filesystem::create_directory(dir / "sim");
    // A copy under the same name, so that the unchanged operand e.dat resolves inside sim as well.
    put("sim/e.dat", file("e.dat"));
    run("", {"-C", "sim", "-i", "e.dat", "e.dat"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
}

TEST_F(FftcmpRun, AgainstTheIdealTransform)
{
    // An impulse of 8 at n = 0: every bin of an 8-point transform is 8,
    // divided by 8 with a shift at every stage, by 1 without.
    put("in.dat", "8\n0\n0\n0\n0\n0\n0\n0\n");
    put("ones.dat", "1\n1\n1\n1\n1\n1\n1\n1\n");
    put("zeros.dat", "0\n0\n0\n0\n0\n0\n0\n0\n");
    put("eights.dat", "8\n8\n8\n8\n8\n8\n8\n8\n");
    run("", {"--ideal=in.dat", "ones.dat", "zeros.dat"});
    EXPECT_EQ(status, 0);
    // The second line is already the maximum error: against an ideal transform the report has no
    // "differ" line, which report_of_one has in that place.
    EXPECT_EQ(out.substr(0, 21), "points     8\nmax erro");
    run("", {"--ideal=in.dat", "--shift=none", "eights.dat", "zeros.dat"});
    EXPECT_EQ(status, 0);
    // Three digits for the three stages of 8 points. They add up to 1, so the ideal bin is 8 / 2 =
    // 4 and the actual 1 is 3 LSB away. An impulse at n = 0 has the same transform in both
    // directions and zeros.dat adds nothing, so --inverse and --imag leave the expected values
    // alone.
    run("",
        {"--ideal=in.dat",
         "--shift=100",
         "--inverse",
         "--imag=zeros.dat",
         "ones.dat",
         "zeros.dat"});
    EXPECT_EQ(status, 1);  // divided by 2 only: 4 a bin
    EXPECT_NE(out.find("max error  3.000 LSB at bin 0 real: expected 4.000, actual 1\n"),
              std::string::npos);
    // 3 cos(pi n / 2): bins 2 and 6 hold 3 x 8 / 2 / 8 = 1.5, unrounded, so
    // that --tolerance bounds a real error.
    put("cos.dat", "3\n0\n-3\n0\n3\n0\n-3\n0\n");
    // Bin 2 is rounded up to 2 and bin 6 down to 1, so each is 0.5 from the ideal 1.5, one in
    // either direction.
    put("half.dat", "0\n0\n2\n0\n0\n0\n1\n0\n");
    // The input needs its own format because cos.dat holds signed decimal words, while half.dat
    // and zeros.dat are still read as hex.
    const args half = {"--ideal=cos.dat", "--input-format=dec", "half.dat", "zeros.dat"};
    args within = half;
    // The option goes in front so that it can be replaced below as within[0]. At 0.5 the largest
    // error equals the limit and passes; at 0.4 it fails.
    within.insert(within.begin(), "--tolerance=0.5");
    run("", within);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("max error  0.500 LSB at bin 2 real: expected 1.500, actual 2\n"),
              std::string::npos);
    within[0] = "--tolerance=0.4";
    run("", within);
    EXPECT_EQ(status, 1);
    // With no --tolerance every word must lie within half an LSB of the
    // ideal: both halves rounded either way pass, a word one LSB off fails,
    // with --min-snr too.
    run("", half);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("hint       every word is within half an LSB of the ideal: rounded to "
                       "nearest\n"),
              std::string::npos);
    // Bin 6 is now 0 where the ideal is 1.5, so its error is beyond half an LSB, while bin 2 is
    // still rounded correctly.
    put("off.dat", "0\n0\n2\n0\n0\n0\n0\n0\n");
    run("", {"--ideal=cos.dat", "--input-format=dec", "off.dat", "zeros.dat"});
    EXPECT_EQ(status, 1);
    run("", {"--ideal=cos.dat", "--input-format=dec", "--min-snr=1", "half.dat", "zeros.dat"});
    EXPECT_EQ(status, 0);
    // The SNR is not what fails here. The signal is 2 x 1.5^2 = 4.5 and the noise 0.5^2 + 1.5^2 =
    // 2.5, which is 2.55 dB and above the limit of 1. The half LSB rule has to hold alongside
    // --min-snr.
    run("", {"--ideal=cos.dat", "--input-format=dec", "--min-snr=1", "off.dat", "zeros.dat"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "");
    // The JSON's list of the largest errors is "largest", and "first" as
    // before.
    run("", {"--json", "--ideal=cos.dat", "--input-format=dec", "half.dat", "zeros.dat"});
    const std::size_t first = out.find("\"first\": [");
    const std::size_t largest = out.find(", \"largest\": [");
    // Both keys have to be found before their positions are used below, since arithmetic on npos
    // would make the substrings meaningless. Hence ASSERT and not EXPECT.
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(largest, std::string::npos);
    // The offsets 9 and 13 land on the opening bracket of each list, and the length runs from the
    // first bracket to just before the comma that precedes "largest". Both lists are thus compared
    // whole, brackets included.
    EXPECT_EQ(out.substr(first + 9, largest - first - 9),
              out.substr(largest + 13, largest - first - 9));
}

TEST_F(FftcmpRun, CorrectlyRoundedIdealWordsPass)
{
    // fftref's ideal words of a 16-point signal (1000 cos(2 pi 3 n / 16) +
    // 300 sin(2 pi 5 n / 16) + (7 n^2 mod 13), rounded), each the correctly
    // rounded value of the transform divided by 16, none within 0.04 of a
    // half: they pass, and each word one LSB off, either way, fails.
    put("in.dat",
        "1000\n667\n-917\n-1028\n308\n815\n500\n-101\n-994\n-652\n930\n1041\n"
        "-293\n-809\n-488\n108\n");
    // The input is real, so the bins mirror each other: re[k] equals re[16 - k] and im[k] is the
    // negative of im[16 - k]. The cosine gives 1000 / 2 = 500 at bins 3 and 13, the sine -150 and
    // 150 at bins 5 and 11. Bin 0 is the mean of the input, 87 / 16 = 5.44, rounded to 5.
    const std::vector<int> re = {5, -1, 0, 500, 0, 0, -1, -1, 0, -1, -1, 0, 0, 500, 0, -1};
    const std::vector<int> im = {0, 0, -1, 1, 0, -150, -1, -1, 0, 1, 1, 150, 0, -1, 1, 0};
    // The words of v as a decimal file, with by added to the one at index at. A by of 0 gives v
    // unchanged, whatever at is.
    const auto words = [](const std::vector<int>& v, std::size_t at, int by) {
        std::string text;
        for (std::size_t j = 0; j < v.size(); ++j)
            text += std::to_string(v[j] + (j == at ? by : 0)) + "\n";
        return text;
    };
    put("yr.dat", words(re, 0, 0));
    put("yi.dat", words(im, 0, 0));
    const args ideal = {"--ideal=in.dat", "--input-format=dec", "--format=dec", "-q"};
    args run_args = ideal;
    run_args.insert(run_args.end(), {"yr.dat", "yi.dat"});
    run("", run_args);
    EXPECT_EQ(status, 0);
    // Even bins have their real word changed and odd bins their imaginary one, each by -1 and by
    // +1, which makes 32 runs. As no exact value is within 0.04 of a half, a correct word is at
    // most 0.46 from it and a changed one at least 0.54, beyond the half LSB that is allowed.
    for (std::size_t k = 0; k < 16; ++k)
        for (const int by : {-1, 1}) {
            put("off.dat", words(k % 2 == 0 ? re : im, k, by));
            // Started afresh from the shared options each time, so that the operands of earlier
            // runs do not pile up.
            run_args = ideal;
            if (k % 2 == 0)
                run_args.insert(run_args.end(), {"off.dat", "yi.dat"});
            else
                run_args.insert(run_args.end(), {"yr.dat", "off.dat"});
            run("", run_args);
            EXPECT_EQ(status, 1) << "bin " << k << " off by " << by;
        }
    // The words are the transform / 2^4: --exponent=4 as a number or as
    // the first line of fftref's file passes, 3 does not; a file that is no
    // exponent is trouble.
    put("e4.dat", "4\r\n");
    put("bad.dat", "four\r\n");
    const struct {
        const char* exponent;
        // With an exponent of 3 the ideal is the transform / 8, twice the words in the files: bin
        // 3 would be 1000 and not 500. none.dat is not written in this test, so that row is a file
        // that cannot be opened.
        int status;
    } exponents[] = {{"4", 0}, {"e4.dat", 0}, {"3", 1}, {"bad.dat", 2}, {"none.dat", 2}};
    for (const auto& e : exponents) {
        run_args = ideal;
        run_args.insert(run_args.end(),
                        {std::string("--exponent=") + e.exponent, "yr.dat", "yi.dat"});
        run("", run_args);
        EXPECT_EQ(status, e.status) << e.exponent << ": " << err;
    }
}

TEST_F(FftcmpRun, EmptySetsAreTrouble)
{
    put("none.dat", "");
    // A comment and an empty line hold no word, so this file counts as empty although it has bytes
    // in it.
    put("blank.dat", "// no words\n\n");
    put("one.dat", "1\n");
    const std::string none = "fftcmp: none.dat holds no words\n";
    struct row {
        args command;
        std::string err;
    };
    // The empty file stands in turn as the expected set, the actual set and the input of --ideal.
    // Two empty sets of equal size must not pass as bit-exact, and the message names the file
    // instead of comparing counts.
    const row rows[] = {
        {{"none.dat", "none.dat", "none.dat", "none.dat"}, none},
        {{"-i", "none.dat", "none.dat"}, none},
        {{"-i", "blank.dat", "e.dat"}, "fftcmp: blank.dat holds no words\n"},
        {{"-i", "e.dat", "none.dat"}, none},
        {{"--ideal=none.dat", "none.dat", "none.dat"}, none},
        {{"--ideal=one.dat", "-i", "none.dat"}, none},
    };
    for (const row& r : rows) {
        run("", r.command);
        EXPECT_EQ(status, 2) << r.err;
        EXPECT_EQ(err, r.err);
        EXPECT_EQ(out, "");
    }
}

TEST_F(FftcmpRun, TheHtmlPageIsWrittenWholeWithTheStatusOfTheReport)
{
    const args compare = {"er.dat", "ei.dat", "ar.dat", "ai.dat"};
    args with = compare;
    with.insert(with.begin(), "--html=page.html");
    run("", with);
    EXPECT_EQ(status, 1);
    // --html adds the page and changes neither the report on standard output nor the status.
    EXPECT_EQ(out, report_of_one);
    EXPECT_EQ(err, "");
    const std::string page = file("page.html");
    EXPECT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
    EXPECT_NE(page.find("<td class=\"label\">SNR</td><td class=\"text\">51.46 dB</td>"),
              std::string::npos);
    EXPECT_NE(page.find("expected: er.dat, ei.dat<br>actual: ar.dat, ai.dat</p>"),
              std::string::npos);
    // Quiet: the page alone, and the same page; bit-exact, a pass.
    put("page.html", "earlier");
    args quiet = with;
    quiet.insert(quiet.begin(), "-q");
    run("", quiet);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    // The earlier text is gone and the page matches the first one byte for byte, so -q does not
    // affect what the page holds.
    EXPECT_EQ(file("page.html"), page);
    run("", {"--html=same.html", "-i", "e.dat", "e.dat"});
    EXPECT_EQ(status, 0);
    EXPECT_NE(file("same.html").find("no error: bit-exact"), std::string::npos);
    EXPECT_NE(file("same.html").find("expected: e.dat<br>actual: e.dat</p>"), std::string::npos);
    // Trouble leaves an earlier page as it was and no temporary beside it:
    // a file that cannot be read, a report that cannot be written, a page
    // that would replace a file read, a page that cannot be written.
    put("page.html", "earlier");
    // Taken once the earlier page is in place; the later comparisons with it cover the whole run
    // of failures in between.
    const std::string before = snapshot();
    run("", {"--html=page.html", "-i", "e.dat", "missing.dat"});
    EXPECT_EQ(status, 2);
    // On Linux every write to /dev/full fails with "No space left on device". The report cannot be
    // delivered, so the page must not replace the earlier one either.
    setup.stdout_to = "/dev/full";
    run("", with);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "fftcmp: standard output: No space left on device\n");
    // Without this the runs below would still write to /dev/full and fail for that reason instead
    // of their own.
    setup.stdout_to.clear();
    run("", {"--html=ar.dat", "er.dat", "ei.dat", "ar.dat", "ai.dat"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "fftcmp: --html=ar.dat is ar.dat, a file read\n");
    // The same file as the operand e.dat under another spelling, so comparing the names as text
    // would not be enough to protect it.
    run("", {"--html=./e.dat", "-i", "e.dat", "a.dat"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(snapshot(), before);
    run("", {"--html=nowhere/page.html", "-i", "e.dat", "a.dat"});
    EXPECT_EQ(status, 2);
    // The folder nowhere does not exist. The report is held back too: a page that cannot be
    // written leaves standard output empty.
    EXPECT_EQ(out, "");
    EXPECT_EQ(snapshot(), before);
    run("", {"--html=", "-i", "e.dat", "a.dat"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.substr(0, 43), "fftcmp: --html: a file name cannot be empty");
}

TEST_F(FftcmpRun, TroubleIsStatusTwo)
{
    put("short.dat", "0064\nFF38\n012C\n");
    put("bad.dat", "0064\nFF38\n12G4\n0000\n");
    put("odd.dat", "1\n2\n3\n");
    put("five.dat", "1\n2\n3\n4\n5\n");
    put("q31.dat", "00640000\nFF380000\n012C0000\n00000000\n");
    put("in5.dat", "0001\n0002\n0003\n0004\n0005\n");
    struct row {
        args command;
        std::string err;
    };
    const std::string try_help = "Try 'fftcmp --help' for more information.\n";
    // Messages about the command line itself end with the pointer to --help; those about the
    // contents of files or about a value that does not suit them do not. The texts are compared
    // whole, so a change of wording in the program has to be made here as well.
    const row rows[] = {
        {{"er.dat", "ei.dat", "ar.dat"},
         "fftcmp: missing operand after 'ar.dat': 4 files expected\n" + try_help},
        {{}, "fftcmp: missing operands: 4 files expected\n" + try_help},
        {{"-i", "e.dat", "a.dat", "x"}, "fftcmp: extra operand 'x'\n" + try_help},
        {{"--bogus", "-i", "e.dat", "a.dat"}, "fftcmp: unrecognized option '--bogus'\n" + try_help},
        {{"--imag=ei.dat", "-i", "e.dat", "a.dat"},
         "fftcmp: option '--imag' needs '--ideal'\n" + try_help},
        {{"--format=coe", "-i", "e.dat", "a.dat"},
         "fftcmp: invalid argument 'coe' for '--format'; valid arguments are 'hex', 'bin', "
         "'dec'\n" +
             try_help},
        {{"--width=33", "-i", "e.dat", "a.dat"},
         "fftcmp: --width: \"33\" is not a whole number from 2 to 32\n" + try_help},
        {{"--tolerance=-1", "-i", "e.dat", "a.dat"},
         "fftcmp: --tolerance: '-1' is not a non-negative decimal number\n" + try_help},
        {{"--min-snr=inf", "-i", "e.dat", "a.dat"},
         "fftcmp: --min-snr: 'inf' is not a finite decimal number\n" + try_help},
        {{"--actual-order=reversed", "-i", "e.dat", "a.dat"},
         "fftcmp: invalid argument 'reversed' for '--actual-order'; valid arguments are "
         "'natural', 'bitrev'\n" +
             try_help},
        {{"-i", "e.dat", "missing.dat"}, "fftcmp: missing.dat: No such file or directory\n"},
        {{"er.dat", "ei.dat", "bad.dat", "ai.dat"},
         "fftcmp: bad.dat:3: \"12G4\" is not a word of 16 bits in hex\n"},
        // Q31 words read at 16 bits: the width their digits make named.
        {{"er.dat", "ei.dat", "q31.dat", "ai.dat"},
         "fftcmp: q31.dat:1: \"00640000\" is not a word of 16 bits in hex: its 8 digits make a "
         "word of 32 bits ('--width=32'?)\n"},
        {{"--fit=q31.dat", "ar.dat", "ai.dat"},
         "fftcmp: q31.dat:1: \"00640000\" is not a word of 16 bits in hex: its 8 digits make a "
         "word of 32 bits ('--input-width=32'?)\n"},
        // sampgen's N + 1 samples for -n N.
        {{"--ideal=in5.dat", "ar.dat", "ai.dat"},
         "fftcmp: the input (in5.dat) holds 5 points, the actual output (ar.dat, ai.dat) 4: one "
         "more, as sampgen writes for '-n 4' without '--exact' ('sampgen --exact' writes 4)\n"},
        {{"er.dat", "ei.dat", "short.dat", "short.dat"},
         "fftcmp: the expected set (er.dat, ei.dat) holds 4 points, the actual one (short.dat, "
         "short.dat) 3\n"},
        {{"er.dat", "short.dat", "ar.dat", "ai.dat"},
         "fftcmp: er.dat holds 4 words, short.dat 3\n"},
        {{"-i", "e.dat", "odd.dat"},
         "fftcmp: odd.dat holds 3 words, an odd count: not real and imaginary words in turn\n"},
        {{"--actual-order=bitrev", "--format=dec", "five.dat", "five.dat", "five.dat", "five.dat"},
         "fftcmp: --actual-order=bitrev needs a number of points that is a power of two, not "
         "5\n"},
        {{"--ideal=short.dat", "ar.dat", "ai.dat"},
         "fftcmp: the input (short.dat) holds 3 points, the actual output (ar.dat, ai.dat) 4\n"},
        {{"--ideal=er.dat", "--shift=111", "ar.dat", "ai.dat"},
         "fftcmp: --shift=111 has 3 digits; 4 points have 2 stages\n"},
        {{"-C", "nowhere", "-i", "e.dat", "a.dat"}, "fftcmp: nowhere: No such file or directory\n"},
        {{"--fit=er.dat", "--ideal=er.dat", "ar.dat", "ai.dat"},
         "fftcmp: option '--fit' does not go with '--ideal'\n" + try_help},
        {{"--fit=er.dat", "--tolerance=1", "ar.dat", "ai.dat"},
         "fftcmp: option '--fit' does not go with '--tolerance'\n" + try_help},
        {{"--fit=er.dat", "er.dat", "ei.dat", "ar.dat", "ai.dat"},
         "fftcmp: extra operand 'ar.dat'\n" + try_help},
        {{"--fit=five.dat", "--format=dec", "five.dat", "five.dat"},
         "fftcmp: --fit: the fixed model takes a power of two from 2 to 16777216 points, not "
         "5\n"},
        {{"--fit=er.dat", "--input-width=20", "ar.dat", "ai.dat"},
         "fftcmp: --fit: the actual words (16 bits; '--width') are narrower than the input (20 "
         "bits; '--input-width')\n"},
        {{"--fit=short.dat", "ar.dat", "ai.dat"},
         "fftcmp: the input (short.dat) holds 3 points, the actual output (ar.dat, ai.dat) 4\n"},
    };
    for (const row& r : rows) {
        run("", r.command);
        EXPECT_EQ(status, 2) << r.err;
        EXPECT_EQ(err, r.err);
        // Trouble must be found before any of the report is written, or a reader of standard
        // output could take part of it for a result.
        EXPECT_EQ(out, "") << r.err;
    }
    // A report that cannot be written is trouble too.
    setup.stdout_to = "/dev/full";
    run("", {"-i", "e.dat", "a.dat"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "fftcmp: standard output: No space left on device\n");
}

// Sets of 2^16 bins, as many as a step of the comparison's progress.
TEST_F(FftcmpRun, ProgressOnATerminalAloneAndAMessageOnACleanLine)
{
    std::string words;
    // One set of 65536 words serves as all four files, so expected and actual are bit-exact and
    // only the progress is under test.
    for (int k = 0; k < 65536; ++k)
        words += k % 5 == 0 ? "0100\n" : "FF00\n";
    for (const char* name : {"br.dat", "bi.dat", "cr.dat", "ci.dat"})
        put(name, words);
    expect_progress({"br.dat", "bi.dat", "cr.dat", "ci.dat"}, {"reading", "comparing"});
    expect_progress({"--ideal=br.dat", "cr.dat", "ci.dat"}, {"reading", "comparing"});
    // --fit's search on 64 points, its datapaths the phase's steps.
    put("s64.dat", words.substr(0, std::size_t{64} * 5));
    // Each line is 4 digits and a newline, 5 characters, so 64 x 5 characters are exactly 64
    // words. --fit takes powers of two only, which 64 is.
    expect_progress({"--fit=s64.dat", "s64.dat", "s64.dat"}, {"reading", "fitting"});

    put("ci.dat", words + "12G4\n");
    setup.err = err_to::terminal;
    setup.env = {"FFTDATA_PROGRESS_DELAY=0"};
    run("", {"br.dat", "bi.dat", "cr.dat", "ci.dat"});
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("fftcmp: reading "), std::string::npos) << err;
    // err holds everything that was sent to the terminal, the progress included. screen(err) must
    // come down to the message alone, with no remains of the progress line before or after it.
    EXPECT_EQ(screen(err), "fftcmp: ci.dat:65537: \"12G4\" is not a word of 16 bits in hex\n")
        << err;
    // -q: nothing, on a terminal too.
    run("", {"-q", "br.dat", "bi.dat", "cr.dat", "cr.dat"});
    // ci.dat now ends in a bad word, so cr.dat is given twice; it holds the same words, and the
    // sets are still bit-exact.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
}

TEST_F(FftcmpRun, StandardInputAndPackedSets)
{
    // "-" is standard input, in any place; the report names it as given.
    run(file("ar.dat"), {"er.dat", "ei.dat", "-", "ai.dat"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, report_of_one);
    run(file("a.dat"), {"--json", "-i", "e.dat", "-"});
    // rfind with position 0 can match at the very start only, so this checks a prefix without
    // searching the rest.
    EXPECT_EQ(out.rfind("{\"files\": [\"e.dat\", \"-\"], ", 0), 0u) << out;
    put("in.dat", "8\n0\n0\n0\n0\n0\n0\n0\n");
    put("ones.dat", "1\n1\n1\n1\n1\n1\n1\n1\n");
    put("zeros.dat", "0\n0\n0\n0\n0\n0\n0\n0\n");
    run(file("in.dat"), {"--ideal=-", "ones.dat", "zeros.dat"});
    EXPECT_EQ(status, 0) << err;
    // Packed: the words of e.dat and a.dat in pairs, {re, im} a line, the
    // same report; the input of --ideal packed too.
    put("ep.dat", "00640000\nFF380000\n012C0005\n00000007\n");
    put("ap.dat", "// {re, im}\n00640000\nFF380000\n012D0005\n00000007\n");
    run("", {"--packed", "ep.dat", "ap.dat"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, report_of_one);
    put("inp.dat", "00080000\n0\n0\n0\n0\n0\n0\n0\n");
    // Leading zeros may be left out of a packed word as well: 10000 is a real part of 1 over an
    // imaginary part of 0000.
    put("onesp.dat", "10000\n10000\n10000\n10000\n10000\n10000\n10000\n10000\n");
    run("", {"--packed", "--ideal=inp.dat", "onesp.dat"});
    EXPECT_EQ(status, 0) << err;
    // An option is still recognized after the operands, and a lone "-" among them is an operand.
    run(file("onesp.dat"), {"--packed", "--ideal=inp.dat", "-", "--format=hex"});
    EXPECT_EQ(status, 0) << err;
    // Trouble: standard input twice, layouts together, counts.
    const std::string try_help = "Try 'fftcmp --help' for more information.\n";
    // Two uses of "-" are refused wherever they stand, as --ideal's input or as an operand. In
    // messages about contents the file is called "standard input", whereas the report keeps the
    // "-" that was given.
    const std::vector<std::pair<args, std::string>> rows = {
        {{"-", "ei.dat", "-", "ai.dat"},
         "fftcmp: standard input ('-') can be read as one file only, not 2\n" + try_help},
        {{"--ideal=-", "-i", "-"},
         "fftcmp: standard input ('-') can be read as one file only, not 2\n" + try_help},
        {{"--packed", "-i", "ep.dat", "ap.dat"},
         "fftcmp: options '--interlaced' and '--packed' are two layouts of a set: give one\n" +
             try_help},
        {{"--packed", "--ideal=inp.dat", "--imag=inp.dat", "ap.dat"},
         "fftcmp: option '--imag' and '--packed' both give the imaginary part\n" + try_help},
        {{"--packed", "ep.dat", "onesp.dat"},
         "fftcmp: the expected set (ep.dat) holds 4 points, the actual one (onesp.dat) 8\n"},
        {{"--ideal=in.dat", "ar.dat", "-"},
         "fftcmp: the input (in.dat) holds 8 points, the actual output (ar.dat, standard "
         "input) 4\n"},
    };
    for (const auto& [command, message] : rows) {
        // The input is the 4 words of ai.dat. Only the last row gets as far as counting them,
        // against the 8 points of in.dat.
        run(file("ai.dat"), command);
        EXPECT_EQ(status, 2) << message;
        EXPECT_EQ(err, message);
    }
    run("1\n2\n3\nxyz\n", {"-", "ei.dat", "ar.dat", "ai.dat"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "fftcmp: standard input:4: \"xyz\" is not a word of 16 bits in hex\n");
}

// Endless input ends at the first word past the most, status 2, under a
// limit of memory too.
TEST_F(FftcmpRun, EndlessInputIsRefused)
{
    const std::string prog = std::string("'") + FFTCMP_EXE + "'";
    // ulimit -v counts in KiB, so this is about 2 GB of address space. A sanitized build reserves
    // far more than that for its own bookkeeping and could not start under the limit.
    const std::string limit = sanitized_build() ? "" : "ulimit -v 2000000 && ";
    const std::string message = ":16777217: more than 16777216 words: fftcmp compares at most "
                                "16777216 points\n";
    int rc = 0;
    // x, y and z are never created. The message is about the first file alone, so its endless
    // input is refused before the missing ones are reported. The status of the pipeline is that of
    // its last command, the program.
    std::string log = shell(limit + "yes 0000 | " + prog + " - x y z", dir, &rc);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(log, "fftcmp: standard input" + message);
    // The same stream opened by its path: the limit holds for it too, and the message gives the
    // name as it was typed.
    log = shell(limit + "yes 0000 | " + prog + " /dev/stdin x y z", dir, &rc);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(log, "fftcmp: /dev/stdin" + message);
}

TEST_F(FftcmpRun, HelpAndVersionTouchNoFileAndAgreeWithThePage)
{
    // No operands follow -i, which would otherwise be an error, so --help has to be answered
    // before the operands are counted.
    expect_help({"-i", "--help"}, 67, FFTCMP_PAGE, "fftcmp -i expected.dat actual.dat");
}

}  // namespace
