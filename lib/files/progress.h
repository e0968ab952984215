// How far a long run has come, shown where a person watches it: where
// standard error is a terminal (a console on Windows), a run that has
// lasted a second shows its current phase as "PROGRAM: WHAT 45%" on one
// line, redrawn in place as the percentage grows.  The line is erased when
// the phase ends, before any message of report (the message starts on a
// clean line, the line is drawn again below it), at exit, and by a signal
// that ends the run.  Where standard error is a file or a pipe nothing is
// ever written, so logs and scripts see what they saw before.
//
// The calls in a loop cost a load and a branch where nothing is shown, and
// where something is a counter, with a clock read and at most one redraw
// each thousandth of the phase.  Any thread may count.
//
// FFTDATA_PROGRESS_DELAY=MS in the environment sets the delay before the
// first line (default 1000 ms), for the tests.
#ifndef FFTDATA_PROGRESS_H
#define FFTDATA_PROGRESS_H

#include <atomic>
#include <cstdint>

// Starts a phase of total units, counted by progress_add (what: a word or
// two, "samples", "transform"); one that reads files counts the bytes that
// fmt_read takes, total being their sum (progress_file_size).  A total of
// 0 shows nothing.  The delay before the first line runs from the first
// phase of the run.
void progress_begin(const char* what, std::uint64_t total);
void progress_begin_reading(const char* what, std::uint64_t bytes);

// Ends the phase and erases its line.
void progress_end();

// No progress for the rest of the run, whatever standard error is
// (fftcmp -q, a fuzzer running a program again and again).
void progress_off();

// Erases the line where one is shown; the next step draws it again.
void progress_clear();

// The same, safe in a signal handler.
void progress_clear_now();

// The bytes of the regular file name, or 0 (a pipe, a terminal, a file
// that is not there).
std::uint64_t progress_file_size(const char* name);

// The state that the inline steps read; progress_poll draws.
struct progress_state {
    std::atomic<bool> counting{false};  // a phase is shown or may be
    std::atomic<bool> reading{false};   // and it counts the bytes read
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> next{0};  // the count at which to look again
};
extern progress_state progress_now;
void progress_poll();

// n more units of the phase done.
inline void progress_add(std::uint64_t n)
{
    if (!progress_now.counting.load(std::memory_order_relaxed))
        return;
    const std::uint64_t done = progress_now.done.fetch_add(n, std::memory_order_relaxed) + n;
    if (done >= progress_now.next.load(std::memory_order_relaxed))
        progress_poll();
}

// n more bytes read by fmt_read: counted where the phase reads files.
inline void progress_read(std::uint64_t n)
{
    if (progress_now.reading.load(std::memory_order_relaxed))
        progress_add(n);
}

#endif
