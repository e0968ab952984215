// The command line of the built program: runs given by options against the
// same runs through the dialogue, usage errors, refused values, --help and
// --version.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using args = std::vector<std::string>;

// Ties the shared fixture to the built program. A test calls run with the console input and the
// options, then looks at status, out, err and the files left in dir.
class SampgenOptions : public program_test {
protected:
    SampgenOptions() : program_test(SAMPGEN_EXE) {}
};

// One run in both forms: the dialogue's answers and the options.
struct both_forms {
    // The answers in the order the dialogue asks: rate, number of waves, the waves, samples, guard
    // bits, and 0 for binary or 1 for hexadecimal.
    std::string answers;
    args options;
    // Kept as typed, since the note about the count quotes it and the test compares it as text
    // with the number of lines.
    std::string samples;  // the value of --samples
    std::string aliases;  // the options' notes of the waves above half the rate
};

// A value held as a float, as a note shows it.
std::string shown(float v)
{
    // Widening to double is exact, but the shortest digits are then those of the double: 0.1f
    // shows as 0.10000000149011612. to_chars writes no terminating null, so the end comes from
    // r.ptr.
    char t[64];
    const auto r = std::to_chars(t, t + sizeof t, static_cast<double>(v));
    return std::string(t, r.ptr);
}

// Draws one request and spells it twice, choosing at random between short and long options and
// leaving some defaults out. The notes expected for aliased waves are worked out here as well,
// independently of the program.
both_forms random_run(std::mt19937& gen)
{
    const char* rates[] = {"8000", "11025", "44100", "48000", "96000", "12345.678"};
    // A number from 0 to n - 1 straight from the engine. The output of mt19937 is fixed by the
    // standard, that of the library's distributions is not, so the same seed gives the same
    // requests everywhere.
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    both_forms r;
    const std::string fs = rates[pick(6)];
    // From 1 to 10 waves, the most that a run without stimuli takes.
    const int j = 1 + pick(10);
    r.answers = fs + " " + std::to_string(j);
    // The value is glued to its option in both spellings, "-r8000" or "--rate=8000"; the
    // frequencies and the sample count below come as separate words.
    r.options = {pick(2) != 0 ? "-r" + fs : "--rate=" + fs};
    for (int i = 0; i < j; ++i) {
        const std::string f = std::to_string(pick(20000)) + (pick(2) != 0 ? ".25" : "");
        r.answers += " " + f;
        r.options.insert(r.options.end(), {pick(2) != 0 ? "-f" : "--freq", f});
        // The expected notes start from floats, because the program holds its rate and waves so:
        // the rate 12345.678 is really 12345.677734375, and the note shows digits of that.
        const float rate = std::stof(fs);
        const float wave = std::stof(f);
        // The comparison is strict: a wave at exactly half the rate gets no note.
        if (static_cast<double>(wave) > static_cast<double>(rate) / 2.0) {
            // The remainder takes out whole multiples of the rate, and what is still above half of
            // it is folded back. For 15000.25 Hz at 8000 Hz the remainder is 7000.25, which folds
            // to 999.75 Hz.
            double at = std::fmod(static_cast<double>(wave), static_cast<double>(rate));
            at = at > static_cast<double>(rate) / 2.0 ? static_cast<double>(rate) - at : at;
            char t[64];
            const auto end = std::to_chars(t, t + sizeof t, at);
            char h[64];
            const auto half = std::to_chars(h, h + sizeof h, static_cast<double>(rate) / 2.0);
            // Waves are numbered from 1 in the notes, hence i + 1.
            r.aliases += "sampgen: note: wave " + std::to_string(i + 1) + " at " + shown(wave) +
                         " Hz lies above half the rate (" + std::string(h, half.ptr) +
                         " Hz): it aliases to " + std::string(t, end.ptr) + " Hz\n";
        }
    }
    // About one count in four has a fraction, which the default mode accepts and for which the
    // note ends differently.
    const std::string n = std::to_string(pick(3000)) + (pick(4) == 0 ? ".5" : "");
    // Guard bits run from -3 to 16, so negative ones are tried too.
    const std::string g = std::to_string(pick(20) - 3);
    const int bin = pick(2);
    r.answers += " " + n + " " + g + " " + std::to_string(bin);
    r.options.insert(r.options.end(), {"--samples", n});
    r.samples = n;
    // A guard of 0 is the default and is left out about half the time, so both the default and the
    // explicit 0 are held against the dialogue's answer.
    if (g != "0" || pick(2) != 0)
        r.options.push_back("--guard=" + g);
    // Binary always has to be asked for, while hexadecimal is the default and is spelled out in
    // about half of its runs.
    if (bin == 0)
        r.options.push_back(pick(2) != 0 ? "-b" : "--binary");
    else if (pick(2) != 0)
        r.options.push_back(pick(2) != 0 ? "-x" : "--hex");
    return r;
}

