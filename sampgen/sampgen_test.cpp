// The built program, run in a fresh folder with its answers on standard
// input; files and console text compared byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using args = std::vector<std::string>;

// Compared byte for byte with what the program prints, spelling and line breaks included, so any
// change to these texts must match a change of the dialogue itself. The tests join them in the
// order in which the questions appear.
const std::string banner = "Digital Waveform Sampler And Data Generator\n\n"
                           "Generates A Composite Waveform From Up To\n"
                           "Ten Cosine Waves Of Equal Amplitude\n\n"
                           "Data File input.dat Contains 16-Bit Samples\n"
                           "Data File param.dat Contains signal paramemters\n";
const std::string ask_fsmp =
    "Please enter the sampling frequency\nAssume All Frequencies Are In Hertz\n";
const std::string ask_j =
    "Please enter the number of waves to be sampled\nMaximum Number Of Waves Is 10\n";
const std::string ask_nsmp = "Please enter the number of samples\n";
const std::string ask_exp = "Please enter the number of guard bits\n";
const std::string ask_bin = "Output data file in hex or binary? (0 for binary, 1 for hex)\n";

// Waves are numbered from 1 in the prompts, as they are in param.dat and in the messages for
// refused answers.
std::string ask_wave(int i)
{
    return "Please enter the frequency for wave " + std::to_string(i) + "\n";
}

// Hands the built program's path to program_test. Each run() then leaves its results in status,
// sig, out and err, which the next run() replaces, while the files stay in the folder until a test
// changes them.
class SampgenRun : public program_test {
protected:
    SampgenRun() : program_test(SAMPGEN_EXE) {}
};

// The log of the answers 8000, 1, 1000, 8, 0. Frequencies are padded to six places and sample
// counts to four, and each line ends in CR LF. The output format is not logged, so runs in hex, in
// binary or with a refused format can share this text.
const std::string typical_param = "Sampling Frequency =   8000 Hertz\r\n"
                                  "Frequency of Wave 1 =   1000 Hertz\r\n"
                                  "Number of samples =    8\r\n"
                                  "Guard bits = 0\r\n";

TEST_F(SampgenRun, TypicalRunWritesBothFilesAndTheWholeDialogue)
{
    run("8000\n1\n1000\n8\n0\n1\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, banner + ask_fsmp + ask_j + ask_wave(1) + ask_nsmp + ask_exp + ask_bin);
    EXPECT_EQ(file("param.dat"), typical_param);
    // 1000 Hz at 8000 Hz is an eighth of a turn per sample. With amplitude 32768 the first value,
    // +32768, does not fit 16 bits and becomes 7FFF, while -32768 fits as 8000; 32768 cos 45° =
    // 23170.5 is written as 5A82, which is 23170.
    EXPECT_EQ(file("input.dat"),
              "7FFF\r\n5A82\r\n0000\r\nA57E\r\n8000\r\nA57E\r\n0000\r\n5A82\r\n");
}

TEST_F(SampgenRun, AnswersOnOneLineGiveTheSameRun)
{
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, banner + ask_fsmp + ask_j + ask_wave(1) + ask_nsmp + ask_exp + ask_bin);
    EXPECT_EQ(file("param.dat"), typical_param);
    // Eight lines of four hex digits plus CR LF, 6 bytes each.
    EXPECT_EQ(file("input.dat").size(), 8u * 6u);
}

