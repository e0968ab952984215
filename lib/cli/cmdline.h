// The programs' command lines: each program's options as one table, read
// by one parser that follows the GNU conventions through getopt_long.
//
// A run of the parser, in this order: getopt_long over the arguments (its
// own messages for an unknown, ambiguous or incomplete option; an option
// of one value given twice; --help and --version at once, where they
// stand); operands, where the program takes none; the names of every
// choice; what each option needs; the program's own usage checks; then the
// values, every number in its range.  A usage error ends the run with status 2 and the "Try" line,
// a refused value with the program's status for it; the options are taken in the order of the
// table, each option's values in the order given.  What the values are then checked against each
// other is the program's own.
#ifndef FFTDATA_CMDLINE_H
#define FFTDATA_CMDLINE_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

constexpr int exit_usage = 2;

// The kind of an option's value.
enum cli_kind {
    cli_flag,     // none
    cli_choice,   // one of names "a|b|c" (its index), or text that parse takes
    cli_count,    // decimal digits with an optional '+', from lo to hi
    cli_whole,    // decimal digits with an optional sign, from lo to hi
    cli_real,     // a decimal real, rounded to a float as the answers are
    cli_decimal,  // a decimal real, rounded to a double
    cli_text,     // any text
};

// How often an option may be given.
enum cli_times {
    cli_once,  // once; twice is a usage error
    cli_last,  // any number of times: the last one counts
    cli_list,  // any number of times: every one counts, in order
};

// An option's value as the parser has taken it.
struct cli_value {
    cli_kind kind;
    const char* text;    // as given
    std::uint64_t bits;  // a flag's set, a choice's index, a whole number (two's complement)
    double real;         // a decimal
    float single;        // a real
};

// Where an option's value goes: a member of the program's request, at
// offset bytes from its start, and how it is put there.  A bool, an integer
// or an enumeration takes a flag's set, a choice's index or a number (a
// choice into a bool: whether its first name was given, as "crlf|lf"); a
// float a real, a double a decimal, a std::string or a const char* the
// text; any other type only what the choice's parse makes of the text.
struct cli_to {
    std::size_t offset = 0;
    void (*put)(void* at, const cli_value& v) = nullptr;
};

template <typename T> void cli_put(void* at, const cli_value& v)
{
    T& x = *static_cast<T*>(at);
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, const char*>)
        x = v.text;
    else if constexpr (std::is_same_v<T, float>)
        x = v.single;
    else if constexpr (std::is_same_v<T, double>)
        x = v.real;
    else if constexpr (std::is_same_v<T, bool>)
        x = v.kind == cli_choice ? v.bits == 0 : v.bits != 0;
    else if constexpr (std::is_enum_v<T> || std::is_signed_v<T>)
        x = static_cast<T>(static_cast<std::int64_t>(v.bits));
    else
        x = static_cast<T>(v.bits);
}

template <typename P> const P& cli_follow(const P& p) { return p; }

template <typename P, typename M, typename... Ms>
const auto& cli_follow(const P& p, M m, Ms... more)
{
    return cli_follow(p.*m, more...);
}

// The member that the path of member pointers leads to, from the request
// type R: to(&request::a) or to(&request::a, &part::b).
template <typename R, typename T, typename... Ms> cli_to to(T R::*first, Ms... more)
{
    static const R probe{};
    const auto& field = cli_follow(probe.*first, more...);
    using F = std::remove_cv_t<std::remove_reference_t<decltype(field)>>;
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&field) -
                                                 reinterpret_cast<const char*>(&probe));
    constexpr bool takes = std::is_arithmetic_v<F> || std::is_enum_v<F> ||
                           std::is_same_v<F, std::string> || std::is_same_v<F, const char*>;
    if constexpr (takes)
        return {offset, cli_put<F>};
    else
        return {offset, nullptr};
}

