// Messages on standard error, each "PROGRAM: ..." on a line of its own,
// under the name that the program's main sets in program.
#ifndef FFTDATA_REPORT_H
#define FFTDATA_REPORT_H

extern const char* program;

#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 1, 2)))
#endif
void report(const char* fmt, ...);

#endif