TEST_F(SampgenRun, BinaryLinesOfTwoWavesWithAGuardBit)
{
    run("8000 2 1000 2000 8 1 0\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              banner + ask_fsmp + ask_j + ask_wave(1) + ask_wave(2) + ask_nsmp + ask_exp + ask_bin);
    // Two waves and one guard bit leave each wave 32768 / 2 / 2 = 8192. The first line is 16384,
    // their sum at t = 0. The second is 5792 where the exact sum is 5792.6, and the third is -8191
    // where it is -8192: the expected bytes hold the dialogue's own arithmetic, not the nearest
    // integers to the ideal cosines.
    EXPECT_EQ(file("input.dat"),
              "0100000000000000\r\n0001011010100000\r\n1110000000000001\r\n1110100101100000\r\n"
              "0000000000000000\r\n1110100101100000\r\n1110000000000000\r\n0001011010100000\r\n");
}

TEST_F(SampgenRun, ParameterLogKeepsWhatWasAnswered)
{
    // Three waves, a fractional sample count and negative guard bits.
    run("8000 3 1000 2000 3000 1024.6 -2 1");
    EXPECT_EQ(status, 0);
    // 1024.6 is logged as the whole number 1025, but the negative guard bits appear just as they
    // were answered.
    EXPECT_EQ(file("param.dat"),
              "Sampling Frequency =   8000 Hertz\r\n"
              "Frequency of Wave 1 =   1000 Hertz\r\n"
              "Frequency of Wave 2 =   2000 Hertz\r\n"
              "Frequency of Wave 3 =   3000 Hertz\r\n"
              "Number of samples = 1025\r\n"
              "Guard bits = -2\r\n");
    // Kept to show that -2 guard bits scale the samples exactly as 0 does; only the log tells the
    // two runs apart.
    const std::string neg = file("input.dat");
    run("8000 3 1000 2000 3000 1024.6 0 1");
    EXPECT_EQ(file("input.dat"), neg);
    EXPECT_EQ(neg.substr(0, 6), "7FFF\r\n");
}

TEST_F(SampgenRun, TimeBaseDecidesTheSampleCount)
{
    struct row {
        const char* answers;
        std::size_t lines;
    };
    // At some rates the dialogue's arithmetic gives one sample more than was asked: 1024 at 8000
    // Hz gives 1025 lines, yet 1024 at 44100 Hz gives 1024. The count must not depend on the
    // output format, hence the row repeated in binary, and 0 samples must give an empty file.
    const row rows[] = {
        {"8000 1 440 256 0 1", 256},
        {"8000 1 440 1024 0 1", 1025},
        {"10000 1 440 1000 0 1", 1000},
        {"44100 1 440 1024 0 1", 1024},
        {"48000 1 440 2048 0 1", 2049},
        {"48000 1 440 2048 0 0", 2049},
        {"8000 1 440 0 0 1", 0},
    };
    for (const row& r : rows) {
        run(r.answers);
        EXPECT_EQ(status, 0) << r.answers;
        // The last character of the answers is the format: a hex line takes 4 + 2 = 6 bytes, a
        // binary one 16 + 2 = 18.
        const std::size_t width = r.answers[std::strlen(r.answers) - 1] == '1' ? 6 : 18;
        EXPECT_EQ(file("input.dat").size(), r.lines * width) << r.answers;
    }
}

TEST_F(SampgenRun, NoWavesGiveZeroSamplesWithoutFrequencyPrompts)
{
    // A negative number of waves is taken like 0: no frequency is asked for, none is logged, and
    // the samples are still written, all zero.
    for (const char* answers : {"8000 0 4 0 1", "8000 -3 4 0 1"}) {
        run(answers);
        EXPECT_EQ(status, 0) << answers;
        EXPECT_EQ(out, banner + ask_fsmp + ask_j + ask_nsmp + ask_exp + ask_bin);
        EXPECT_EQ(
            file("param.dat"),
            "Sampling Frequency =   8000 Hertz\r\nNumber of samples =    4\r\nGuard bits = 0\r\n");
        EXPECT_EQ(file("input.dat"), "0000\r\n0000\r\n0000\r\n0000\r\n");
    }
}

TEST_F(SampgenRun, FifteenGuardBitsDoNotInvertTheSignal)
{
    run("2000 1 1000 2 15 1");
    EXPECT_EQ(status, 0);
    // The amplitude is 2^(15 - 15) = 1, and 1000 Hz at 2000 Hz is half a turn per sample, so the
    // words are +1 and -1. With 40 guard bits the amplitude is far below one unit and both become
    // 0.
    EXPECT_EQ(file("input.dat"), "0001\r\nFFFF\r\n");
    run("2000 1 1000 2 40 1");
    EXPECT_EQ(file("input.dat"), "0000\r\n0000\r\n");
    // rfind takes the last line of the log, which keeps the 40 as answered although no word has
    // that many bits.
    EXPECT_EQ(file("param.dat").substr(file("param.dat").rfind("Guard")), "Guard bits = 40\r\n");
}

// A refused answer ends the run with status 1 and a message naming the
// question; the files of an earlier run are left exactly as they were.
TEST_F(SampgenRun, RefusedAnswersEndTheRunAndTouchNoFile)
{
    struct row {
        // A std::string, not a C string, because some rows hold NUL bytes, which would cut a C
        // string short.
        std::string answers;
        // The start that the error text must have. A row ending in a newline pins its whole line;
        // the shorter ones leave the rest of the message open.
        std::string message;
    };
    const row rows[] = {
        {"", "sampgen: sampling frequency: the input ended before this answer\n"},
        {"abc",
         "sampgen: sampling frequency: \"abc\" is not a decimal number within the range of a "
         "float\n"},
        {"8000Hz", "sampgen: sampling frequency: \"8000Hz\" is not"},
        {"1e999", "sampgen: sampling frequency: \"1e999\" is not"},
        {"inf", "sampgen: sampling frequency: \"inf\" is not"},
        {"0x10", "sampgen: sampling frequency: \"0x10\" is not"},
        {"0", "sampgen: sampling frequency: 0 is not greater than 0\n"},
        {"-8000", "sampgen: sampling frequency: -8000 is not greater than 0\n"},
        {"8000 2.5",
         "sampgen: number of waves: \"2.5\" is not a whole number from -32768 to 32767\n"},
        {"8000 70000", "sampgen: number of waves: \"70000\" is not a whole"},
        {"8000 11", "sampgen: number of waves: 11 is more than 10\n"},
        {"8000 2 1000", "sampgen: frequency for wave 2: the input ended before this answer\n"},
        {"8000 1 1000 8 x", "sampgen: number of guard bits: \"x\" is not a whole"},
        {"8000 1 1000 8 0 hex", "sampgen: output format: \"hex\" is not a whole"},
        // The whole token is quoted, NUL bytes included.
        {std::string("80\0 00", 6), "sampgen: sampling frequency: \"80\\x00\" is not"},
        {std::string("\0", 1), "sampgen: sampling frequency: \"\\x00\" is not"},
        // An overlong token is refused at its limit.
        {std::string(300, '9'),
         "sampgen: sampling frequency: \"" + std::string(256, '9') +
             "\"... is longer than 256 characters\n"},
        // Unreachable sample counts, runaway phases, and a sampling period
        // beyond the range of a float.
        {"8000 1 1000 1e30 0 1",
         "sampgen: number of samples: 1e+30 samples at 8000 Hz cannot be reached"},
        {"8000 2 1000 3e38 10000 0 1", "sampgen: frequency for wave 2: the phase of 3e+38 Hz"},
        {"1e-45 1 1000 8 0 1",
         "sampgen: number of samples: 8 samples at 1.4013e-45 Hz cannot be reached: the "
         "sampling period 1/fs is beyond the range of a float\n"},
        {"1e-39 1 1000 3.4e38 0 1", "sampgen: number of samples: 3.4e+38 samples at 1e-39 Hz"},
    };
    // Files with known content have to be there first, so that the snapshot shows a file emptied
    // or replaced as well as one created.
    put("input.dat", "old samples\r\n");
    put("param.dat", "old parameters\r\n");
    const std::string before = snapshot();
    for (const row& r : rows) {
        run(r.answers);
        EXPECT_EQ(status, 1) << r.answers;
        // Only the first message.size() characters are compared, as many rows give just the
        // beginning of the message.
        EXPECT_EQ(err.substr(0, r.message.size()), r.message) << r.answers;
        EXPECT_EQ(snapshot(), before) << r.answers;
    }
}

TEST_F(SampgenRun, TooManyWavesAreRefusedBeforeAnyFrequencyPrompt)
{
    // The eleven frequencies are supplied, so the run cannot be ending for lack of input; the
    // output must stop at the question for the number of waves.
    run("8000 11 1 2 3 4 5 6 7 8 9 10 11 8 0 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, banner + ask_fsmp + ask_j);
}

// 1e-45 is read as the smallest float, about 1.4e-45, whose inverse, about 7e44, lies beyond the
// largest float, about 3.4e38. Eight samples at this rate are refused; one or none must work.
TEST_F(SampgenRun, TheSmallestSamplingPeriodsStillGiveOneSample)
{
    // One sample at t = 0 needs no period: 1/fs beyond a float is no matter.
    run("1e-45 1 1000 1 0 1");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("input.dat"), "7FFF\r\n");
    run("1e-45 1 1000 0 0 1");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("input.dat"), "");
}

