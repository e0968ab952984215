/*
 * Carries the option handling around a program's getopt_long loop. After opt_start the loop passes
 * each value to a helper that stores it or reports why not, and leaves the remaining codes to
 * opt_shared. The helpers that return bool have already reported when they return false, so the
 * caller only has to choose the exit status. In opt_shared, -1 means that the loop goes on.
 */
#include "cmdline.h"

#include <getopt.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <direct.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "answer.h"
#include "out.h"
#include "report.h"

int usage_error(const char* fmt, ...)
{
    std::va_list ap;
    va_start(ap, fmt);
    std::fprintf(stderr, "%s: ", program);
    std::vfprintf(stderr, fmt, ap);
    std::fprintf(stderr, "\nTry '%s --help' for more information.\n", program);
    va_end(ap);
    return exit_usage;
}

int bad_option()
{
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
    return exit_usage;
}

void opt_start(char* argv[])
{
    // getopt_long's own messages, under the program's name.
    argv[0] = const_cast<char*>(program);
    optind = 1;
    opterr = 1;
}

int print_version()
{
    std::printf("%s (fftdata) %s\n", program, FFTDATA_VERSION);
    // Buffered output may fail only when it is written out, so the status depends on the flush.
    return out_flush_stdout() ? 0 : 1;
}

int print_help(const char* text, const char* example, const char* dir_text)
{
    std::fputs(text, stdout);
    std::printf("  -C, --directory=DIR  %s\n", dir_text);
    std::fputs("  -h, --help           show this help and exit\n"
               "      --version        show the version and exit\n"
               "\n",
               stdout);
    std::printf("Example: %s\n", example);
    return out_flush_stdout() ? 0 : 1;
}

// A null slot means not given yet, so the caller must start it at nullptr. Call this before the
// next getopt_long call, which sets optarg anew.
bool opt_once(const char** slot, const char* name)
{
    if (*slot != nullptr) {
        usage_error("option '%s' given more than once", name);
        return false;
    }
    *slot = optarg;
    return true;
}

int opt_shared(int c, const char* help, const char* example, const char** dir, const char* dir_text)
{
    switch (c) {
    case 'C':
        return opt_once(dir, "--directory") ? -1 : exit_usage;
    case 'h':
        return print_help(help, example, dir_text);
    case opt_version:
        return print_version();
    default:
        // getopt_long has already printed its own message for '?', so only the hint is added.
        return bad_option();
    }
}

// Changes the working directory of the whole process, so relative paths opened afterwards are
// resolved in dir, and those meant for the old folder must be opened before.
bool enter_dir(const char* dir)
{
    struct stat st {};
    if (stat(dir, &st) != 0) {
        report("%s: %s", dir, std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        report("%s: %s", dir, std::strerror(ENOTDIR));
        return false;
    }
    if (chdir(dir) != 0) {
        report("%s: %s", dir, std::strerror(errno));
        return false;
    }
    return true;
}

namespace {

// A usage error for an argument that is none of a choice's names.
bool bad_choice(const char* option, const char* arg, const char* names)
{
    // Each bar becomes a closing quote, a comma and an opening quote; the outer quotes come from
    // the format, so crlf|lf reads 'crlf', 'lf'.
    std::string valid;
    for (const char* p = names; *p != '\0'; ++p)
        valid += *p == '|' ? std::string("', '") : std::string(1, *p);
    usage_error(
        "invalid argument '%s' for '%s'; valid arguments are '%s'", arg, option, valid.c_str());
    // The constant false lets callers report and fail in one expression.
    return false;
}

}  // namespace

bool opt_format_name(const char* arg, fmt_kind* kind)
{
    return fmt_of_name(arg, kind) || bad_choice("--format", arg, fmt_names());
}

bool opt_eol_name(const char* arg, bool* crlf)
{
    int i = 0;
    if (!opt_choice("--eol", arg, "crlf|lf", &i))
        return false;
    *crlf = i == 0;
    return true;
}

// Compares whole names, length first, so neither an abbreviation nor another case matches. For
// "lf" in "crlf|lf" the first name has 4 characters against 2, p moves past the bar, and the
// second matches with index 1. On failure *index keeps its value.
bool opt_choice(const char* option, const char* arg, const char* names, int* index)
{
    const std::size_t len = std::strlen(arg);
    int i = 0;
    for (const char* p = names;; ++i) {
        const char* end = std::strchr(p, '|');
        const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n == len && std::strncmp(p, arg, n) == 0) {
            *index = i;
            return true;
        }
        if (end == nullptr)
            return bad_choice(option, arg, names);
        p = end + 1;
    }
}

// hi is converted to unsigned as the limit for parse_count, so it must not be negative; lo is
// checked afterwards. With 2 to 32, a 1 is parsed and then refused. *v is written only on success.
bool take_range(const char* name, const char* arg, int lo, int hi, int* v)
{
    std::uint32_t n = 0;
    const std::size_t len = std::strlen(arg);
    if (parse_count(arg, len, static_cast<std::uint32_t>(hi), &n) && static_cast<int>(n) >= lo) {
        *v = static_cast<int>(n);
        return true;
    }
    // Two ints of 11 characters at most make 53 characters and the null, which fits.
    char why[64];
    std::snprintf(why, sizeof why, "is not a whole number from %d to %d", lo, hi);
    refuse(name, arg, len, why);
    return false;
}

// A null value gives the bare name, an empty one still gets its "=". The leading space lets calls
// follow one another without a separator.
void cmd_add(std::string* command, const char* name, const char* value)
{
    *command += std::string(" --") + name;
    if (value != nullptr)
        *command += std::string("=") + value;
}
