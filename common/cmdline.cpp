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

int opt_shared(int c, const char* help, const char* example, const char** dir)
{
    switch (c) {
    case 'C':
        return opt_once(dir, "--directory") ? -1 : exit_usage;
    case 'h':
        return print_help(help, example);
    case opt_version:
        return print_version();
    default:
        return bad_option();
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