// Unlike a refused answer, an unknown format replaces both files: param.dat gets the full log and
// input.dat ends up empty, with exit status 1 and a warning.
TEST_F(SampgenRun, OtherEncodingsWriteTheLogButNoSample)
{
    for (const char* bin : {"2", "-1"}) {
        run(std::string("8000 1 1000 8 0 ") + bin);
        EXPECT_EQ(status, 1) << bin;
        EXPECT_EQ(err,
                  std::string("sampgen: warning: output format ") + bin +
                      " is neither 0 (binary) nor 1 (hex); no samples were written to input.dat\n");
        EXPECT_EQ(file("param.dat"), typical_param);
        EXPECT_EQ(file("input.dat"), "");
    }
}

TEST_F(SampgenRun, ReplacesOldFiles)
{
    // 100 bytes is longer than the 48 of the new samples, so the size check would show any old
    // bytes left behind the new ones.
    put("input.dat", std::string(100, 'x'));
    put("param.dat", std::string(100, 'y'));
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("param.dat"), typical_param);
    EXPECT_EQ(file("input.dat").size(), 48u);
}

// A file that cannot be opened is reported after the dialogue, and the
// other file of the run is left as it was: not emptied, not created.
TEST_F(SampgenRun, FilesThatCannotBeOpenedLeaveTheOtherAsItWas)
{
    const std::string dialogue =
        banner + ask_fsmp + ask_j + ask_wave(1) + ask_nsmp + ask_exp + ask_bin;
    // A directory under the file's name makes opening it for writing fail, for root too.
    fs::create_directory(dir / "input.dat");
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "sampgen: input.dat: Is a directory\n");
    EXPECT_EQ(out, dialogue);
    // param.dat could have been written, but it must not appear when its partner fails.
    EXPECT_FALSE(exists("param.dat"));
    fs::remove(dir / "input.dat");

    fs::create_directory(dir / "param.dat");
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "sampgen: param.dat: Is a directory\n");
    EXPECT_FALSE(exists("input.dat"));
    fs::remove(dir / "param.dat");

    // Permission bits do not stop root, so the read-only case would succeed there. The directory
    // cases above have already been checked by then.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    put("input.dat", "old samples\r\n");
    put("param.dat", "old parameters\r\n");
    // Renaming a new file over this one needs write permission only on the folder, so the refusal
    // has to come from the program honouring the mode of the old file.
    fs::permissions(dir / "param.dat", fs::perms::owner_read);
    const std::string before = snapshot();
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "sampgen: param.dat: Permission denied\n");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SampgenRun, FailedWritesAreReportedAndCostNoFile)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    put("param.dat", "old parameters\r\n");
    // /dev/full opens normally and fails each write with "No space left on device", so this
    // reaches the write errors that the directory cases cannot.
    fs::create_symlink("/dev/full", dir / "input.dat");
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "sampgen: input.dat: No space left on device\n");
    EXPECT_EQ(file("param.dat"), "old parameters\r\n");
    // Removes the link itself, not the device it points to.
    fs::remove(dir / "input.dat");
    fs::remove(dir / "param.dat");

    fs::create_symlink("/dev/full", dir / "param.dat");
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "sampgen: param.dat: No space left on device\n");
    // The link is the only name left: neither input.dat nor a temporary may remain from the failed
    // run.
    EXPECT_EQ(files(), std::vector<std::string>{"param.dat"});
}

