// For the end-to-end tests: a built program run as a user would run it,
// in a fresh scratch folder, with its answers on standard input, its
// console text caught, and the files it leaves read back byte for byte.
#ifndef FFTDATA_RUN_PROGRAM_H
#define FFTDATA_RUN_PROGRAM_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Where a run's standard error goes: a file of the test's (the default), a
// pipe, or a pseudo-terminal; from the pipe and the terminal, err holds
// every byte that came, as the terminal received it.
enum class err_to { file, pipe, terminal };

// How the next run's surroundings are set up; reset for every test.
struct run_setup {
    std::string stdin_from{};  // a path for standard input instead of the input given
    std::string stdout_to{};   // a path for standard output instead of a file of the test's
    bool close_in = false;     // descriptors 0, 1, 2 closed
    bool close_out = false;
    bool close_err = false;
    bool broken_pipe = false;    // standard output a pipe whose reader has gone
    bool held_input = false;     // standard input a pipe that stays open, empty
    bool piped_output = false;   // standard output a pipe that the test reads (out_fd)
    long long fsize_limit = -1;  // RLIMIT_FSIZE in bytes, or none
    err_to err = err_to::file;
    std::vector<std::string> env{};  // NAME=VALUE, added to the program's environment
};

// What a terminal shows after it received text: each line with the blanks
// at its end removed, a line end after each, the line of the cursor only
// where it holds anything.  A carriage return goes back to the line's
// start and later characters overwrite earlier ones.
std::string screen(const std::string& text);

// A pseudo-terminal: fds[0] its master (the terminal's side, which the test
// reads) and fds[1] its slave (what a program takes for a terminal); false
// where none opens.
bool open_terminal(int fds[2]);

// A test whose runs start exe in dir, a folder of its own under base.
class program_test : public testing::Test {
protected:
    explicit program_test(const char* exe_path) : exe(exe_path) {}
    void SetUp() override;
    void TearDown() override;

    // Runs the program with these arguments and input on standard input;
    // sets status (the exit status, or -1 when a signal ended it), sig
    // (that signal, or 0), out and err.
    void run(const std::string& input, const std::vector<std::string>& args = {});

    // The same in two steps, for a test that acts while the program runs.
    pid_t start(const std::string& input, const std::vector<std::string>& args = {});
    void finish(pid_t pid);

    // Runs first followed by each row's arguments: each exits with its
    // status and writes its message, whole, on standard error, and no file
    // of dir changes.
    struct refusal {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    void expect_refusals(const std::vector<std::string>& first, const std::vector<refusal>& rows);

    // While the program runs with its standard error on a pipe or a
    // terminal: reads it into err until it holds text or the seconds have
    // passed; whether it came.
    bool wait_err(const std::string& text, int seconds);

    // Progress (lib/files/progress.h) of a run with these arguments that takes
    // well under a second, the lines of each phase led by "PROGRAM: " and
    // one of whats: drawn on a terminal and erased, the files the same as
    // those of the run with standard error a file or a pipe, where it writes
    // nothing, as on the terminal without the test's delay of 0.
    void expect_progress(const std::vector<std::string>& args,
                         const std::vector<std::string>& whats);

    // --version, and the help of a run with these arguments: both on
    // standard output alone, status 0, no file touched; the help's lines at
    // most 80 columns, count options that the manual page at page all
    // mentions, and the example.
    void expect_help(const std::vector<std::string>& args, std::size_t count, const char* page,
                     const std::string& example);

    std::string file(const std::string& name) const;
    bool exists(const std::string& name) const;
    void put(const std::string& name, const std::string& text) const;
    // The names in dir, sorted.
    std::vector<std::string> files() const;
    // The names and contents of everything in dir, for checking that a run
    // left it as it was.
    std::string snapshot() const;

    const char* exe;
    run_setup setup;
    std::filesystem::path base, dir;
    int status = -1;
    int sig = 0;
    std::string out, err;
    int held_fd = -1;  // the writing end of a held standard input
    int out_fd = -1;   // the reading end of a piped standard output
    int err_fd = -1;   // the reading end of standard error on a pipe or a terminal
};

// Starts exe with args in dir, its standard streams on /dev/null, beside
// the runs of a test; quiet_status waits for it and gives its exit status
// (-1 when a signal ended it).
pid_t start_quiet(const char* exe, const std::filesystem::path& dir,
                  const std::vector<std::string>& args);
int quiet_status(pid_t pid);

// Whether the programs are built with the sanitizers, whose allocator takes
// no limit of address space (ulimit -v) and ends a run it cannot serve:
// tests of such limits skip there.
bool sanitized_build();

// The long options that a --help text lists, one a line.
std::vector<std::string> help_options(const std::string& help);

// Those of names that the manual page at path does not mention.
std::vector<std::string> missing_from_page(const std::vector<std::string>& names,
                                           const std::filesystem::path& page);

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& text);

#endif