// One row of a program's table: an option, or (without a name) a line of
// the help alone.
struct cli_option {
    const char* name = nullptr;  // the long name
    char letter = 0;             // the short one, or none
    cli_kind kind = cli_flag;
    const char* meta = nullptr;  // the value as the help names it ("N", "FILE")
    const char* help = "";       // its lines, '\n' between them (wrapped at 79 columns)
    cli_times times = cli_once;
    // A choice: its names, or parse, which takes the text into at (false
    // when it is none), with valid saying what is ("'all', 'none' or ...").
    const char* names = nullptr;
    bool (*parse)(const char* text, void* at) = nullptr;
    const char* valid = nullptr;
    // A number: its range (a real's and a decimal's in real_lo, real_hi),
    // and why a value beyond it is refused ("is not ..."; a whole number's
    // by default "is not a whole number from LO to HI").  A text: the usage
    // error where it is empty, or none.
    std::int64_t lo = 0;
    std::uint64_t hi = 0;
    double real_lo = -std::numeric_limits<double>::infinity();
    double real_hi = std::numeric_limits<double>::infinity();
    const char* why = nullptr;
    // The options (each "option" or "option=value", a space between them;
    // "a|b": one of them) without which this one is a usage error: "option
    // '--THIS' needs '--THAT'", of the first one missing (of alternatives,
    // the first named).
    const char* needs = nullptr;
    // A flag that stands for another option given with a value: "format=hex".
    const char* sets = nullptr;
    std::int64_t set = 1;  // a flag's value
    // Its place among the values that the heads of files tell (0: none), and
    // the group of flags of which the last one given alone is told.
    int head = 0;
    const char* group = nullptr;
    cli_to to = {};  // none: the value is the program's to read (cli_arg)
};

struct cli_args;

// A program's command line.
struct cli_program {
    const char* usage = "";  // the help's lines above the options, each ended
    const cli_option* options = nullptr;
    std::size_t count = 0;
    int column = 23;            // of the options' descriptions in the help
    const char* dir_help = "";  // what -C does
    const char* example = "";   // the help's last lines, after "Example: "
    cli_to dir = {};            // where -C's folder goes (a const char*)
    cli_to command = {};        // where the heads' command line goes (a std::string), or none
    bool operands = false;      // takes operands
    int refused = 1;            // the status of a refused value; exit_usage adds the "Try" line
    int trouble = 1;            // the status when standard output cannot be written
    // The program's own checks: check those of usage, of what was given,
    // after the parser's and before any value is taken; finish those of the
    // values together, once all are taken.  Each -1, or the exit status
    // (after reporting).
    int (*check)(const cli_args& args, void* request) = nullptr;
    int (*finish)(const cli_args& args, void* request) = nullptr;
};

// What a run of the parser found.
struct cli_given {
    std::size_t row;
    const char* text;  // null for a flag
    cli_value value;   // as taken
};

struct cli_args {
    const cli_program* program = nullptr;
    void* request = nullptr;
    std::vector<cli_given> given;  // in the order given, a flag that sets under the other option
    std::vector<const char*> operands;
};

// Reads the command line into the targets in *request (the options', the
// folder of -C and the command line of the heads).  Returns -1 when the run
// goes on, otherwise the exit status: 0 after --help or --version,
// exit_usage after a usage error, p.refused after a refused value (each
// reported), or what a check of the program's returned.
int cli_parse(const cli_program& p, void* request, int argc, char* argv[]);

// Splits text into words as a POSIX shell splits a command line without
// its expansions: blanks between words, '...' taken as it is, "..." with
// \" \\ \$ \` escaped, \ escaping the next character elsewhere; false,
// with why, where a quote is not closed.
bool cli_split(const std::string& text, std::vector<std::string>* words, std::string* why);

// cli_parse over words, the program's name first.
int cli_parse_words(const cli_program& p, void* request, const std::vector<std::string>& words);

// The rows of --format and --eol, which every program that writes files
// has: the format one of every kind's names, given once or the last given
// counting, and the line ends "crlf|lf".
cli_option cli_format_row(cli_to to, const char* help, cli_times times, int head);
cli_option cli_eol_row(cli_to to, const char* help, int head);

// Whether the option of that long name was given; its text as last given,
// or null.
bool cli_has(const cli_args& args, const char* name);
const char* cli_arg(const cli_args& args, const char* name);

// Puts again the values that rows of their own parse took as they were
// read (before the program's check), over what the check put there since
// (a preset's options, under those given).
void cli_parse_again(const cli_args& args);

// The long name of the option that g was given under.
const char* cli_name(const cli_args& args, const cli_given& g);

// Whether no option was given but those of names ("a|b"): whether a
// program with a dialogue is to ask for the answers.
bool cli_only(const cli_args& args, const char* names);

// Reports "PROGRAM: ..." and "Try 'PROGRAM --help' for more information."
// on standard error; returns exit_usage.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 1, 2)))
#endif
int usage_error(const char* fmt, ...);

// A choice's parse for a shift schedule (shift.h): text into the
// shift_plan at.
bool cli_shift(const char* text, void* at);

// Makes dir the folder that the files are written in; false, reported,
// when it is not a folder that can be entered.
bool enter_dir(const char* dir);

#endif
