// The data files: replaced whole on commit, left as they were otherwise,
// links followed, one file under two names refused, special files written
// in place, the temporaries of a run that has gone removed and a live
// run's kept.
#include "files/out.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "files/report.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a test that expects no file asks fs::exists instead.
// On a FIFO the open waits for a writer, and the read goes on until the writer has closed.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are in the file when spill returns.
void spill(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Gives each test a fresh folder as its current directory, so that bare names such as a.dat work.
// The current directory belongs to the whole process: two of these tests cannot run at once in
// threads of one process.
class OutTest : public testing::Test {
protected:
    void SetUp() override
    {
        program = "out_test";
        std::string templ = (fs::temp_directory_path() / "fftdata-out-XXXXXX").string();
        // mkdtemp writes the name it chose over the XXXXXX in templ itself, so dir can be taken
        // only after this call.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        saved = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        // Steps out before the folder is removed, since some systems refuse to remove a current
        // directory. remove_all deletes symbolic links, not what they reach, so a link to
        // /dev/null is harmless here.
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    // The names in the folder, sorted.
    std::vector<std::string> names(const fs::path& p = ".") const
    {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(p))
            v.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; sorted, the list can be compared with a literal
        // one.
        std::sort(v.begin(), v.end());
        return v;
    }
    // Opens the files of these names, writes text to each, and commits or
    // discards them; the result of out_open, and stderr.
    bool write_all(const std::vector<std::string>& ns, const std::string& text, bool commit,
                   std::string* err = nullptr)
    {
        // From here on fs is this vector and hides the namespace alias. ns may hold at most four
        // names, the size of files.
        std::vector<out_file*> fs;
        for (std::size_t i = 0; i < ns.size(); ++i) {
            files[i].name = ns[i];
            fs.push_back(&files[i]);
        }
        testing::internal::CaptureStderr();
        bool ok = out_open(fs.data(), static_cast<int>(fs.size()));
        // After a failed open or write the remaining writes are skipped, so the result covers the
        // open, the writes and the commit together.
        for (out_file* f : fs)
            ok = ok && out_write(f, text.data(), text.size());
        // After a refused out_open neither call is made: by its contract nothing is left to
        // discard.
        if (ok && commit)
            ok = out_commit(fs.data(), static_cast<int>(fs.size()));
        else if (ok)
            out_discard(fs.data(), static_cast<int>(fs.size()));
        const std::string e = testing::internal::GetCapturedStderr();
        if (err != nullptr)
            *err = e;
        return ok;
    }
    fs::path dir, saved;
    out_file files[4];
};

TEST_F(OutTest, CommitReplacesEveryFileWholeAndDiscardLeavesThemAsTheyWere)
{
    spill("a.dat", "old a\r\n");
    files[0].name = "a.dat";
    files[1].name = "b.dat";
    out_file* const fs2[] = {&files[0], &files[1]};
    ASSERT_TRUE(out_open(fs2, 2));
    ASSERT_TRUE(out_write(&files[0], "new a\r\n", 7));
    ASSERT_TRUE(out_write(&files[1], "new b\r\n", 7));
    // Until the commit the old file is there, beside a temporary that
    // does not pass for an output.
    EXPECT_EQ(slurp("a.dat"), "old a\r\n");
    EXPECT_FALSE(fs::exists("b.dat"));
    const std::vector<std::string> during = names();
    // The old a.dat and two temporaries; b.dat has no entry yet.
    ASSERT_EQ(during.size(), 3u);
    for (const std::string& n : during) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        const bool temp =
            n.rfind("a.dat.unfinished-", 0) == 0 || n.rfind("b.dat.unfinished-", 0) == 0;
        EXPECT_TRUE(n == "a.dat" || temp) << n;
    }
    ASSERT_TRUE(out_commit(fs2, 2));
    EXPECT_EQ(slurp("a.dat"), "new a\r\n");
    EXPECT_EQ(slurp("b.dat"), "new b\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.dat", "b.dat"}));

    // The same out_file objects serve a second run after their commit. c.dat, a name with no
    // earlier file, must not appear at all.
    EXPECT_TRUE(write_all({"a.dat", "b.dat", "c.dat"}, "discarded\r\n", false));
    EXPECT_EQ(slurp("a.dat"), "new a\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST_F(OutTest, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmask)
{
    spill("a.dat", "old\r\n");
    fs::permissions("a.dat",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Set before out_open, as it governs files created from then on, and put back afterwards
    // because it is process-wide.
    const mode_t mask = umask(027);
    ASSERT_TRUE(write_all({"a.dat", "b.dat"}, "new\r\n", true));
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat("a.dat", &st), 0);
    // 07777 drops the file type bits from st_mode and keeps the permissions, here the 0640 set
    // above.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat("b.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // 0666 less the umask 027
}

TEST_F(OutTest, NamesThatReachOneFileAreRefusedBeforeAnythingIsWritten)
{
    struct row {
        const char* what;
        // A lambda without captures converts to this plain function pointer; spill and fs are at
        // namespace scope, so none needs a capture.
        void (*make)();
        const char* first;
        const char* second;
    };
    const row rows[] = {
        {"hard link",
         [] {
             spill("a.dat", "old\r\n");
             fs::create_hard_link("a.dat", "b.dat");
         },
         "a.dat",
         "b.dat"},
        {"symbolic link",
         [] {
             spill("a.dat", "old\r\n");
             fs::create_symlink("a.dat", "b.dat");
         },
         "a.dat",
         "b.dat"},
        {"link to a link",
         [] {
             spill("a.dat", "old\r\n");
             fs::create_symlink("a.dat", "c.lnk");
             fs::create_symlink("c.lnk", "b.dat");
         },
         "a.dat",
         "b.dat"},
        {"two dangling links to one name",
         [] {
             fs::create_directory("sub");
             fs::create_symlink("sub/x.dat", "a.dat");
             // Spelled differently from the link above but resolving to the same place. As x.dat
             // does not exist, there is no file whose identity could be compared.
             fs::create_symlink("./sub/../sub/x.dat", "b.dat");
         },
         "a.dat",
         "b.dat"},
        {"a dangling link to the other name",
         [] { fs::create_symlink("b.dat", "a.dat"); },
         "a.dat",
         "b.dat"},
    };
    for (const row& r : rows) {
        // The rows share one folder, so each starts by emptying it.
        for (const auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        r.make();
        const std::vector<std::string> before = names();
        std::string err;
        EXPECT_FALSE(write_all({r.first, r.second}, "new\r\n", true, &err)) << r.what;
        EXPECT_EQ(err,
                  std::string("out_test: ") + r.first + " and " + r.second + " are the same file\n")
            << r.what;
        // No temporary may remain, and in the last row the missing b.dat must not have been
        // created.
        EXPECT_EQ(names(), before) << r.what;
        // exists follows links, so the rows with dangling links skip this check.
        if (fs::exists("a.dat")) {
            EXPECT_EQ(slurp("a.dat"), "old\r\n") << r.what;
        }
    }
}

TEST_F(OutTest, LinksAreFollowedToTheFilesTheyName)
{
    fs::create_directory("results");
    spill("results/run6.dat", "old\r\n");
    fs::create_symlink("results/run6.dat", "a.dat");
    fs::create_symlink("results/run7.dat", "b.dat");  // dangling: its target is made
    ASSERT_TRUE(write_all({"a.dat", "b.dat"}, "new\r\n", true));
    EXPECT_TRUE(fs::is_symlink("a.dat"));
    EXPECT_TRUE(fs::is_symlink("b.dat"));
    EXPECT_EQ(slurp("results/run6.dat"), "new\r\n");
    EXPECT_EQ(slurp("results/run7.dat"), "new\r\n");
    // Temporaries are made beside the target, so it is this folder, not the one holding the links,
    // that must be free of them.
    EXPECT_EQ(names("results"), (std::vector<std::string>{"run6.dat", "run7.dat"}));

    // A link into a folder that is not there, and a loop: errors, at once.
    fs::create_symlink("nowhere/run8.dat", "c.dat");
    fs::create_symlink("d.dat", "e.dat");
    fs::create_symlink("e.dat", "d.dat");
    std::string err;
    EXPECT_FALSE(write_all({"c.dat"}, "new\r\n", true, &err));
    EXPECT_EQ(err, "out_test: c.dat: No such file or directory\n");
    EXPECT_FALSE(write_all({"d.dat"}, "new\r\n", true, &err));
    EXPECT_EQ(err, "out_test: d.dat: Too many levels of symbolic links\n");
    fs::create_directory("f.dat");
    // The good name comes first, so the refusal arrives when a.dat has already been accepted.
    EXPECT_FALSE(write_all({"a.dat", "f.dat"}, "new\r\n", true, &err));
    EXPECT_EQ(err, "out_test: f.dat: Is a directory\n");
    EXPECT_EQ(slurp("results/run6.dat"), "new\r\n");
}

TEST_F(OutTest, SpecialFilesAreWrittenInPlace)
{
    ASSERT_EQ(mkfifo("a.dat", 0600), 0);
    std::string got;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs its
    // own thread.
    std::thread reader([&] { got = slurp("a.dat"); });
    fs::create_symlink("/dev/null", "b.dat");
    // EXPECT and not ASSERT: an early return would destroy a thread not yet joined, which ends the
    // program.
    EXPECT_TRUE(write_all({"a.dat", "b.dat"}, "words\r\n", true));
    reader.join();
    EXPECT_EQ(got, "words\r\n");
    EXPECT_TRUE(fs::is_fifo("a.dat"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST_F(OutTest, AFileThatCannotBeWrittenIsNotReplaced)
{
    // Root passes permission checks, so the refusal expected below would not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    spill("a.dat", "old\r\n");
    fs::permissions("a.dat", fs::perms::owner_read);
    std::string err;
    // A rename needs write permission on the folder only, so the file's own mode has to be checked
    // by out_open. With b.dat first, its temporary must be removed too.
    EXPECT_FALSE(write_all({"b.dat", "a.dat"}, "new\r\n", true, &err));
    EXPECT_EQ(err, "out_test: a.dat: Permission denied\n");
    EXPECT_EQ(names(), std::vector<std::string>{"a.dat"});
}

// A child process, killed and reaped when the test leaves it behind.
struct child {
    pid_t pid = -1;
    ~child()
    {
        // The guard matters: kill with pid -1 would signal every process the user may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    int wait()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // Once reaped, the number may be given to another process, so the destructor must not use
        // it.
        pid = -1;
        return status;
    }
};

TEST_F(OutTest, ARunRemovesTheTemporariesThatARunWhichHasGoneLeftAndNoOthers)
{
    // A run that has written a.dat and waits for a byte to commit.
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    child live;
    live.pid = fork();
    ASSERT_GE(live.pid, 0);
    if (live.pid == 0) {
        files[0].name = "a.dat";
        out_file* const one[] = {&files[0]};
        // Closed, as fftref and coefgen close theirs before their last
        // words on the console: still held.
        bool ok = out_open(one, 1) && out_write(&files[0], "live\r\n", 6) && out_close(one, 1);
        char c = 0;
        // The byte is sent even if a step above failed, so the parent is not left waiting; ok is
        // looked at only after the go-ahead.
        ok = write(ready[1], "r", 1) == 1 && read(go[0], &c, 1) == 1 && ok && out_commit(one, 1);
        // _exit skips the exit handlers and stream buffers copied from the parent by fork, so the
        // child does not repeat the test program's ending.
        _exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // A run killed while it wrote a.dat and b.dat leaves its temporaries.
    child dead;
    dead.pid = fork();
    ASSERT_GE(dead.pid, 0);
    if (dead.pid == 0) {
        files[0].name = "a.dat";
        files[1].name = "b.dat";
        out_file* const two[] = {&files[0], &files[1]};
        if (out_open(two, 2))
            out_write(&files[0], "dead\r\n", 6);
        // SIGKILL cannot be caught, so no cleanup runs; the kernel closes the descriptors and with
        // them the locks go.
        raise(SIGKILL);
        _exit(1);
    }
    const int status = dead.wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    // Beside them: a temporary of these names that nothing holds, and
    // names that are not this run's temporaries.
    spill("b.dat.unfinished-zz9zz9", "left\r\n");
    spill("c.dat.unfinished-abc123", "another name's\r\n");
    spill("a.dat.unfinished-longer7", "not a temporary's name\r\n");
    spill("a.dat.unfinished-ABC123", "nor this\r\n");
    // One temporary of the live run, two of the dead one and the four files just made.
    ASSERT_EQ(names().size(), 7u);

    ASSERT_TRUE(write_all({"a.dat", "b.dat"}, "new\r\n", true));
    // Left: the live run's temporary and the names that are not
    // temporaries of these files.
    std::vector<std::string> left;
    std::string live_temp;
    for (const std::string& n : names()) {
        if (n == "a.dat.unfinished-ABC123" || n == "a.dat.unfinished-longer7" ||
            n == "c.dat.unfinished-abc123")
            left.push_back(n);
        else if (n != "a.dat" && n != "b.dat")
            live_temp = n;
    }
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(live_temp.rfind("a.dat.unfinished-", 0), 0u);
    EXPECT_EQ(slurp(live_temp), "live\r\n");
    // Of the seven, the dead run's two and zz9zz9 are gone, leaving four; a.dat and b.dat make
    // six. So live_temp was the only other name.
    EXPECT_EQ(names().size(), 6u);

    // The live run still puts its file in place.
    ASSERT_EQ(write(go[1], "g", 1), 1);
    const int done = live.wait();
    EXPECT_TRUE(WIFEXITED(done) && WEXITSTATUS(done) == 0);
    // The later rename wins: a.dat held "new" until the live run committed.
    EXPECT_EQ(slurp("a.dat"), "live\r\n");
    EXPECT_FALSE(fs::exists(live_temp));
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
}

}  // namespace
