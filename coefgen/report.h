// Messages on standard error, each "coefgen: ..." on a line of its own.
#ifndef COEFGEN_REPORT_H
#define COEFGEN_REPORT_H

extern const char* const program;

#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 1, 2)))
#endif
void report(const char* fmt, ...);

#endif
