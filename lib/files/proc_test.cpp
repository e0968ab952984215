// What ends a program that no code of it catches: a message and the
// program's status, from any thread, after the clean-up; never an abort.
#include "files/proc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "files/report.h"

namespace {

void clean_up()
{
    const char said[] = "cleaned up\n";
    if (write(2, said, sizeof said - 1) < 0)
        _exit(9);
}

TEST(ProcDeathTest, AFailureNoCodeCatchesIsAMessageAndAStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    program = "proc_test";
    // Memory that cannot be had, in a worker thread, after proc_catch.
    EXPECT_EXIT(
        {
            proc_init();
            proc_catch(clean_up);
            std::thread([] { throw std::bad_alloc(); }).join();
        },
        testing::ExitedWithCode(1),
        "^proc_test: out of memory\ncleaned up\n$");
    // A request beyond any vector, in the main thread (noexcept: as no
    // handler there), with the status of the program.
    EXPECT_EXIT(
        []() noexcept {
            proc_init();
            proc_fatal_status(2);
            std::vector<int> v;
            v.reserve(v.max_size() + 1);
        }(),
        testing::ExitedWithCode(2),
        "^proc_test: out of memory\n$");
    // A thread the system will not start.
    EXPECT_EXIT(
        {
            proc_init();
            std::thread([] { throw std::system_error(EAGAIN, std::generic_category()); }).join();
        },
        testing::ExitedWithCode(1),
        "^proc_test: cannot go on: Resource temporarily unavailable\n$");
}

}  // namespace
