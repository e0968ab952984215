/*
 * Formats messages and hands each to the calling thread's sink or, where none is set, to standard
 * error behind the program's name. report_lines goes through report line by line, so both routes
 * serve it too. The sink is per thread; program and report_before are shared.
 */
#include "files/report.h"

#include <cstdarg>
#include <cstdio>

const char* program = "";
void (*report_before)() = nullptr;

namespace {

thread_local report_sink sink;

}  // namespace

report_sink report_to(report_sink s)
{
    const report_sink old = sink;
    sink = s;
    return old;
}

bool report_sunk() { return sink.take != nullptr; }

void report_lines(const std::string& text, const char* last)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            // Text that ends in a newline leaves an empty rest: "a\n" gives "a", then a message of
            // last alone.
            report("%s%s", text.substr(from).c_str(), last);
            return;
        }
        report("%s", text.substr(from, end - from).c_str());
        from = end + 1;
    }
}

void report(const char* fmt, ...)
{
    std::va_list ap;
    if (report_sunk()) {
        // The message's length first, then the message.
        va_start(ap, fmt);
        const int n = std::vsnprintf(nullptr, 0, fmt, ap);
        va_end(ap);
        std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
        // The first pass used up ap, so it is started again.
        va_start(ap, fmt);
        std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
        va_end(ap);
        sink.take(sink.to, text);
        return;
    }
    va_start(ap, fmt);
    if (report_before != nullptr)
        report_before();
    std::fprintf(stderr, "%s: ", program);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}

std::string quoted(const char* s, std::size_t n, std::size_t most)
{
    std::string q = "\"";
    for (std::size_t i = 0; i < n && i < most; ++i) {
        // Unsigned, since where char is signed byte 0xE9 would widen to a negative int and print
        // as FFFFFFE9, cut short by hex.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            q += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            q += hex;
        }
    }
    return q + (n > most ? "\"..." : "\"");
}
