// The line of progress on a pseudo-terminal standing for standard error:
// counted from many threads at once, drawn as the count grows, erased at
// the end and before a message.  The programs' runs on terminals, files
// and pipes are tested beside each program (program_test::expect_progress).
#include "files/progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "files/report.h"
#include "run_program.h"

namespace {

// Runs body with standard error on a pseudo-terminal, lines shown at once;
// what the terminal received.
template <class F> std::string on_terminal(F body)
{
    int fds[2] = {-1, -1};
    if (!open_terminal(fds))
        return "no terminal";
    setenv("FFTDATA_PROGRESS_DELAY", "0", 1);
    program = "progress_test";
    const int saved = dup(2);
    dup2(fds[1], 2);
    close(fds[1]);
    body();
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t got = read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // EIO: the terminal's other side is closed and read out
        text.append(buf, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    return text;
}

// The percentages drawn, in order.
std::vector<int> percents(const std::string& text, const std::string& lead)
{
    std::vector<int> got;
    for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1))
        got.push_back(static_cast<int>(std::strtol(text.c_str() + at + lead.size(), nullptr, 10)));
    return got;
}

TEST(Progress, ThreadsCountOneLineThatGrowsAndIsErased)
{
    constexpr int threads = 8;
    constexpr std::uint64_t each = 200000;
    const std::string text = on_terminal([] {
        progress_begin("work", threads * each);
        std::vector<std::thread> pool;
        pool.reserve(threads);
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([] {
                for (std::uint64_t i = 0; i < each; ++i)
                    progress_add(1);
            });
        for (std::thread& th : pool)
            th.join();
        progress_end();
    });
    EXPECT_EQ(screen(text), "");
    const std::vector<int> got = percents(text, "\rprogress_test: work ");
    ASSERT_FALSE(got.empty()) << text;
    EXPECT_GE(got.back(), 99);  // the last step may find another thread drawing
    for (std::size_t i = 1; i < got.size(); ++i)
        EXPECT_LT(got[i - 1], got[i]) << text;
    EXPECT_LE(got.size(), 101u);
}

TEST(Progress, AMessageStartsOnACleanLineAndTheLineComesBackBelowIt)
{
    const std::string text = on_terminal([] {
        progress_begin("work", 100);
        progress_add(40);
        report("a note");
        progress_add(20);
        progress_begin("more", 10);  // the next phase of the run
        progress_add(10);
        report("a warning");
        progress_end();
    });
    EXPECT_EQ(screen(text), "progress_test: a note\nprogress_test: a warning\n") << text;
    EXPECT_EQ(percents(text, "\rprogress_test: work "), (std::vector<int>{40, 60}));
    EXPECT_EQ(percents(text, "\rprogress_test: more "), (std::vector<int>{100}));
}

TEST(Progress, TheCountThatCompletesAPhaseDrawsItsHundredPercent)
{
    // A step is a thousandth of the phase, here 5: the last count of 2
    // ends short of the step after 4998 and still completes the phase.
    const std::string text = on_terminal([] {
        progress_begin("work", 5000);
        progress_add(4998);
        progress_add(2);
        progress_end();
    });
    EXPECT_EQ(percents(text, "\rprogress_test: work "), (std::vector<int>{99, 100})) << text;
}

}  // namespace
