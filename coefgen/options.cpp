#include "options.h"

#include <getopt.h>

#include <cstring>

#include "answer.h"
#include "cmdline.h"

namespace {

const char help[] = "Usage: coefgen [-C DIR]\n"
                    "  or:  coefgen -n N [-s | -i] [--exact] [-C DIR]\n"
                    "Write the twiddle factors of an N-point FFT as 24-bit words, six hexadecimal\n"
                    "digits a line: to twid_real.dat and twid_imag.dat (radix-2 layout) or\n"
                    "interlaced to twids.dat (radix-4 layout).  With no option but -C the values\n"
                    "are asked for on the console, one answer at a time.\n"
                    "\n"
                    "  -n, --points=N       number of FFT points (required)\n"
                    "  -s, --separate       twid_real.dat and twid_imag.dat (the default)\n"
                    "  -i, --interlaced     twids.dat, real and imaginary words in turn\n"
                    "      --exact          angles 2 pi k / N with pi itself, every word\n"
                    "                       correctly rounded\n";
const char example[] = "coefgen -n 1024 -i";

const option longs[] = {
    {"points", required_argument, nullptr, 'n'},
    {"separate", no_argument, nullptr, 's'},
    {"interlaced", no_argument, nullptr, 'i'},
    {"exact", no_argument, nullptr, opt_exact},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int tw_options(int argc, char* argv[], tw_answers* a, bool* dialogue, const char** dir)
{
    const char* points = nullptr;
    bool answers = false;
    *dir = nullptr;
    a->opt = 1;

    opt_start(argv);
    for (;;) {
        const int c = getopt_long(argc, argv, "n:siC:h", longs, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case 'n':
            if (!opt_once(&points, "--points"))
                return exit_usage;
            break;
        case 's':
            a->opt = 1;
            break;
        case 'i':
            a->opt = 2;
            break;
        case opt_exact:
            a->exact = true;
            break;
        default:
            const int rc = opt_shared(c, help, example, dir);
            if (rc >= 0)
                return rc;
        }
        answers = answers || (c != 'C' && c != opt_exact);
    }
    if (optind < argc)
        return usage_error("unexpected argument '%s'", argv[optind]);
    *dialogue = !answers;
    if (!answers && a->exact)
        return usage_error("option '--exact' needs the values as options (-n)");
    if (!answers)
        return -1;
    if (points == nullptr)
        return usage_error("option '--points' is required");
    return take_int("--points", points, std::strlen(points), &a->npts) ? -1 : 1;
}
