// The built program, run in a fresh folder with its answers on standard
// input; files and console text compared byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Everything the dialogue prints up to its second question. A run that fails after that point
// without a closing message leaves exactly this on standard output, so many tests compare against
// it alone. The spelling has to follow the program's text byte for byte.
const std::string head = "Quarvel Twiddle Generator for FFT's\t Version 1.00\n"
                         "Built only from this project's own code and the C++ standard library, "
                         "each under its licence.\n"
                         "\n"
                         "Enter number of FFT points\n"
                         "\nEnter twiddle factor format option\n"
                         "1.  Real and Imaginary twiddles in seperate files (as in RAD 2)\n"
                         "2.  Real and Imaginary twiddles interlaced in same file (as in RAD 4)\n";
const std::string done1 =
    "\nReal Twiddles in file twid_real.dat\nImaginary Twiddles in file twid_imag.dat\n";
const std::string done2 = "\nTwiddles in file twids.dat\n";

// Lines with CR LF ends.
std::string lines(const std::vector<const char*>& words)
{
    std::string s;
    for (const char* w : words)
        s += std::string(w) + "\r\n";
    return s;
}

// Each test calls run() with the answers and then reads the exit status, the console text and the
// files through the base class.
class CoefgenRun : public program_test {
protected:
    CoefgenRun() : program_test(COEFGEN_EXE) {}
};

using names = std::vector<std::string>;

TEST_F(CoefgenRun, SeparateFilesOfEightPoints)
{
    // 8 points give 8 / 2 = 4 entries, at 0, 45, 90 and 135 degrees. Entry 1 is 32767 x cos 45 =
    // 23169.8, rounded to 23170 = 5A82 hex; the 16-bit value fills the top of the 24-bit word,
    // hence 5A8200.
    run("8\n1\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, head + done1);
    EXPECT_EQ(files(), (names{"twid_imag.dat", "twid_real.dat"}));
    EXPECT_EQ(file("twid_real.dat"), lines({"7FFF00", "5A8200", "000000", "A57E00"}));
    EXPECT_EQ(file("twid_imag.dat"), lines({"000000", "A57E00", "800100", "A57E00"}));
}

TEST_F(CoefgenRun, InterlacedFileOfEightPoints)
{
    // A blank between the answers and no final newline serve as well as separate lines, since
    // answers are split at any white space.
    run("8 2");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, head + done2);
    EXPECT_EQ(files(), (names{"twids.dat"}));
    EXPECT_EQ(
        file("twids.dat"),
        lines({"7FFF00", "000000", "5A8200", "A57E00", "000000", "800100", "A57E00", "A57E00"}));
}

TEST_F(CoefgenRun, FivePointsHaveTwoEntries)
{
    // 5 / 2 is cut to 2 entries. Entry 1 is at 72 degrees: 32767 x cos 72 = 10125.6, rounded to
    // 10126 = 278E hex.
    run("5 1");
    EXPECT_EQ(file("twid_real.dat"), lines({"7FFF00", "278E00"}));
    EXPECT_EQ(file("twid_imag.dat"), lines({"000000", "864500"}));
}

TEST_F(CoefgenRun, TableOf1024Points)
{
    run("1024 1");
    EXPECT_EQ(status, 0);
    const std::string re = file("twid_real.dat");
    const std::string im = file("twid_imag.dat");
    // Six hex digits with CR LF make 8 bytes a word, so entry k starts at byte 8 k.
    ASSERT_EQ(re.size(), 512u * 8u);
    ASSERT_EQ(im.size(), 512u * 8u);
    auto entry = [](const std::string& s, std::size_t k) { return s.substr(k * 8, 8); };
    EXPECT_EQ(entry(re, 1), "7FFE00\r\n");
    EXPECT_EQ(entry(im, 1), "FF3700\r\n");
    // Entry 256 of 1024 is a quarter turn: the cosine is 0 and the negated sine -32767 = 8001 hex.
    EXPECT_EQ(entry(re, 256), "000000\r\n");
    EXPECT_EQ(entry(im, 256), "800100\r\n");
    EXPECT_EQ(entry(re, 511), "800200\r\n");
    EXPECT_EQ(entry(im, 511), "FF3700\r\n");
    // The interlaced file holds the same words, real and imaginary in turn.
    run("1024 2");
    const std::string both = file("twids.dat");
    ASSERT_EQ(both.size(), 1024u * 8u);
    for (std::size_t k = 0; k < 512; ++k) {
        ASSERT_EQ(entry(both, 2 * k), entry(re, k)) << k;
        ASSERT_EQ(entry(both, 2 * k + 1), entry(im, k)) << k;
    }
}