TEST_F(SampgenRun, FailedConsoleOutputIsReported)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The dialogue's own text is what fails here, so the message names standard output, not a data
    // file.
    setup.stdout_to = "/dev/full";
    run("8000 1 1000 8 0 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "sampgen: standard output: No space left on device\n");
}

}  // namespace

namespace {

// A hostile surroundings: closed descriptors, a console that cannot be
// written, file size limits, signals and endless input.  Console text never
// reaches a file, and the files of an earlier run are lost only to a run
// that could write new ones.
class SampgenHostile : public SampgenRun {
protected:
    // The base fixture is set up before put uses its folder, and the snapshot comes last so that
    // it includes both old files.
    void SetUp() override
    {
        SampgenRun::SetUp();
        put("input.dat", "old samples\r\n");
        put("param.dat", "old parameters\r\n");
        before = snapshot();
    }
    // The folder as it was before the run. Tests that rearrange the folder themselves must take it
    // again, or the comparison would fail on their own changes.
    std::string before;
};

TEST_F(SampgenHostile, AClosedOrBrokenConsoleCostsNoFile)
{
    struct row {
        const char* what;
        run_setup s;
        const char* err;
    };
    // With descriptor 1 closed, the next open could receive that number, and the dialogue would
    // then be written into a data file. The rows require an error and unchanged files instead.
    const row rows[] = {
        {"closed stdout", {.close_out = true}, "sampgen: standard output: Bad file descriptor\n"},
        {"closed stdin", {.close_in = true}, "sampgen: standard input: Bad file descriptor\n"},
        {"full stdout", {.stdout_to = "/dev/full"}, "sampgen: standard output: No space left"},
        {"broken pipe", {.broken_pipe = true}, "sampgen: standard output: Broken pipe\n"},
    };
    for (const row& r : rows) {
        // The setup is replaced whole, so nothing of the previous row carries over.
        setup = r.s;
        run("8000 1 1000 8 0 1");
        EXPECT_EQ(status, 1) << r.what;
        // By default SIGPIPE would kill a program writing to a broken pipe; the run must end
        // normally with a message instead.
        EXPECT_EQ(sig, 0) << r.what;
        EXPECT_EQ(err.substr(0, std::strlen(r.err)), r.err) << r.what;
        EXPECT_EQ(snapshot(), before) << r.what;
    }
    // Without the dialogue nothing is written to the console: a closed
    // standard output is no matter, and no file gets its descriptor.
    setup = {.close_out = true};
    run("", {"-r", "8000", "-f", "1000", "-n", "8"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("input.dat"),
              "7FFF\r\n5A82\r\n0000\r\nA57E\r\n8000\r\nA57E\r\n0000\r\n5A82\r\n");
    EXPECT_EQ(file("param.dat"), typical_param);
}

TEST_F(SampgenHostile, AClosedStandardErrorKeepsMessagesOutOfTheFiles)
{
    // With descriptor 2 closed there is no text to check, so only the status and the files can
    // show where the messages went.
    setup.close_err = true;
    run("8000 abc");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(snapshot(), before);
    run("8000 1 1000 8 0 2");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(file("param.dat"), typical_param);
    // Format 2 makes the run print a warning while it has input.dat to write; an empty file shows
    // that the warning did not land in it.
    EXPECT_EQ(file("input.dat"), "");
}

TEST_F(SampgenHostile, AFileSizeLimitIsAWriteErrorThatCostsNoFile)
{
    // At one thread, and at eight, whose workers are stopped and joined.
    setup.fsize_limit = 100000;
    for (const char* jobs : {"1", "8"}) {
        // A million hex samples need 6 000 000 bytes, far past the limit of 100000, so the failure
        // comes in the middle of the samples.
        run("", {"-r", "8000", "-f", "1000", "-n", "1000000", "-j", jobs});
        EXPECT_EQ(status, 1) << jobs;
        // Passing the limit raises SIGXFSZ, which kills by default; the run has to turn it into
        // the ordinary error "File too large".
        EXPECT_EQ(sig, 0) << jobs;
        EXPECT_EQ(err, "sampgen: input.dat: File too large\n") << jobs;
        EXPECT_EQ(snapshot(), before) << jobs;
    }
}

TEST_F(SampgenHostile, EndlessInputIsRefusedAtTheLimit)
{
    // /dev/zero gives NUL bytes without end and no white space to close the token, so only the
    // length limit can stop the reading.
    setup.stdin_from = "/dev/zero";
    run("");
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("\"... is longer than 256 characters\n"), std::string::npos);
    // rfind from position 0 is a test of the beginning: the quoted token must start with escaped
    // NUL bytes.
    EXPECT_EQ(err.rfind("sampgen: sampling frequency: \"\\x00\\x00", 0), 0u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SampgenRun, ProgressOnATerminalAlone)
{
    // The two calls cover the dialogue's arithmetic at three threads and the exact signal with a
    // complex tone.
    expect_progress({"-r", "8000", "-f", "1000", "-n", "10000", "-j", "3"}, {"samples"});
    expect_progress({"-r", "8000", "--tone=1000,-6", "-n", "9000", "--exact", "--complex"},
                    {"samples"});
}

// Waits until the file at p holds at least n bytes.
bool wait_for(const fs::path& p, std::uintmax_t n)
{
    // 2000 tries 5 ms apart give up after about 10 s, so a run that never writes fails the test
    // and does not hang it.
    for (int i = 0; i < 2000; ++i) {
        std::error_code ec;
        if (fs::exists(p, ec) && fs::file_size(p, ec) >= n)
            return true;
        usleep(5000);
    }
    return false;
}

// The size of the temporary that a run writes in place of name in dir, or
// -1 while there is none.
long long temp_size(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        // The rest of the name after "unfinished-" differs between runs, so only the beginning is
        // compared.
        if (e.path().filename().string().rfind(name + ".unfinished-", 0) == 0) {
            const auto size = fs::file_size(e.path(), ec);
            // The temporary may vanish or be renamed between the listing and this call; that
            // counts as none.
            return ec ? -1 : static_cast<long long>(size);
        }
    }
    return -1;
}

// Waits until that temporary holds at least n bytes.
bool wait_for_temp(const fs::path& dir, const std::string& name, long long n)
{
    for (int i = 0; i < 2000; ++i) {
        // temp_size gives -1 while there is no temporary, which is below any n from 0 up, so its
        // absence just means waiting on.
        if (temp_size(dir, name) >= n)
            return true;
        usleep(5000);
    }
    return false;
}

// Whether the process has ended, without waiting for it.
bool ended(pid_t pid)
{
    int ws = 0;
    // With WNOHANG, waitpid returns 0 while the process runs. When it has ended, this call
    // collects its exit status, and a later wait for the same pid finds nothing; the callers
    // therefore expect false before they call finish.
    return waitpid(pid, &ws, WNOHANG) == pid;
}

TEST_F(SampgenHostile, AnySignalMidRunCostsNoFileAndLeavesNoTemporary)
{
    // The default action of each of these signals is to end the process.
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
        const pid_t pid = start(
            "", {"-r", "44100", "-f", "440", "-f", "1000", "-n", "2e7", "-g", "1", "-j", "2"});
        // 120000 bytes are 20000 hex lines out of 20 million, so the signal arrives with nearly
        // all of the run still to come.
        ASSERT_TRUE(wait_for_temp(dir, "input.dat", 120000)) << s;
        kill(pid, s);
        finish(pid);
        // The run must die of the signal itself and not exit with a status, so that a calling
        // shell can tell it was interrupted.
        EXPECT_EQ(sig, s);
        EXPECT_EQ(snapshot(), before) << s;
    }
}