// Puts random requests through the dialogue and through the options and demands the same bytes in
// both files.
TEST_F(SampgenOptions, OptionsMakeTheRunOfTheDialogueSilently)
{
    // The fixed seed repeats the same 40 requests on each run of the test, and a failing one
    // prints its answers, ready to be replayed.
    std::mt19937 gen(9);
    for (int i = 0; i < 40; ++i) {
        const both_forms r = random_run(gen);
        run(r.answers);
        ASSERT_EQ(status, 0) << r.answers;
        const std::string samples = file("input.dat");
        const std::string log = file("param.dat");
        // Both files are removed between the runs; otherwise an options run that wrote nothing
        // would pass on what the dialogue left behind.
        fs::remove(dir / "input.dat");
        fs::remove(dir / "param.dat");
        run("", r.options);
        EXPECT_EQ(status, 0) << r.answers;
        EXPECT_EQ(out, "") << r.answers;
        // Silent, but for the note of a count other than the one asked for,
        // which the dialogue does not print.
        std::size_t lines = 0;
        // The lines written give the count to expect. The step past each line end is needed
        // because find would otherwise return the same one again.
        for (std::size_t at = 0; (at = samples.find('\n', at)) != std::string::npos; ++at)
            ++lines;
        const bool whole = r.samples.find('.') == std::string::npos;
        // Compared as text, so a count with a fraction differs from any number of lines and is
        // always noted.
        const std::string note =
            std::to_string(lines) == r.samples
                ? ""
                : "sampgen: note: " + std::to_string(lines) +
                      " samples written for --samples=" + r.samples +
                      ": the default mode's single-precision time decides the count; --exact "
                      "writes exactly " +
                      (whole ? r.samples : "the count given, a whole number") + "\n";
        // The order is part of the check: the note of the count first, then the notes of the waves
        // in the order given.
        EXPECT_EQ(err, note + r.aliases) << r.answers;
        EXPECT_EQ(file("input.dat"), samples) << r.answers;
        EXPECT_EQ(file("param.dat"), log) << r.answers;
    }
}

TEST_F(SampgenOptions, ShortLongAndSeparatedFormsAgree)
{
    // One turn in eight samples, 45 degrees apart. 32768 cos 45 = 23170.5 gives 5A82 and its
    // negative A57E; the peak of 32768 does not fit 16 bits and becomes 7FFF, while -32768 is
    // 8000.
    const std::string want = "7FFF\r\n5A82\r\n0000\r\nA57E\r\n8000\r\nA57E\r\n0000\r\n5A82\r\n";
    // The last form is the one that must fail. The loop leaves it out and the check after the loop
    // picks it by position, so a new valid form goes before it.
    const args forms[] = {
        {"-r", "8000", "-f", "1000", "-n", "8"},
        {"-r8000", "-f1000", "-n8", "-g0", "-x"},
        {"--rate=8000", "--freq=1000", "--samples=8", "--guard=0", "--hex"},
        {"--rate", "8000", "--freq", "1000", "--samples", "8"},
        {"--samp=8", "--ra=8000", "--fr=1000", "-b", "-x"},  // abbreviations; the last format wins
        {"-n", "8", "--", "-r", "8000", "-f", "1000"},
    };
    for (std::size_t i = 0; i + 1 < std::size(forms); ++i) {
        run("", forms[i]);
        EXPECT_EQ(status, 0) << i;
        EXPECT_EQ(out, "") << i;
        EXPECT_EQ(file("input.dat"), want) << i;
    }
    // After "--" every word is an argument, and arguments are refused.
    run("", forms[std::size(forms) - 1]);
    // The options behind "--" are plain words, so the first of them, -r, is what the message
    // names.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err,
              "sampgen: unexpected argument '-r'\n"
              "Try 'sampgen --help' for more information.\n");
}

