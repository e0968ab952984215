/*
 * Runs a built program in a scratch folder and gathers what it did for a test to check. SetUp
 * makes base and, inside it, dir; start picks the program's descriptors from setup, forks and
 * execs, and finish drains standard error, reaps the child and fills status, sig, out and err. The
 * input and captured text lie in base, outside dir, so snapshot sees just what is in the program's
 * own folder. held_fd, out_fd and err_fd carry the test's pipe ends from start to finish, so one
 * run must be finished before the next starts.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened reads as an empty string; callers get no error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

std::string screen(const std::string& text)
{
    std::vector<std::string> lines(1);
    std::size_t col = 0;
    for (const char c : text) {
        if (c == '\r') {
            col = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            col = 0;
        } else {
            std::string& line = lines.back();
            // col is at most the line's size, so this adds one cell at a time. After a carriage
            // return the old cells stay until overwritten: "ab\rc" shows "cb".
            if (line.size() <= col)
                line.resize(col + 1, ' ');
            line[col++] = c;
        }
    }
    std::string shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        // On a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
        // line goes.
        line.erase(line.find_last_not_of(' ') + 1);
        if (i + 1 < lines.size() || !line.empty())
            shown += line + "\n";
    }
    return shown;
}

bool open_terminal(int fds[2])
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return false;
    // The slave can be opened only after grantpt and unlockpt have both succeeded on the master.
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        close(master);
        return false;
    }
    fds[0] = master;
    fds[1] = slave;
    return true;
}

namespace {

// Reads what fd holds into text, waiting at most ms milliseconds for the
// first byte; false at its end (a pipe's, or a terminal's once the
// program has gone) or when nothing came in time.
bool read_some(int fd, std::string* text, int ms)
{
    pollfd p = {fd, POLLIN, 0};
    const int ready = poll(&p, 1, ms);
    // An interrupted call counts as "go on": true with nothing appended, so a reading loop simply
    // tries again.
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return false;
    char buf[4096];
    const ssize_t got = read(fd, buf, sizeof buf);
    // Linux reports a terminal whose slave side is closed as the error EIO, not as 0 bytes; that
    // too ends the reading.
    if (got < 0)
        return errno == EINTR;
    text->append(buf, static_cast<std::size_t>(got));
    return got > 0;
}

}  // namespace

pid_t start_quiet(const char* exe, const fs::path& dir, const std::vector<std::string>& args)
{
    // The pointers lead into args' own strings; execv needs the null pointer at the end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 ||
            chdir(dir.c_str()) != 0)
            _exit(127);
        for (int fd = 3; fd < 64; ++fd)
            close(fd);
        // exe is resolved after the chdir, so a relative path would count from dir.
        execv(exe, argv.data());
        _exit(127);
    }
    return pid;
}

int quiet_status(pid_t pid)
{
    int ws = 0;
    // The check on pid matters: waitpid(-1) after a failed fork would reap some other child.
    if (pid <= 0 || waitpid(pid, &ws, 0) != pid)
        return -1;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

bool sanitized_build()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

std::vector<std::string> help_options(const std::string& help)
{
    std::vector<std::string> names;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 tests the start of the line alone: options are indented by two
        // blanks, or by six where there is no short form.
        if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0)
            continue;
        const auto at = line.find("--");
        // For "  -n, --size=N", at is 6 and the '=' stands at 12, giving the 6 characters
        // "--size". A name that ends its line gives npos, and substr then stops at the end.
        names.push_back(line.substr(at, line.find_first_of(" =", at) - at));
    }
    return names;
}

std::vector<std::string> missing_from_page(const std::vector<std::string>& names,
                                           const fs::path& page)
{
    // An unreadable page comes back empty, so the names are reported missing instead of passing.
    const std::string man = read_file(page);
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        std::string escaped;  // roff writes - as \-
        for (const char c : name)
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        if (man.find(escaped) == std::string::npos)
            missing.push_back(name);
    }
    return missing;
}

void program_test::expect_refusals(const std::vector<std::string>& first,
                                   const std::vector<refusal>& rows)
{
    // Taken once for all rows: a file that one refusal leaves behind fails the later rows too.
    const std::string before = snapshot();
    for (const refusal& r : rows) {
        std::vector<std::string> a = first;
        a.insert(a.end(), r.args.begin(), r.args.end());
        run("", a);
        EXPECT_EQ(status, r.status) << r.message;
        EXPECT_EQ(err, r.message);
        EXPECT_EQ(snapshot(), before) << r.message;
    }
}

void program_test::expect_help(const std::vector<std::string>& args, std::size_t count,
                               const char* page, const std::string& example)
{
    // Taken before --version, so the one comparison below covers both runs.
    const std::string before = snapshot();
    const std::string name = fs::path(exe).filename().string();
    run("", {"--version"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, name + " (fftdata) " FFTDATA_VERSION "\n");
    run("", args);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(snapshot(), before);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    const std::vector<std::string> names = help_options(out);
    EXPECT_EQ(names.size(), count);
    EXPECT_EQ(missing_from_page(names, page), std::vector<std::string>{});
    EXPECT_NE(out.find("Example: " + example), std::string::npos);
}

void program_test::SetUp()
{
    std::string templ = (fs::temp_directory_path() / "fftdata-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in templ, which is why base is set only
    // afterwards.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    base = templ;
    dir = base / "run";
    fs::create_directory(dir);
}

void program_test::TearDown()
{
    std::error_code ec;
    // Gives the owner's rights back in case a test took them from dir, as remove_all could not
    // empty it otherwise; ec keeps a failure from throwing.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base, ec);
}

pid_t program_test::start(const std::string& input, const std::vector<std::string>& args)
{
    write_file(base / "in", input);
    const std::string in = setup.stdin_from.empty() ? (base / "in").string() : setup.stdin_from;
    const std::string o = setup.stdout_to.empty() ? (base / "out").string() : setup.stdout_to;
    const std::string e = (base / "err").string();
    // With broken_pipe the child never opens this file, yet finish reads it: emptied here, it
    // cannot show an earlier run's output.
    write_file(base / "out", "");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipe_out[2] = {-1, -1};
    int pipe_in[2] = {-1, -1};
    if (setup.broken_pipe && pipe(pipe_out) != 0)
        return -1;
    if (setup.held_input && pipe(pipe_in) != 0)
        return -1;
    int pipe_read[2] = {-1, -1};
    if (setup.piped_output && pipe(pipe_read) != 0)
        return -1;
    int err_ends[2] = {-1, -1};  // the test's end, the program's
    if (setup.err == err_to::pipe && pipe(err_ends) != 0)
        return -1;
    // Both kinds put the reading end in err_ends[0] and the program's in err_ends[1], so the code
    // below treats them alike.
    if (setup.err == err_to::terminal && !open_terminal(err_ends))
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // The files are opened before the chdir, so relative paths in setup count from the test's
        // working folder. For standard output, broken_pipe goes before piped_output, and that
        // before stdout_to.
        const int fd0 = setup.held_input ? pipe_in[0] : open(in.c_str(), O_RDONLY);
        const int fd1 = setup.broken_pipe    ? pipe_out[1]
                        : setup.piped_output ? pipe_read[1]
                                             : open(o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fd2 = setup.err == err_to::file
                            ? open(e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                            : err_ends[1];
        if (fd0 < 0 || fd1 < 0 || fd2 < 0 || dup2(fd0, 0) < 0 || dup2(fd1, 1) < 0 ||
            dup2(fd2, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        // Drops the child's spare copies of the pipe ends; a writing end left open here would keep
        // a reader from ever seeing the end.
        for (int fd = 3; fd < 64; ++fd)
            close(fd);
        // Closed only after the dup2 calls, which would fill these numbers again.
        if (setup.close_in)
            close(0);
        if (setup.close_out)
            close(1);
        if (setup.close_err)
            close(2);
        // putenv keeps the pointer, not a copy; the strings live in the child's copy of setup
        // until execv. The test's own environment is untouched.
        for (const std::string& v : setup.env)
            putenv(const_cast<char*>(v.c_str()));
        // A crash must not drop a core file into dir, where snapshot would list it.
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // 0 is a real limit; only a negative value means none. It also binds the captured output
        // and error files, which are regular files.
        if (setup.fsize_limit >= 0) {
            const rlimit lim = {static_cast<rlim_t>(setup.fsize_limit),
                                static_cast<rlim_t>(setup.fsize_limit)};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        execv(exe, argv.data());
        _exit(127);
    }
    if (setup.broken_pipe) {
        close(pipe_out[0]);
        close(pipe_out[1]);
    }
    if (setup.held_input) {
        close(pipe_in[0]);
        // While the test holds this end, the program's read waits instead of meeting the end of
        // input.
        held_fd = pipe_in[1];
    }
    if (setup.piped_output) {
        close(pipe_read[1]);
        out_fd = pipe_read[0];
    }
    if (err_ends[0] >= 0) {
        // Without this close the test would itself keep the stream open and never see its end. err
        // is cleared because read_some appends.
        close(err_ends[1]);
        err_fd = err_ends[0];
        err.clear();
    }
    return pid;
}

void program_test::finish(pid_t pid)
{
    ASSERT_GT(pid, 0);
    const bool err_read = err_fd >= 0;
    if (err_read) {
        // To its end: a terminal's comes once the program has gone.
        while (read_some(err_fd, &err, 60000)) {
        }
        close(err_fd);
        err_fd = -1;
    }
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    // Closed only after the program has gone: finish does not release one that waits for its
    // input's end.
    if (held_fd >= 0)
        close(held_fd);
    held_fd = -1;
    // Nothing is read from out_fd here: with piped_output the test takes the bytes itself before
    // finish, and out stays empty.
    if (out_fd >= 0)
        close(out_fd);
    out_fd = -1;
    // Exit 3 gives status 3 and sig 0; an end by SIGKILL gives status -1 and sig 9.
    status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    sig = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
    out = setup.stdout_to.empty() && !setup.piped_output ? read_file(base / "out") : "";
    if (!err_read)
        err = read_file(base / "err");
}

bool program_test::wait_err(const std::string& text, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // err is searched before the deadline is looked at, so text that has already come counts even
    // with 0 seconds. Reading in slices of 100 ms keeps the deadline checked.
    while (err.find(text) == std::string::npos) {
        if (err_fd < 0 || std::chrono::steady_clock::now() >= until)
            return false;
        read_some(err_fd, &err, 100);
    }
    return true;
}

void program_test::expect_progress(const std::vector<std::string>& args,
                                   const std::vector<std::string>& whats)
{
    const std::string name = fs::path(exe).filename().string();
    // Replaces the test's own setup.env, which is left empty at the end. The same arguments run
    // four times in one dir, so they must give the same result over files already there.
    setup.env = {"FFTDATA_PROGRESS_DELAY=0"};
    setup.err = err_to::file;
    run("", args);
    const int want = status;
    const std::string want_out = out;
    const std::string files_left = snapshot();
    EXPECT_EQ(err, "");

    setup.err = err_to::pipe;
    run("", args);
    EXPECT_EQ(status, want);
    EXPECT_EQ(err, "");
    EXPECT_EQ(snapshot(), files_left);

    setup.err = err_to::terminal;
    run("", args);
    EXPECT_EQ(status, want);
    EXPECT_EQ(out, want_out);
    EXPECT_EQ(snapshot(), files_left);
    EXPECT_EQ(screen(err), "") << err;
    for (const std::string& what : whats)
        EXPECT_NE(err.find("\r" + name + ": " + what + " 100%"), std::string::npos) << err;

    // Still on the terminal, but with the program's usual delay, which a short run does not reach.
    setup.env.clear();
    run("", args);
    EXPECT_EQ(status, want);
    EXPECT_EQ(err, "");
    setup.err = err_to::file;
}

void program_test::run(const std::string& input, const std::vector<std::string>& args)
{
    // A failed assertion in finish leaves only finish: the caller goes on with the values of the
    // run before.
    finish(start(input, args));
}

// A missing file gives "" as an empty one does; exists tells them apart.
std::string program_test::file(const std::string& name) const { return read_file(dir / name); }

bool program_test::exists(const std::string& name) const { return fs::exists(dir / name); }

void program_test::put(const std::string& name, const std::string& text) const
{
    write_file(dir / name, text);
}

std::vector<std::string> program_test::files() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator has no fixed order; without the sort, equal folders could give different
    // snapshots.
    std::sort(names.begin(), names.end());
    return names;
}

std::string program_test::snapshot() const
{
    std::string s;
    for (const std::string& name : files()) {
        s += name + (fs::is_directory(dir / name) ? "/" : "") + "\n";
        // File a holding "1" and folder b give "a\n1\nb/\n". A folder's contents are not listed,
        // and a FIFO appears by name alone, as opening it would wait for a writer.
        if (fs::is_regular_file(dir / name))
            s += read_file(dir / name) + "\n";
    }
    return s;
}