// A signal ignored when the run starts (nohup, a shell's background job)
// stays ignored: the run goes on and puts its files in place.
TEST_F(SampgenHostile, AnIgnoredHangupStaysIgnored)
{
    signal(SIGHUP, SIG_IGN);  // inherited through fork and exec
    const pid_t pid = start("", {"-r", "44100", "-f", "440", "-n", "2e7", "-j", "2"});
    // Restored as soon as the child has started, since the ignored state would otherwise stay with
    // the test process and be inherited by later runs.
    signal(SIGHUP, SIG_DFL);
    ASSERT_TRUE(wait_for_temp(dir, "input.dat", 120000));
    kill(pid, SIGHUP);
    finish(pid);
    EXPECT_EQ(sig, 0);
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(exists("param.dat"));
    // Exactly the two outputs: the temporaries must be gone after a completed run too.
    EXPECT_EQ(files().size(), 2u);
}

// SIGKILL cannot be caught: whatever moment it comes, every file is the
// earlier run's or the new one's, whole, and what is left beside them is a
// temporary that no program takes for an output.
TEST_F(SampgenHostile, KilledRunsLeaveEveryFileWhole)
{
    const args old_run = {"-r", "8000", "-f", "1000", "-n", "1000", "-b"};
    const args new_run = {"-r", "44100", "-f", "440", "-f", "1250", "-n", "600000", "-g", "1"};
    run("", old_run);
    ASSERT_EQ(status, 0);
    const std::string old_input = file("input.dat");
    const std::string old_param = file("param.dat");
    run("", new_run);
    ASSERT_EQ(status, 0);
    const std::string new_input = file("input.dat");
    const std::string new_param = file("param.dat");
    // If both runs gave the same samples, the checks below could not tell an old file from a new
    // one.
    ASSERT_NE(old_input, new_input);

    // A fixed seed gives the same series of delays each time; where in the run each kill lands
    // still depends on the machine.
    std::mt19937 gen(15);
    int mid_run = 0;
    for (int i = 0; i < 50; ++i) {
        put("input.dat", old_input);
        put("param.dat", old_param);
        args a = new_run;
        a.insert(a.end(), {"-j", i % 2 == 0 ? "1" : "8"});
        const pid_t pid = start("", a);
        // A delay from 0 to just under 40 ms, meant to spread the kills from the start of the
        // program to its end.
        usleep(static_cast<useconds_t>(gen() % 40000));
        kill(pid, SIGKILL);
        finish(pid);
        for (const std::string& name : files()) {
            if (name == "input.dat") {
                const std::string got = file(name);
                // Each file is judged on its own: a kill between the two replacements may leave
                // one new and one old. On failure the size is printed, not the long content.
                EXPECT_TRUE(got == old_input || got == new_input) << i << ": " << got.size();
            } else if (name == "param.dat") {
                const std::string got = file(name);
                EXPECT_TRUE(got == old_param || got == new_param) << i;
            } else {
                EXPECT_TRUE(name.rfind("input.dat.unfinished-", 0) == 0 ||
                            name.rfind("param.dat.unfinished-", 0) == 0)
                    << i << ": " << name;
                ++mid_run;
                // Removed here so that the next round counts only its own leftovers.
                fs::remove(dir / name);
            }
        }
    }
    // At least one kill must have left a temporary behind; otherwise no round would have tested an
    // interrupted write.
    EXPECT_GT(mid_run, 0);
}

