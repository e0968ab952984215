/*
 * Writes one formatted line to stderr in separate calls, prefix first, newline last.
 */
#include "report.h"

#include <cstdarg>
#include <cstdio>

const char* program = "";

void report(const char* fmt, ...)
{
    std::va_list ap;
    va_start(ap, fmt);
    std::fprintf(stderr, "%s: ", program);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}
