#include "files/progress.h"

#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "files/proc.h"
#include "files/report.h"

progress_state progress_now;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::size_t line_max = 80;  // "PROGRAM: WHAT 100%", cut to fit

// Whether standard error is a terminal: -1 not yet known, 0 no (or off), 1 yes.
std::atomic<int> terminal{-1};

// Held by the thread that draws or erases the line; a thread that finds
// it held at a step leaves the drawing to the holder.
std::atomic_flag busy = ATOMIC_FLAG_INIT;

// Columns of the line now on the terminal, 0 where none is.
std::atomic<std::size_t> shown{0};

// Under busy: the phase, and the percentage on the line (-1: none yet).
char what[40];
std::uint64_t total = 0;
int drawn = -1;

// The moment from which lines are drawn: set by the first phase.
bool started = false;
clock_type::time_point show_from;

void put(const char* s, std::size_t n)
{
#if defined(_WIN32)
    (void)_write(2, s, static_cast<unsigned>(n));
#else
    while (n > 0) {
        const ssize_t got = write(2, s, n);
        if (got <= 0)
            return;  // a terminal that refuses its line is left alone
        s += got;
        n -= static_cast<std::size_t>(got);
    }
#endif
}

// Blanks the line and returns to its start; safe in a signal handler.
void erase()
{
    const std::size_t n = shown.exchange(0);
    if (n == 0)
        return;
    char blank[line_max + 2];
    std::memset(blank, ' ', sizeof blank);
    blank[0] = '\r';
    blank[n + 1] = '\r';
    put(blank, n + 2);
}

bool on_terminal()
{
    int t = terminal.load();
    if (t >= 0)
        return t == 1;
#if defined(_WIN32)
    DWORD mode = 0;
    t = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0 ? 1 : 0;
#else
    t = isatty(2) == 1 ? 1 : 0;
#endif
    int unknown = -1;
    if (terminal.compare_exchange_strong(unknown, t) && t == 1) {
        // The line goes however the run ends: at exit, by a signal (the
        // handlers of proc.h erase it first), and before each message.
        std::atexit(progress_clear_now);
        proc_catch(progress_clear_now);
        report_before = progress_clear;
    }
    return terminal.load() == 1;
}

void lock()
{
    while (busy.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void unlock() { busy.clear(std::memory_order_release); }

void begin(const char* name, std::uint64_t units, bool reads)
{
    progress_end();
    if (!on_terminal() || units == 0)
        return;
    lock();
    if (!started) {
        started = true;
        long delay = 1000;
        if (const char* env = std::getenv("FFTDATA_PROGRESS_DELAY"))
            delay = std::strtol(env, nullptr, 10);
        show_from = clock_type::now() + std::chrono::milliseconds(delay);
    }
    std::snprintf(what, sizeof what, "%s", name);
    total = units;
    drawn = -1;
    progress_now.done.store(0);
    progress_now.next.store(0);
    progress_now.reading.store(reads);
    progress_now.counting.store(true);
    unlock();
}

}  // namespace

void progress_begin(const char* name, std::uint64_t units) { begin(name, units, false); }

void progress_begin_reading(const char* name, std::uint64_t bytes) { begin(name, bytes, true); }

void progress_poll()
{
    if (busy.test_and_set(std::memory_order_acquire))
        return;
    if (progress_now.counting.load()) {
        // The count now, not the caller's: another thread may have drawn a
        // later one since, and the line never goes back.
        const std::uint64_t done = progress_now.done.load();
        // The next poll a step on, and at the total at the latest, so that
        // the count that completes the phase draws its 100%.
        const std::uint64_t step = total / 1000 > 0 ? total / 1000 : 1;
        const std::uint64_t next = done + step;
        progress_now.next.store(next < total ? next : total, std::memory_order_relaxed);
        const int pct =
            done >= total
                ? 100
                : static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
        if (pct != drawn && clock_type::now() >= show_from) {
            // The new line over the old one, padded where the old was longer.
            char line[line_max + 1];
            const int len = std::snprintf(line + 1, line_max, "%s: %s %d%%", program, what, pct);
            std::size_t n = len < 0 ? 0 : static_cast<std::size_t>(len);
            n = n < line_max - 1 ? n : line_max - 1;
            const std::size_t old = shown.load();
            for (; n < old; ++n)
                line[n + 1] = ' ';
            line[0] = '\r';
            shown.store(n);
            put(line, n + 1);
            drawn = pct;
        }
    }
    unlock();
}

void progress_end()
{
    progress_now.counting.store(false);
    progress_now.reading.store(false);
    progress_clear();
}

void progress_off()
{
    progress_end();
    terminal.store(0);
}

void progress_clear()
{
    if (terminal.load() != 1)
        return;
    lock();
    erase();
    drawn = -1;
    unlock();
}

void progress_clear_now() { erase(); }

std::uint64_t progress_file_size(const char* name)
{
#if defined(_WIN32)
    struct __stat64 st {};
    if (_stat64(name, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG || st.st_size < 0)
#else
    struct stat st {};
    if (stat(name, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG || st.st_size < 0)
#endif
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}
