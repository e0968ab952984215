// The command line of the built program: tables given by options against
// the same tables through the dialogue, usage errors, refused values,
// --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using args = std::vector<std::string>;

// The fixture hands program_test the path of the built program; run then takes the text for
// standard input and the arguments, and leaves status, out and err to compare.
class CoefgenOptions : public program_test {
protected:
    CoefgenOptions() : program_test(COEFGEN_EXE) {}
};

// Each row makes its table twice, first from the answers on standard input and then from the
// options with nothing to read, and compares the two snapshots of the folder.
TEST_F(CoefgenOptions, OptionsMakeTheTableOfTheDialogueSilently)
{
    struct row {
        const char* answers;
        args options;
    };
    // The rows also cover what getopt_long accepts: a value attached to its letter (-n8), long
    // names cut short (--poi, --inter) and options in any order. Of -i and -s the later one
    // counts, so "-i -s" gives the separate files of answer 1.
    const row rows[] = {
        {"8 1", {"-n", "8"}},
        {"8 1", {"--points=8", "--separate"}},
        {"8 2", {"-n8", "-i"}},
        {"1024 2", {"--points", "1024", "-s", "--interlaced"}},
        {"5 1", {"-n", "5", "-i", "-s"}},
        {"3 2", {"-i", "-n", "3"}},
        {"-8 1", {"--points=-8"}},
        {"0 2", {"-n", "0", "-i"}},
        {"32767 1", {"-n", "32767"}},
        {"12288 2", {"--poi=12288", "--inter"}},
        {"1000 1", {"-C", ".", "-n", "1000"}},
    };
    for (const row& r : rows) {
        run(r.answers);
        ASSERT_EQ(status, 0) << r.answers;
        const std::string before = snapshot();
        // Without this removal a run by options that wrote nothing would still match, because the
        // dialogue's files would be there.
        for (const std::string& name : files())
            fs::remove(dir / name);
        run("", r.options);
        EXPECT_EQ(status, 0) << r.answers;
        EXPECT_EQ(out, "") << r.answers;
        EXPECT_EQ(err, "") << r.answers;
        EXPECT_EQ(snapshot(), before) << r.answers;
        // A file left here would enter the next row's first snapshot but not its second: twids.dat
        // of an interlaced row, say, before a row with separate files.
        for (const std::string& name : files())
            fs::remove(dir / name);
    }
}

TEST_F(CoefgenOptions, DirectoryAloneKeepsTheDialogue)
{
    fs::create_directory(dir / "data");
    run("8 2", {"--directory", "data"});
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Twiddles in file twids.dat"), std::string::npos);
    // 8 points make 4 twiddles, interlaced as 8 words, each a line of 8 characters: six digits, CR
    // and LF.
    EXPECT_EQ(read_file(dir / "data" / "twids.dat").size(), 8u * 8u);
    EXPECT_EQ(files(), args{"data"});
}

TEST_F(CoefgenOptions, UsageErrorsAndRefusedValuesTouchNoFile)
{
    struct row {
        args a;
        int status;
        const char* message;
    };
    // Status 2 is for a command line that is wrong in form, 1 for a well-formed one whose value is
    // refused. 65536 is a power of two within the range of --exact, so its message adds the hint
    // that 70000 does not get.
    const row rows[] = {
        {{"--bogus"}, 2, "unrecognized option '--bogus'"},
        {{"-x"}, 2, "invalid option -- 'x'"},
        {{"-n"}, 2, "option requires an argument -- 'n'"},
        {{"--points"}, 2, "option '--points' requires an argument"},
        {{"-i"}, 2, "option '--points' is required"},
        {{"-n", "8", "-n", "16"}, 2, "option '--points' given more than once"},
        {{"-n", "8", "1"}, 2, "unexpected argument '1'"},
        {{"-n", "1e3"}, 1, "--points: \"1e3\" is not a whole number from -32768 to 32767"},
        {{"-n", "70000"}, 1, "--points: \"70000\" is not a whole number from -32768 to 32767"},
        {{"-n", "65536"},
         1,
         "--points: \"65536\" is not a whole number from -32768 to 32767; --exact takes the powers "
         "of two up to 16777216"},
        {{"-n", "8", "-C", "nowhere"}, 1, "nowhere: No such file or directory"},
    };
    // An existing file under an output name shows up a run that truncates or rewrites it before
    // refusing.
    put("twids.dat", "old words\r\n");
    const std::string before = snapshot();
    for (const row& r : rows) {
        // The answers stand ready on standard input, so a run that fell back to the dialogue would
        // produce output and files and fail the checks below.
        run("8 2", r.a);
        EXPECT_EQ(status, r.status) << r.message;
        EXPECT_EQ(out, "") << r.message;
        const std::string tail =
            r.status == 2 ? "\nTry 'coefgen --help' for more information.\n" : "\n";
        EXPECT_EQ(err, std::string("coefgen: ") + r.message + tail);
        EXPECT_EQ(snapshot(), before) << r.message;
    }
}

TEST_F(CoefgenOptions, HelpAndVersionTouchNoFileAndAgreeWithThePage)
{
    expect_help({"-n", "8", "--help"}, 15, COEFGEN_PAGE, "coefgen -n 1024 -i");
    // The points given before --help would be enough for a table, so an empty folder shows that
    // help ends the run first.
    EXPECT_TRUE(files().empty());
}

TEST_F(CoefgenOptions, ExactTwiddlesInBothLayouts)
{
    run("", {"-n", "12", "--exact"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
    // Entry 1 is cos 30 degrees x 32767 = 28377.05, so 28377 or 6ED9; entry 2 is exactly 16383.5
    // and goes away from zero to 4000.
    EXPECT_EQ(file("twid_real.dat"),
              "7FFF00\r\n6ED900\r\n400000\r\n000000\r\nC00000\r\n912700\r\n");
    EXPECT_EQ(file("twid_imag.dat"),
              "000000\r\nC00000\r\n912700\r\n800100\r\n912700\r\nC00000\r\n");
    run("", {"-n", "12", "-i", "--exact"});
    // 32 characters are four lines, the first two twiddles, each with its real word before its
    // imaginary one.
    EXPECT_EQ(file("twids.dat").substr(0, 32), "7FFF00\r\n000000\r\n6ED900\r\nC00000\r\n");
    run("8 1", {"--exact"});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err,
              "coefgen: option '--exact' needs the values as options (-n)\n"
              "Try 'coefgen --help' for more information.\n");
}

}  // namespace