// Two runs at once in one folder: each exits 0, and the files are those of
// one of them, never a mix.
TEST_F(SampgenHostile, OverlappingRunsLeaveTheFilesOfOneRun)
{
    const args long_run = {"-r", "44100", "-f", "440", "-n", "300000", "--exact"};
    const args short_run = {"-r", "8000", "-f", "1000", "-f", "2000", "-n", "5000", "-b"};
    run("", long_run);
    // Both files joined in one string, so that the samples of one run beside the log of the other
    // match neither result.
    const std::string long_files = file("input.dat") + file("param.dat");
    run("", short_run);
    const std::string short_files = file("input.dat") + file("param.dat");
    std::mt19937 gen(16);
    int long_won = 0;
    for (int i = 0; i < 50; ++i) {
        const pid_t first = start("", long_run);
        usleep(static_cast<useconds_t>(gen() % 20000));
        // The second run is started and waited for apart from the fixture's status, which
        // finish(first) sets afterwards.
        const int second = quiet_status(start_quiet(exe, dir, short_run));
        finish(first);
        EXPECT_EQ(status, 0) << i;
        EXPECT_EQ(second, 0) << i;
        const std::string got = file("input.dat") + file("param.dat");
        EXPECT_TRUE(got == long_files || got == short_files) << i;
        long_won += got == long_files ? 1 : 0;
        EXPECT_EQ(files(), (args{"input.dat", "param.dat"})) << i;
    }
    // The long run starts first, so its files can be the last ones only if it was still working
    // when the short run put its own in place. One such round proves a real overlap.
    EXPECT_GT(long_won, 0);
}

