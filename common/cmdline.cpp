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

int bad_option(int c, char* const argv[])
{
    // optind has passed the word that held the option, unless the option
    // was one of several short ones in a word.
    const char* word = argv[optind - 1];
    if (c == ':') {
        if (optopt != 0 && word[0] == '-' && word[1] != '-')
            return usage_error("option requires an argument -- '%c'", optopt);
        return usage_error("option '%s' requires an argument", word);
    }
    if (word[0] == '-' && word[1] == '-') {
        if (optopt == 0)
            return usage_error("unrecognized option '%s'", word);
        const auto len = static_cast<int>(std::strcspn(word, "="));
        return usage_error("option '%.*s' doesn't allow an argument", len, word);
    }
    return usage_error("invalid option -- '%c'", optopt);
}

int print_version()
{
    std::printf("%s (fftdata) %s\n", program, FFTDATA_VERSION);
    return out_flush_stdout() ? 0 : 1;
}

int print_help(const char* text, const char* example)
{
    std::fputs(text, stdout);
    std::fputs("  -C, --directory=DIR  write the files in DIR\n"
               "  -h, --help           show this help and exit\n"
               "      --version        show the version and exit\n"
               "\n",
               stdout);
    std::printf("Example: %s\n", example);
    return out_flush_stdout() ? 0 : 1;
}

bool opt_once(const char** slot, const char* name)
{
    if (*slot != nullptr) {
        usage_error("option '%s' given more than once", name);
        return false;
    }
    *slot = optarg;
    return true;
}

int opt_shared(int c, char* const argv[], const char* help, const char* example, const char** dir)
{
    switch (c) {
    case 'C':
        return opt_once(dir, "--directory") ? -1 : exit_usage;
    case 'h':
        return print_help(help, example);
    case opt_version:
        return print_version();
    default:
        return bad_option(c, argv);
    }
}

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