// -C changes where the files go but gives no answer, so by itself it leaves the questions to the
// dialogue.
TEST_F(SampgenOptions, DirectoryAloneKeepsTheDialogue)
{
    fs::create_directory(dir / "data");
    run("8000 1 1000 8 0 1", {"-C", "data"});
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Please enter the sampling frequency\n"), std::string::npos);
    // Eight lines of four hexadecimal digits with CR LF make 8 x 6 = 48 bytes.
    EXPECT_EQ(read_file(dir / "data" / "input.dat").size(), 48u);
    // Nothing but the folder itself may appear where the program was started.
    EXPECT_EQ(files(), args{"data"});
    run("", {"--directory=data", "-r", "8000", "-f", "1000", "-n", "4", "-b"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
    // A binary line has sixteen digits and CR LF, 18 bytes.
    EXPECT_EQ(read_file(dir / "data" / "input.dat").size(), 4u * 18u);
    EXPECT_EQ(files(), args{"data"});
}

TEST_F(SampgenOptions, UsageErrorsTouchNoFile)
{
    struct row {
        args a;
        const char* message;
    };
    // The message is the text between the program's name and the closing hint, and err is compared
    // whole, so a second complaint would fail the row. The repeated options repeat even the same
    // value, which must not excuse them.
    const row rows[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-q"}, "invalid option -- 'q'"},
        {{"-r"}, "option requires an argument -- 'r'"},
        {{"-f", "1000", "-n", "8", "--rate"}, "option '--rate' requires an argument"},
        {{"--hex=1", "-r", "8000"}, "option '--hex' doesn't allow an argument"},
        // getopt_long's own words for what it refuses.
        {{"--rate=8000", "-qb"}, "invalid option -- 'q'"},
        {{"--he"}, "option '--he' is ambiguous; possibilities: '--hex' '--help'"},
        {{"-f", "1000", "-n", "8"}, "option '--rate' is required"},
        {{"-r", "8000", "-n", "8"}, "option '--freq' is required, once per wave"},
        {{"-r", "8000", "-f", "1000"}, "option '--samples' is required"},
        {{"-r", "8000", "-r", "8000", "-f", "1000", "-n", "8"},
         "option '--rate' given more than once"},
        {{"-r", "8000", "-f", "1000", "-n", "8", "-n", "9"},
         "option '--samples' given more than once"},
        {{"-r", "8000", "-f", "1000", "-n", "8", "stray"}, "unexpected argument 'stray'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"-C", "a", "-C", "b"}, "option '--directory' given more than once"},
    };
    // An older sample file is put in place so that the snapshot shows a file overwritten or
    // emptied as well as a new one.
    put("input.dat", "old samples\r\n");
    const std::string before = snapshot();
    for (const row& r : rows) {
        // The console holds a complete set of good answers: a program that fell back to the
        // dialogue would succeed and write files, and the row would fail.
        run("8000 1 1000 8 0 1", r.a);
        EXPECT_EQ(status, 2) << r.message;
        EXPECT_EQ(out, "") << r.message;
        EXPECT_EQ(err,
                  std::string("sampgen: ") + r.message +
                      "\nTry 'sampgen --help' for more information.\n");
        EXPECT_EQ(snapshot(), before) << r.message;
    }
}

TEST_F(SampgenOptions, RefusedValuesNameTheOptionAndTouchNoFile)
{
    struct row {
        args a;
        std::string message;
    };
    // Adds the options under test to a command that is good by itself, so that the refusal can
    // only come from them.
    auto with = [](args extra) {
        args a = {"-r", "8000", "-f", "1000", "-n", "8"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    // One wave more than the ten allowed without stimuli.
    args eleven = {"-r", "8000", "-n", "8"};
    for (int i = 0; i < 11; ++i)
        eleven.insert(eleven.end(), {"-f", "100"});
    // Rows whose message has no line end give just the beginning of what is printed, where the
    // rest is left unchecked.
    const row rows[] = {
        {{"-r", "8k", "-f", "1000", "-n", "8"},
         "--rate: \"8k\" is not a decimal number within the range of a float\n"},
        {{"-r", "0", "-f", "1000", "-n", "8"}, "--rate: 0 is not greater than 0\n"},
        {{"-r", "8000", "-f", "1 kHz", "-n", "8"}, "--freq: \"1 kHz\" is not a decimal number"},
        {with({"-g", "2.5"}), "--guard: \"2.5\" is not a whole number from -32768 to 32767\n"},
        {{"-r", "8000", "-f", "1000", "-n", "1e30"},
         "--samples: 1e+30 samples at 8000 Hz cannot be reached"},
        {{"-r", "8000", "-f", "3e38", "-n", "10000"}, "--freq: the phase of 3e+38 Hz over"},
        {eleven, "--freq: given 11 times, for more than 10 waves\n"},
        {with({"-C", "nowhere"}), "nowhere: No such file or directory\n"},
        {with({"-C", "input.dat"}), "input.dat: Not a directory\n"},
        {{"-C", "nowhere"}, "nowhere: No such file or directory\n"},
    };
    // The old file has a second use here: the row with "-C input.dat" needs a plain file of that
    // name to be told that it is not a directory.
    put("input.dat", "old samples\r\n");
    const std::string before = snapshot();
    for (const row& r : rows) {
        run("", r.a);
        EXPECT_EQ(status, 1) << r.message;
        EXPECT_EQ(out, "") << r.message;
        // 9 is the length of "sampgen: ". If err is shorter, substr returns what there is and the
        // comparison fails instead of throwing.
        EXPECT_EQ(err.substr(0, 9 + r.message.size()), "sampgen: " + r.message);
        EXPECT_EQ(snapshot(), before) << r.message;
    }
}

TEST_F(SampgenOptions, HelpAndVersionTouchNoFileAndAgreeWithThePage)
{
    put("input.dat", "old samples\r\n");
    // The unknown option stands behind --help, so the help is reached before it.
    expect_help({"-r", "8000", "--help", "--bogus"}, 24, SAMPGEN_PAGE, "sampgen -r 8000");
    run("", {"-h"});
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Example: sampgen -r 8000"), std::string::npos);
}

TEST_F(SampgenOptions, ExactSignalHasTheCountAskedFor)
{
    // Pins the count under --exact, the rounding to nearest and the layout of param.dat on small
    // signals whose words can be worked out by hand.
    run("", {"-r", "8000", "-f", "1000", "-n", "16384", "--exact"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(file("input.dat").size(), 16384u * 6u);
    EXPECT_EQ(file("input.dat").substr(0, 24), "7FFF\r\n5A82\r\n0000\r\nA57E\r\n");
    EXPECT_EQ(file("param.dat"),
              "Sampling Frequency =   8000 Hertz\r\nFrequency of Wave 1 =   1000 Hertz\r\n"
              "Number of samples = 16384\r\nGuard bits = 0\r\n");
    // Two waves, a guard bit, binary: 5792.6 rounds to 5793, not down.
    run("", {"-r", "8000", "-f", "1000", "-f", "2000", "-n", "3", "-g", "1", "-b", "--exact"});
    // Two waves and one guard bit leave 32768 / 2 / 2 = 8192 for each wave. Sample 0 is 8192 +
    // 8192 = 16384; sample 1 is 8192 cos 45 + 0 = 5792.6, so 5793; sample 2 is 0 - 8192.
    EXPECT_EQ(file("input.dat"), "0100000000000000\r\n0001011010100001\r\n1110000000000000\r\n");
    // A count below 1000 is right-aligned in its field, as the dialogue has it.
    EXPECT_EQ(file("param.dat"),
              "Sampling Frequency =   8000 Hertz\r\nFrequency of Wave 1 =   1000 Hertz\r\n"
              "Frequency of Wave 2 =   2000 Hertz\r\nNumber of samples =    3\r\n"
              "Guard bits = 1\r\n");
    // No samples is a valid request under --exact in the default format: the run succeeds and
    // leaves an empty file.
    run("", {"-r", "44100", "-f", "440", "-n", "0", "--exact"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("input.dat"), "");
}

TEST_F(SampgenOptions, AWaveAboveHalfTheRateIsNoted)
{
    // The options' run notes each wave above fs / 2 and where it aliases;
    // the dialogue's console and the files stay as they were.
    run("", {"-r", "8000", "-f", "5000", "-f", "1000", "-n", "8"});
    EXPECT_EQ(status, 0);
    // The wave of 5000 Hz folds to 8000 - 5000 = 3000 Hz. The second wave, 1000 Hz, lies below
    // 4000 Hz and gets no note, as the whole comparison of err shows.
    EXPECT_EQ(err,
              "sampgen: note: wave 1 at 5000 Hz lies above half the rate (4000 Hz): it aliases "
              "to 3000 Hz\n");
    // Saved now because the next run overwrites input.dat; the dialogue's file is compared with it
    // at the end.
    const std::string samples = file("input.dat");
    run("", {"-r", "8000", "--tone=12000.5", "-n", "8", "--exact"});
    // The remainder of 12000.5 by 8000 is 4000.5, still above half the rate, so it folds to 3999.5
    // Hz. This run also shows that --tone is noted like -f.
    EXPECT_EQ(err,
              "sampgen: note: wave 1 at 12000.5 Hz lies above half the rate (4000 Hz): it "
              "aliases to 3999.5 Hz\n");
    // The same two waves as in the first run, answered on the console: no note, but the same
    // samples.
    run("8000 2 5000 1000 8 0 1", {});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(file("input.dat"), samples);
}

TEST_F(SampgenOptions, ACountOtherThanTheOneAskedForIsNotedWithExact)
{
    // The default mode's time base writes 257 samples for 256 at 48 kHz:
    // a note says so and names --exact, which writes 256; the dialogue, as
    // it always was, says nothing; a count that comes out right, nothing.
    const std::string note = "sampgen: note: 257 samples written for --samples=256: the default "
                             "mode's single-precision time decides the count; --exact writes "
                             "exactly 256\n";
    run("", {"-r", "48000", "-f", "1000", "-n", "256"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, note);
    // The file really holds the 257 samples that the note tells of, at 6 bytes a line.
    EXPECT_EQ(file("input.dat").size(), 257u * 6u);
    run("", {"-r", "48000", "-f", "1000", "-n", "256", "--exact"});
    EXPECT_EQ(err, "");
    EXPECT_EQ(file("input.dat").size(), 256u * 6u);
    // The dialogue writes the same 257 samples, so the note is a difference of the console alone.
    run("48000 1 1000 256 0 1");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(file("input.dat").size(), 257u * 6u);
    run("", {"-r", "8000", "-f", "1000", "-n", "1024.5"});
    // A count with a fraction could not be given to --exact, so the note ends in general words
    // instead of repeating the number.
    EXPECT_EQ(err,
              "sampgen: note: 1025 samples written for --samples=1024.5: the default mode's "
              "single-precision time decides the count; --exact writes exactly the count "
              "given, a whole number\n");
    // A rate and count for which the default mode hits the number asked for, where the note must
    // stay away.
    run("", {"-r", "10000", "-f", "440", "-n", "1000"});
    EXPECT_EQ(err, "");
    EXPECT_EQ(file("input.dat").size(), 1000u * 6u);
}

TEST_F(SampgenOptions, ExactCountsAreWholeNumbersAndExactNeedsTheOptions)
{
    put("input.dat", "old samples\r\n");
    const std::string before = snapshot();
    // "1e3" is a number but not one written in digits alone, 2147483648 is one above the limit,
    // and the last value does not even fit 64 bits, so it would slip through if the parser wrapped
    // around.
    for (const char* n : {"1e3", "-1", "2147483648", "1.5", "abc", "99999999999999999999"}) {
        run("", {"-r", "8000", "-f", "1000", "-n", n, "--exact"});
        EXPECT_EQ(status, 1) << n;
        EXPECT_EQ(err,
                  std::string("sampgen: --samples: \"") + n +
                      "\" is not a whole number from 0 to 2147483647\n");
        EXPECT_EQ(snapshot(), before) << n;
    }
    // --exact without values is a usage error, with or without -C, even though the console has
    // good answers waiting.
    for (const args& a : {args{"--exact"}, args{"-C", ".", "--exact"}}) {
        run("8000 1 1000 8 0 1", a);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out, "");
        // rfind from position 0 can match at the start alone, so this tests how err begins.
        EXPECT_EQ(err.rfind("sampgen: option '--exact' needs the values as options", 0), 0u);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(SampgenOptions, TheBytesAreTheSameForEveryNumberOfThreads)
{
    // The runs cover the default and the exact mode, both encodings and several guard settings.
    // 30001 is divisible by none of 2, 3 and 8, so the samples cannot be shared out evenly among
    // those threads.
    const args runs[] = {
        {"-r", "44100", "-f", "440", "-f", "1000", "-f", "15000", "-n", "100000", "-g", "1"},
        {"-r", "48000", "-f", "997", "-n", "30001", "-b"},
        {"-r", "8000", "-f", "1000", "-f", "2000", "-n", "50000", "--exact"},
        {"-r", "96000", "-f", "0.5", "-f", "47000", "-n", "12345", "-g", "3", "--exact", "-b"},
    };
    for (const args& r : runs) {
        std::string first;
        for (const char* jobs : {"1", "2", "3", "8"}) {
            args a = r;
            a.insert(a.end(), {"-j", jobs});
            run("", a);
            ASSERT_EQ(status, 0) << jobs;
            // The run with one thread comes first and sets the bytes that the others must repeat.
            if (first.empty())
                first = file("input.dat");
            else
                EXPECT_EQ(file("input.dat"), first) << r[1] << " Hz, -j " << jobs;
        }
        // Guards the loop itself: were the files empty, first would stay empty and no comparison
        // would ever be made.
        EXPECT_GT(first.size(), 0u);
    }
    // -j alone keeps the dialogue.
    run("8000 1 1000 8 0 1", {"--jobs=3"});
    EXPECT_EQ(status, 0);
    // The question on the console proves that --jobs, like -C, does not count as an answer.
    EXPECT_NE(out.find("Please enter the number of samples\n"), std::string::npos);
    EXPECT_EQ(file("input.dat"),
              "7FFF\r\n5A82\r\n0000\r\nA57E\r\n8000\r\nA57E\r\n0000\r\n5A82\r\n");
    // 0 and 257 lie just outside the range of 1 to 256.
    for (const char* bad : {"0", "257", "x", "-1"}) {
        run("", {"-r", "8000", "-f", "1000", "-n", "8", "-j", bad});
        EXPECT_EQ(status, 1) << bad;
        EXPECT_EQ(err,
                  std::string("sampgen: --jobs: \"") + bad +
                      "\" is not a whole number from 1 to 256\n");
    }
}

TEST_F(SampgenOptions, StimuliNeedExactAndRefuseBadValues)
{
    auto with = [](args extra) {
        args a = {"-r", "8000", "-f", "1000", "-n", "8"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    put("input.dat", "old samples\r\n");
    const std::string before = snapshot();
    struct row {
        args a;
        // 2 for misuse of the options, 1 for a refused value, and 0 for the one row that must
        // succeed.
        int status;
        std::string message;
    };
    // Alternates 33 tones with 32 waves of -f: neither kind passes 64 by itself, so the refusal
    // shows that they are counted together.
    args many = {"-r", "8000", "-n", "8", "--exact"};
    for (int i = 0; i < 65; ++i)
        many.push_back(i % 2 == 0 ? "--tone=100" : "-f100");
    // In the good row the guard bit halves wave and constant to 0.5 and 0.25, so the sum stays
    // within full scale and err stays empty. --coherent needs 1 <= M < N/2: N = 2 leaves no M at
    // all, and N = 4 leaves just M = 1, which the first wave takes, so the second is refused.
    const row rows[] = {
        {with({"--tone=2000"}), 2, "option '--tone' needs '--exact'\n"},
        {with({"--coherent"}), 2, "option '--coherent' needs '--exact'\n"},
        {with({"--complex"}), 2, "option '--complex' needs '--exact'\n"},
        {with({"--noise=-60"}), 2, "option '--noise' needs '--exact'\n"},
        {with({"--impulse=0"}), 2, "option '--impulse' needs '--exact'\n"},
        {with({"--dc=0.5", "-g1", "--exact"}), 0, ""},
        {with({"--dc=0.5"}), 2, "option '--dc' needs '--exact'\n"},
        {with({"--window=hann"}), 2, "option '--window' needs '--exact'\n"},
        {with({"--exact", "--window=kaiser"}), 2, "invalid argument 'kaiser' for '--window'"},
        {{"-r", "8000", "-n", "8", "--exact", "--window=hann"},
         2,
         "option '--freq' is required, once per wave\n"},
        {with({"--exact", "--seed=3"}), 2, "option '--seed' needs '--noise'\n"},
        {with({"--exact", "--noise=-6", "--noise=-6"}),
         2,
         "option '--noise' given more than once\n"},
        {{"-r", "8000", "-n", "8", "--exact", "--coherent"},
         2,
         "option '--freq' is required, once per wave\n"},
        {with({"--exact", "--tone=abc"}),
         1,
         "--tone: \"abc\" is not HZ[,DBFS[,DEG]] in decimal numbers\n"},
        {with({"--exact", "--tone=1,2,3,4"}), 1, "--tone: \"1,2,3,4\" is not HZ[,DBFS[,DEG]]"},
        {with({"--exact", "--tone=1000,"}), 1, "--tone: \"1000,\" is not HZ[,DBFS[,DEG]]"},
        {with({"--exact", "--tone=1000,41"}),
         1,
         "--tone: \"1000,41\" has a level beyond -400 to 40 dBFS\n"},
        {with({"--exact", "--tone=1000,,361"}),
         1,
         "--tone: \"1000,,361\" has a phase beyond -360 to 360 degrees\n"},
        {with({"--exact", "--noise=loud"}), 1, "--noise: \"loud\" is not a decimal number"},
        {with({"--exact", "--noise=-401"}),
         1,
         "--noise: \"-401\" is not a level from -400 to 40 dBFS\n"},
        {with({"--exact", "--noise=-6", "--seed=-1"}),
         1,
         "--seed: \"-1\" is not a whole number from 0 to 18446744073709551615\n"},
        {with({"--exact", "--noise=-6", "--seed=18446744073709551616"}),
         1,
         "--seed: \"18446744073709551616\" is not a whole number"},
        {with({"--exact", "--impulse=8"}),
         1,
         "--impulse: \"8\" is not a sample from 0 to N - 1 = 7\n"},
        {with({"--exact", "--impulse=x"}),
         1,
         "--impulse: \"x\" is not a sample from 0 to N - 1 = 7\n"},
        {{"-r", "8000", "-n", "0", "--exact", "--impulse=0"},
         1,
         "--impulse: \"0\" is not a sample: a signal of no samples (--samples=0) has none\n"},
        {with({"--exact", "--dc=1.5"}), 1, "--dc: \"1.5\" is not a real from -1 to 1\n"},
        {many, 1, "--tone: 65 waves of -f and --tone in all, more than 64\n"},
        {{"-r", "8000", "-f", "1000", "-n", "2", "--exact", "--coherent"},
         1,
         "--coherent: wave 1 (1000 Hz) has no whole number of cycles M left from 1 to N/2, "
         "coprime with N = 2\n"},
        {{"-r", "8000", "-f", "1000", "-f", "1000", "-n", "4", "--exact", "--coherent"},
         1,
         "--coherent: wave 2 (1000 Hz) has no whole number of cycles M left"},
    };
    for (const row& r : rows) {
        run("", r.a);
        EXPECT_EQ(status, r.status) << r.message;
        EXPECT_EQ(out, "") << r.message;
        // The good row writes both files, so the folder is put back as the snapshot has it;
        // without this the rows after it would fail.
        if (r.status == 0) {
            EXPECT_EQ(err, "");
            put("input.dat", "old samples\r\n");
            fs::remove(dir / "param.dat");
            continue;
        }
        EXPECT_EQ(err.substr(0, 9 + r.message.size()), "sampgen: " + r.message);
        // The hint at --help belongs to usage errors; refused values are checked for the message
        // alone.
        if (r.status == 2) {
            EXPECT_NE(err.find("Try 'sampgen --help'"), std::string::npos) << r.message;
        }
        EXPECT_EQ(snapshot(), before) << r.message;
    }
}

TEST_F(SampgenOptions, StimuliWriteTheirFilesTheirLogAndTheirNotes)
{
    // A complex signal: two files, named by the format, no input file; the
    // log tells every value given, and the coherent frequencies exactly.
    run("",
        {"-r",
         "48000",
         "--tone=1000,-14,90",
         "-f",
         "-5000",
         "-n",
         "4096",
         "-g",
         "1",
         "--exact",
         "--coherent",
         "--complex",
         "--noise=-80",
         "--dc=-0.25",
         "--impulse=3",
         "--format=c"});
    EXPECT_EQ(status, 0);
    // A complex run writes its two parts and the log, and no file called input.
    EXPECT_EQ(files(), (args{"input_imag.h", "input_real.h", "param.dat"}));
    EXPECT_NE(file("input_real.h").find("static const int16_t input_real[INPUT_REAL_LEN]"),
              std::string::npos);
    // The recorded command uses the long names in the table's order: -f appears as --freq, and
    // --impulse comes before --dc although it was typed after it.
    EXPECT_NE(file("input_imag.h")
                  .find("--tone=1000,-14,90 --freq=-5000 --samples=4096 --guard=1 --exact "
                        "--coherent --complex --noise=-80 --impulse=3 --dc=-0.25 --format=c\r\n"),
              std::string::npos);
    // The cycles are 48000 / 4096 = 11.71875 Hz apart. 1000 Hz is 85.33 of them, so 85 and
    // 996.09375 Hz; -5000 Hz gives -427 and -5003.90625 Hz. Both numbers are odd and so coprime
    // with 4096. Wave 2 came from -f and has no lines for level and phase; the seed is the
    // default.
    EXPECT_EQ(file("param.dat"),
              "Sampling Frequency =  48000 Hertz\r\n"
              "Frequency of Wave 1 = 996.09375 Hertz\r\n"
              "Frequency of Wave 2 = -5003.90625 Hertz\r\n"
              "Number of samples = 4096\r\n"
              "Guard bits = 1\r\n"
              "Level of Wave 1 = -14 dBFS\r\n"
              "Phase of Wave 1 = 90 Degrees\r\n"
              "DC = -0.25 of full scale\r\n"
              "Noise = -80 dBFS\r\n"
              "Noise seed = 1\r\n"
              "Impulse at sample = 3\r\n");
    EXPECT_EQ(err,
              "sampgen: --coherent: wave 1 at 996.09375 Hz, 85 cycles in 4096 samples\n"
              "sampgen: --coherent: wave 2 at -5003.90625 Hz, -427 cycles in 4096 samples\n");

    // A window over a constant: the window's own words, and its gain and
    // bandwidth in the log; --window=none changes no word of a run.
    run("", {"-r", "8000", "-n", "8", "--exact", "--dc=1", "--window=hann", "-g1"});
    EXPECT_EQ(status, 0);
    // The guard bit makes the constant 16384, and the window multiplies it by (1 - cos(2 pi n /
    // 8)) / 2. Sample 1 is 16384 x 0.1464 = 2399 = 095F and sample 4 the full 4000. The window is
    // periodic: the last word equals the second, not the first.
    EXPECT_EQ(file("input.dat"),
              "0000\r\n095F\r\n2000\r\n36A1\r\n4000\r\n36A1\r\n2000\r\n095F\r\n");
    // The eight weights add up to 4, a mean of 0.5; their squares add up to 3, so the bandwidth is
    // 8 x 3 / 4^2 = 1.5 bins. There is no frequency line because the signal has no wave.
    EXPECT_EQ(file("param.dat"),
              "Sampling Frequency =   8000 Hertz\r\n"
              "Number of samples =    8\r\n"
              "Guard bits = 1\r\n"
              "DC = 1 of full scale\r\n"
              "Window = hann\r\n"
              "Window coherent gain = 0.5\r\n"
              "Window noise bandwidth = 1.5 bins\r\n");
    run("", {"-r", "8000", "-f", "1000", "-n", "8", "--exact", "--window=none"});
    const std::string plain = file("input.dat") + file("param.dat");
    run("", {"-r", "8000", "-f", "1000", "-n", "8", "--exact"});
    EXPECT_EQ(file("input.dat") + file("param.dat"), plain);

    // An impulse alone reaches full scale, which clamps silently; a sum
    // beyond it is told.
    run("", {"-r", "8000", "-n", "4", "--exact", "--impulse=1", "--width=12"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    // At 12 bits full scale is 2048, which becomes 2047 = 7FF, written in three digits.
    EXPECT_EQ(file("input.dat"), "000\r\n7FF\r\n000\r\n000\r\n");
    run("", {"-r", "8000", "-n", "4", "--exact", "--impulse=1", "--dc=-0.5", "-g", "1"});
    // The guard bit halves the constant as well as the impulse: -0.5 becomes -8192 = E000, and at
    // sample 1 the sum is 16384 - 8192 = 8192 = 2000.
    EXPECT_EQ(file("input.dat"), "E000\r\n2000\r\nE000\r\nE000\r\n");
    run("", {"-r", "8000", "-n", "4", "--exact", "--impulse=1", "--dc=0.25"});
    EXPECT_EQ(status, 0);
    // Sample 1 reaches 1 + 0.25 of full scale and is clamped to 7FFF with a note, unlike a sum of
    // exactly full scale.
    EXPECT_EQ(err, "sampgen: note: 1 words clamped to the range of 16 bits\n");
    EXPECT_EQ(file("input.dat"), "2000\r\n7FFF\r\n2000\r\n2000\r\n");
    // A quarter turn of phase: the sine; 0 dBFS is full scale.
    run("", {"-r", "8000", "-n", "4", "--exact", "--tone=2000,0,-90"});
    // 2000 Hz at 8000 Hz turns by 90 degrees a sample, so starting at -90 the cosine runs through
    // 0, 1, 0, -1.
    EXPECT_EQ(file("input.dat"), "0000\r\n7FFF\r\n0000\r\n8000\r\n");
    EXPECT_EQ(err, "");
}

TEST_F(SampgenOptions, TheSameSeedGivesTheSameWordsAtEveryNumberOfThreads)
{
    // The seed is above the largest signed 64-bit number, so it has to be carried as an unsigned
    // one. 20000 samples do not divide by 3, which gives uneven shares for -j 3.
    const args r = {"-r",
                    "44100",
                    "--tone=440,-10,45",
                    "-f",
                    "15000",
                    "-n",
                    "20000",
                    "--exact",
                    "--noise=-40",
                    "--seed=12345678901234567890",
                    "--complex",
                    "-g",
                    "1"};
    std::string real;
    std::string imag;
    for (const char* jobs : {"1", "3", "8"}) {
        args a = r;
        a.insert(a.end(), {"-j", jobs});
        run("", a);
        ASSERT_EQ(status, 0) << jobs;
        // The first pass, with one thread, sets both parts as the reference for the passes after
        // it.
        if (real.empty()) {
            real = file("input_real.dat");
            imag = file("input_imag.dat");
        } else {
            EXPECT_EQ(file("input_real.dat"), real) << "-j " << jobs;
            EXPECT_EQ(file("input_imag.dat"), imag) << "-j " << jobs;
        }
    }
    EXPECT_EQ(real.size(), 20000u * 6u);
    // Another seed, other words.
    args a = r;
    // Index 9 is the place of --seed in r, so adding an option before it means changing the index.
    // The new seed differs by 1, too little for a double to tell apart at this size, so a seed
    // rounded on its way would fail here.
    a[9] = "--seed=12345678901234567891";
    run("", a);
    // A plain truth test, so a failure does not print two strings of 120000 bytes.
    EXPECT_TRUE(file("input_real.dat") != real);
}

}  // namespace
