// What both programs' command lines have alike: GNU conventions through
// getopt_long, usage errors with status 2, --version, and -C DIR.
#ifndef FFTDATA_CMDLINE_H
#define FFTDATA_CMDLINE_H

#include <string>

#include "format.h"

constexpr int exit_usage = 2;

// Reports "PROGRAM: ..." and "Try 'PROGRAM --help' for more information."
// on standard error; returns exit_usage.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 1, 2)))
#endif
int usage_error(const char* fmt, ...);

// Sets getopt_long up for a new pass over argv: from its first argument,
// reporting unknown, ambiguous and incomplete options in its own words
// under the program's name.
void opt_start(char* argv[]);

// After getopt_long has reported a bad option ('?'): the hint that follows
// its message; returns exit_usage.
int bad_option();

// Prints "PROGRAM (fftdata) VERSION" and flushes it; the exit status.
int print_version();

// Prints the usage: text (the program's own lines), the lines of the
// options that both programs have, and the example; the exit status.
int print_help(const char* text, const char* example,
               const char* dir_text = "write the files in DIR");

// The values of getopt_long for the long options without a short form.
constexpr int opt_version = 256;
constexpr int opt_exact = 257;
constexpr int opt_format = 258;
constexpr int opt_eol = 259;
constexpr int opt_width = 260;
constexpr int opt_word = 261;

// The value of --format (a name of fmt_names()) and of --eol (crlf or lf);
// false, a usage error reported, when it is none of them.
bool opt_format_name(const char* arg, fmt_kind* kind);
bool opt_eol_name(const char* arg, bool* crlf);

// The value of option as the index of one of names ("a|b|c") into *index;
// false, a usage error reported, when it is none of them.
bool opt_choice(const char* option, const char* arg, const char* names, int* index);

// The value of the option name, a whole number from lo to hi, into *v;
// false, refused as "PROGRAM: name: "arg" is not a whole number from lo to
// hi", when it is not.
bool take_range(const char* name, const char* arg, int lo, int hi, int* v);

// Appends " --name=value" (or " --name" without a value) to *command, the
// values of a run's command line as the heads of its files tell them.
void cmd_add(std::string* command, const char* name, const char* value = nullptr);

// Keeps optarg in *slot for an option that may be given once; false, a
// usage error reported, when it was given before.
bool opt_once(const char** slot, const char* name);

// Handles what getopt_long returned as c for the options that both programs
// have (-C DIR into *dir, -h, --version) and for errors; returns the exit
// status, or -1 when the run goes on.
int opt_shared(int c, const char* help, const char* example, const char** dir,
               const char* dir_text = "write the files in DIR");

// Makes dir the folder that the files are written in; false, reported,
// when it is not a folder that can be entered.
bool enter_dir(const char* dir);

#endif