TEST_F(CoefgenRun, SmallAndNegativePointCountsGiveTheAngleZeroEntry)
{
    // Half of each count, cut towards zero, is below 2, which leaves the angle-0 entry alone;
    // -32768 is also the lowest answer that parse_int accepts.
    for (const char* npts : {"3", "2", "1", "0", "-1", "-8", "-32768"}) {
        run(std::string(npts) + " 1");
        EXPECT_EQ(status, 0) << npts;
        EXPECT_EQ(file("twid_real.dat"), lines({"7FFF00"})) << npts;
        EXPECT_EQ(file("twid_imag.dat"), lines({"000000"})) << npts;
        run(std::string(npts) + " 2");
        EXPECT_EQ(file("twids.dat"), lines({"7FFF00", "000000"})) << npts;
    }
}

TEST_F(CoefgenRun, LargestPointCount)
{
    run("32767 2");
    EXPECT_EQ(status, 0);
    // 32767 / 2 is cut to 16383 entries, each a real and an imaginary word of 8 bytes.
    EXPECT_EQ(file("twids.dat").size(), 2u * 16383u * 8u);
}

TEST_F(CoefgenRun, ProgressOnATerminalAlone)
{
    // 65536 points are beyond the 32767 of the default arithmetic and need --exact. Both tables
    // take more than one block of 4096 entries: 32768 entries here, 8192 in the next run.
    expect_progress({"-n", "65536", "--exact"}, {"twiddles"});
    expect_progress({"-n", "16384", "-i"}, {"twiddles"});
}

TEST_F(CoefgenRun, InvalidOptionCreatesAndChangesNoFile)
{
    put("twids.dat", "old bytes\n");
    // These are whole numbers, so ask_int accepts them and the dialogue itself refuses them,
    // before a file is opened.
    for (const char* opt : {"3", "0", "-1"}) {
        run(std::string("8 ") + opt);
        EXPECT_EQ(status, 1) << opt;
        EXPECT_EQ(out, head + "ERROR --- invalid option specified\n") << opt;
        EXPECT_EQ(err,
                  std::string("coefgen: twiddle factor format option: ") + opt +
                      " is neither 1 nor 2\n")
            << opt;
        EXPECT_EQ(files(), (names{"twids.dat"})) << opt;
        EXPECT_EQ(file("twids.dat"), "old bytes\n") << opt;
    }
}

TEST_F(CoefgenRun, RefusedAnswersCreateNoFile)
{
    struct row {
        const char* answers;
        const char* message;
    };
    const row rows[] = {
        {"", "coefgen: number of FFT points: the input ended before this answer\n"},
        {"abc 1",
         "coefgen: number of FFT points: \"abc\" is not a whole number from -32768 to 32767\n"},
        {"8.5 1", "coefgen: number of FFT points: \"8.5\" is not a whole number"},
        {"1e3 1", "coefgen: number of FFT points: \"1e3\" is not a whole number"},
        {"0x10 1", "coefgen: number of FFT points: \"0x10\" is not a whole number"},
        {"70000 1", "coefgen: number of FFT points: \"70000\" is not a whole number"},
        {"8", "coefgen: twiddle factor format option: the input ended before this answer\n"},
        {"8 one", "coefgen: twiddle factor format option: \"one\" is not a whole number"},
    };
    for (const row& r : rows) {
        run(r.answers);
        EXPECT_EQ(status, 1) << r.answers;
        // Only the length of the row's message is compared, which lets most rows leave out the
        // range at the end.
        EXPECT_EQ(err.substr(0, std::strlen(r.message)), r.message) << r.answers;
        EXPECT_TRUE(files().empty()) << r.answers;
    }
}

TEST_F(CoefgenRun, FilesThatCannotBeCreatedOrWrittenAreReported)
{
    // The sibling of a file that cannot be opened is left as it was.
    put("twid_real.dat", "old words\r\n");
    // A directory under the output's name makes the open fail even for root.
    fs::create_directory(dir / "twid_imag.dat");
    run("8 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "coefgen: twid_imag.dat: Is a directory\n");
    EXPECT_EQ(out, head);
    EXPECT_EQ(file("twid_real.dat"), "old words\r\n");
    fs::remove(dir / "twid_imag.dat");
    fs::remove(dir / "twid_real.dat");
    // Leaves both files with the 8-point table, so that a write by the 16-point run below would
    // show in the snapshot.
    run("8 1");
    ASSERT_EQ(status, 0);
    // Root is not held back by permission bits, so the refusal cannot be provoked there.
    if (geteuid() != 0) {
        fs::permissions(dir / "twid_imag.dat", fs::perms::owner_read);
        const std::string before = snapshot();
        run("16 1");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "coefgen: twid_imag.dat: Permission denied\n");
        EXPECT_EQ(snapshot(), before);
        fs::permissions(dir / "twid_imag.dat", fs::perms::owner_all);
    }
    fs::remove(dir / "twid_imag.dat");
    fs::remove(dir / "twid_real.dat");

    fs::create_directory(dir / "twids.dat");
    run("8 2");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "coefgen: twids.dat: Is a directory\n");
    EXPECT_EQ(out, head);
    fs::remove(dir / "twids.dat");

    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The open succeeds through the link and the writes then fail for lack of space, which tests
    // the error path after opening.
    fs::create_symlink("/dev/full", dir / "twids.dat");
    run("8 2");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "coefgen: twids.dat: No space left on device\n");
    EXPECT_EQ(out, head);
    fs::remove(dir / "twid_real.dat");
    fs::create_symlink("/dev/full", dir / "twid_real.dat");
    run("8 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "coefgen: twid_real.dat: No space left on device\n");
    EXPECT_EQ(out, head);
}

