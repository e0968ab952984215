// Messages on standard error, each "PROGRAM: ..." on a line of its own,
// under the name that the program's main sets in program.
#ifndef FFTDATA_REPORT_H
#define FFTDATA_REPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

extern const char* program;

// Called before each message when set: a line of progress erased, so that
// the message starts on a clean line.
extern void (*report_before)();

#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 1, 2)))
#endif
void report(const char* fmt, ...);

// Each line of text reported as a message, the last with last after it:
// a program's report of an error of the public API, whose lines are the
// library's messages.
void report_lines(const std::string& text, const char* last = "");

// Where the messages of the calling thread go instead of standard error:
// to take(to, text), text the message without the program's name (what
// the public API's error carries); none, the default, prints them.  The
// programs set none; the API sets one around each of its calls.
struct report_sink {
    void (*take)(void* to, const std::string& text) = nullptr;
    void* to = nullptr;
};
// Sets the calling thread's sink; returns the one it replaces.
report_sink report_to(report_sink sink);
// Whether the calling thread's messages go to a sink.
bool report_sunk();

// s[0..n) in double quotes for a message, bytes that are not printable
// ASCII (NUL included), quotes and backslashes as \xHH; at most most bytes
// of it, and "..." after the closing quote where it is longer.
std::string quoted(const char* s, std::size_t n, std::size_t most = SIZE_MAX);

#endif