TEST_F(SampgenHostile, TwoNamesOfOneFileAreRefused)
{
    fs::remove(dir / "param.dat");
    // Both names now lead to one file, so samples and log would overwrite each other; the run has
    // to notice that although the names differ.
    fs::create_hard_link(dir / "input.dat", dir / "param.dat");
    before = snapshot();
    run("", {"-r", "8000", "-f", "1000", "-n", "8"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "sampgen: input.dat and param.dat are the same file\n");
    EXPECT_EQ(snapshot(), before);
}

// A FIFO is written in place; a signal ends a run that waits for its
// reader in open, or for room in write.
TEST_F(SampgenHostile, SpecialFilesAreWrittenInPlaceAndASignalEndsABlockedRun)
{
    fs::remove(dir / "input.dat");
    ASSERT_EQ(mkfifo((dir / "input.dat").c_str(), 0600), 0);
    before = snapshot();
    const args big = {"-r", "8000", "-f", "1000", "-n", "1000000"};
    pid_t pid = start("", big);
    usleep(100000);
    // Opening a FIFO for writing waits until a reader opens it, and there is none yet.
    EXPECT_FALSE(ended(pid));
    kill(pid, SIGTERM);
    finish(pid);
    EXPECT_EQ(sig, SIGTERM);
    EXPECT_EQ(snapshot(), before);

    // O_NONBLOCK lets the reading end open without waiting for a writer. Nothing is ever read from
    // it, so the 6 000 000 bytes of samples fill the pipe and the run blocks in write.
    const int reader = open((dir / "input.dat").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    pid = start("", big);
    usleep(100000);  // the pipe is full by now, and the run waits in write
    EXPECT_FALSE(ended(pid));
    kill(pid, SIGINT);
    finish(pid);
    // Closed only after the run has ended: without a reader its write would fail with a broken
    // pipe instead of waiting for the signal.
    close(reader);
    EXPECT_EQ(sig, SIGINT);
    EXPECT_EQ(snapshot(), before);

    // /dev/stdout, a name of standard output.
    fs::remove(dir / "input.dat");
    fs::create_symlink("/dev/stdout", dir / "input.dat");
    run("", {"-r", "8000", "-f", "1000", "-n", "8"});
    EXPECT_EQ(status, 0);
    // Run from options there is no dialogue, so standard output holds the samples and nothing
    // else.
    EXPECT_EQ(out, "7FFF\r\n5A82\r\n0000\r\nA57E\r\n8000\r\nA57E\r\n0000\r\n5A82\r\n");
    EXPECT_EQ(file("param.dat"), typical_param);
}

// A run blocked in write once a FIFO is full, its line of progress drawn:
// a signal ends it and erases the line.
TEST_F(SampgenHostile, ASignalErasesTheLineOfProgress)
{
    fs::remove(dir / "input.dat");
    ASSERT_EQ(mkfifo((dir / "input.dat").c_str(), 0600), 0);
    before = snapshot();
    const int reader = open((dir / "input.dat").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    setup.err = err_to::terminal;
    // Without a delay the line of progress is drawn at once, before the full pipe stops the run.
    setup.env = {"FFTDATA_PROGRESS_DELAY=0"};
    const pid_t pid = start("", {"-r", "8000", "-f", "1000", "-n", "1000000"});
    // The signal must wait until the line is on the terminal, or there would be nothing to erase.
    EXPECT_TRUE(wait_err("sampgen: samples 0%", 10));
    kill(pid, SIGTERM);
    finish(pid);
    close(reader);
    EXPECT_EQ(sig, SIGTERM);
    // err holds all that was sent to the terminal, the progress text included; screen reduces it
    // to what remains visible, which must be nothing.
    EXPECT_EQ(screen(err), "") << err;
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SampgenHostile, CtrlCAtAPromptCostsNoFile)
{
    // The input stays open without an answer, so the run waits at its first question and does not
    // see the end of input.
    setup.held_input = true;
    const pid_t pid = start("");
    // Once the whole banner has arrived, the program is known to be running its dialogue, and the
    // signal cannot come too early.
    ASSERT_TRUE(wait_for(base / "out", banner.size()));
    kill(pid, SIGINT);
    finish(pid);
    EXPECT_EQ(sig, SIGINT);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