// A hostile surroundings: closed descriptors, a console that cannot be
// written, a file size limit, and endless input.
TEST_F(CoefgenRun, HostileSurroundingsCostNoFileAndMixNothing)
{
    put("twids.dat", "old words\r\n");
    const std::string before = snapshot();
    struct row {
        const char* what;
        run_setup s;
        const char* err;
    };
    const row rows[] = {
        {"closed stdout", {.close_out = true}, "coefgen: standard output: Bad file descriptor\n"},
        {"full stdout", {.stdout_to = "/dev/full"}, "coefgen: standard output: No space left"},
        {"broken pipe", {.broken_pipe = true}, "coefgen: standard output: Broken pipe\n"},
        {"endless input", {.stdin_from = "/dev/zero"}, "coefgen: number of FFT points: \"\\x00"},
    };
    for (const row& r : rows) {
        // Replaces the whole setup, so nothing of the row before carries over.
        setup = r.s;
        run("8 2");
        EXPECT_EQ(status, 1) << r.what;
        EXPECT_EQ(err.substr(0, std::strlen(r.err)), r.err) << r.what;
        EXPECT_EQ(snapshot(), before) << r.what;
    }
    // A closed standard error: the refusal and the invalid option stay out
    // of the files.
    setup = {.close_err = true};
    run("8 x");
    EXPECT_EQ(status, 1);
    run("8 3");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(snapshot(), before);
    run("8 2");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(
        file("twids.dat"),
        lines({"7FFF00", "000000", "5A8200", "A57E00", "000000", "800100", "A57E00", "A57E00"}));
    // A file size limit is a write error, reported once; the file of the
    // last run stays.
    const std::string last = snapshot();
    // 1024 points interlaced are 512 entries of two words, and 1024 words on lines of their own
    // cannot fit in 1000 bytes.
    setup = {.fsize_limit = 1000};
    run("", {"-n", "1024", "-i"});
    EXPECT_EQ(status, 1);
    // Passing the limit raises SIGXFSZ, which by default kills the process; 0 here means that the
    // program ended by itself and could report the error.
    EXPECT_EQ(sig, 0);
    EXPECT_EQ(err, "coefgen: twids.dat: File too large\n");
    EXPECT_EQ(snapshot(), last);
}

// The dialogue puts its files in place only once its closing message has
// gone out: a console that fails after the last answer costs no file.
TEST_F(CoefgenRun, AConsoleThatFailsAtTheEndCostsNoFile)
{
    put("twids.dat", "old words\r\n");
    const std::string before = snapshot();
    // The input stays open, so the test can hold back the second answer until it has closed the
    // reading end of the output.
    setup.held_input = true;
    setup.piped_output = true;
    const pid_t pid = start("");
    ASSERT_EQ(write(held_fd, "8\n", 2), 2);
    std::string got(head.size(), '\0');  // the prompts, up to the last question
    std::size_t n = 0;
    // A read from a pipe may return only part of the text. All the prompts have to be taken before
    // the pipe is closed, or a prompt would fail instead of the closing message.
    while (n < got.size()) {
        const auto r = read(out_fd, got.data() + n, got.size() - n);
        ASSERT_GT(r, 0);
        n += static_cast<std::size_t>(r);
    }
    EXPECT_EQ(got, head);
    close(out_fd);
    out_fd = -1;
    // The last answer lets the table be computed and written; the closing message is then the
    // first output to meet the broken pipe.
    ASSERT_EQ(write(held_fd, "2\n", 2), 2);
    finish(pid);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "coefgen: standard output: Broken pipe\n");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CoefgenRun, EveryStopSignalEndsTheRunAndCostsNoFile)
{
    // A FIFO without a reader holds the run in open.
    put("twid_real.dat", "old words\r\n");
    ASSERT_EQ(mkfifo((dir / "twid_imag.dat").c_str(), 0600), 0);
    const std::string before = snapshot();
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
        const pid_t pid = start("", {"-n", "1024"});
        // Gives the program time to reach the blocking open before the signal is sent.
        usleep(50000);
        kill(pid, s);
        finish(pid);
        // The run has to die of the signal itself, not exit with a status of its own, so that its
        // parent sees the true cause.
        EXPECT_EQ(sig, s);
        EXPECT_EQ(snapshot(), before) << s;
    }
}

TEST_F(CoefgenRun, TwoNamesOfOneFileAreRefused)
{
    put("twid_real.dat", "old words\r\n");
    // The two names differ as text but lead to one file, where one table would replace the other;
    // comparing the names would not notice it.
    fs::create_symlink("twid_real.dat", dir / "twid_imag.dat");
    const std::string before = snapshot();
    run("", {"-n", "8"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "coefgen: twid_real.dat and twid_imag.dat are the same file\n");
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
