#include "options.h"

#include <getopt.h>

#include <cstring>

#include "answer.h"
#include "cmdline.h"
#include "exact.h"
#include "jobs.h"
#include "report.h"

namespace {

const char help[] =
    "Usage: sampgen [-C DIR]\n"
    "  or:  sampgen -r HZ -f HZ [-f HZ]... -n N [-g BITS] [-x | -b | --format=FMT]\n"
    "               [--eol=crlf|lf] [--exact [--width=BITS]] [-j N] [-C DIR]\n"
    "Write a test signal, the sum of up to ten cosines of equal amplitude, as\n"
    "16-bit words to input.dat and its parameters to param.dat.  With no option\n"
    "but -j and -C the values are asked for on the console, one answer at a time.\n"
    "\n"
    "  -r, --rate=HZ        sampling frequency in hertz (required)\n"
    "  -f, --freq=HZ        frequency of one wave in hertz; once per wave, 1 to 10\n"
    "  -n, --samples=N      number of samples (required)\n"
    "  -g, --guard=BITS     guard bits, each halving the amplitude (default 0)\n"
    "  -x, --hex            four hexadecimal digits a line (the default)\n"
    "  -b, --binary         sixteen binary digits a line\n"
    "      --format=FMT     hex, bin, dec, coe, mif, c or vhdl: input.dat, .coe,\n"
    "                       .mif, .h or .vhd (default hex)\n"
    "      --eol=crlf|lf    line ends of every file written (default crlf)\n"
    "      --exact          the exact signal: exactly N samples at n / fs, phases\n"
    "                       without drift, rounded to nearest (N a whole number)\n"
    "      --width=BITS     bits of a word, 4 to 32 (default 16); needs --exact\n"
    "  -j, --jobs=N         compute in N threads (default: the processors there are)\n";
const char example[] = "sampgen -r 8000 -f 1000 -f 2000 -n 1024 -g 1";

const option longs[] = {
    {"rate", required_argument, nullptr, 'r'},
    {"freq", required_argument, nullptr, 'f'},
    {"samples", required_argument, nullptr, 'n'},
    {"guard", required_argument, nullptr, 'g'},
    {"hex", no_argument, nullptr, 'x'},
    {"binary", no_argument, nullptr, 'b'},
    {"format", required_argument, nullptr, opt_format},
    {"eol", required_argument, nullptr, opt_eol},
    {"exact", no_argument, nullptr, opt_exact},
    {"width", required_argument, nullptr, opt_width},
    {"jobs", required_argument, nullptr, 'j'},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

bool take(const char* what, const char* s, float* v)
{
    return take_real(what, s, std::strlen(s), v);
}

}  // namespace

int smp_options(int argc, char* argv[], smp_answers* a, smp_form* form, const char** dir)
{
    const char* rate = nullptr;
    const char* samples = nullptr;
    const char* guard = nullptr;
    const char* jobs = nullptr;
    const char* eol = nullptr;
    const char* width = nullptr;
    const char* freq[max_waves + 1] = {};
    int waves = 0;
    bool answers = false;
    bool format_given = false;
    *dir = nullptr;
    a->format = {};
    a->format_code = 1;

    opt_start(argv);
    for (;;) {
        const int c = getopt_long(argc, argv, "r:f:n:g:xbj:C:h", longs, nullptr);
        if (c == -1)
            break;
        bool ok = true;
        switch (c) {
        case 'r':
            ok = opt_once(&rate, "--rate");
            break;
        case 'f':
            if (waves <= max_waves)
                freq[waves] = optarg;
            ++waves;
            break;
        case 'n':
            ok = opt_once(&samples, "--samples");
            break;
        case 'g':
            ok = opt_once(&guard, "--guard");
            break;
        case 'x':
        case 'b':
            a->format.kind = c == 'x' ? fmt_hex : fmt_bin;
            format_given = true;
            break;
        case opt_format:
            ok = opt_format_name(optarg, &a->format.kind);
            format_given = true;
            break;
        case opt_eol:
            ok = opt_once(&eol, "--eol") && opt_eol_name(optarg, &a->format.crlf);
            break;
        case opt_exact:
            a->exact = true;
            break;
        case opt_width:
            ok = opt_once(&width, "--width");
            break;
        case 'j':
            ok = opt_once(&jobs, "--jobs");
            break;
        default:
            const int rc = opt_shared(c, help, example, dir);
            if (rc >= 0)
                return rc;
        }
        if (!ok)
            return exit_usage;
        answers = answers || (c != 'C' && c != 'j' && c != opt_exact);
    }
    if (optind < argc)
        return usage_error("unexpected argument '%s'", argv[optind]);
    *form = answers ? form_options : form_dialogue;
    a->jobs = smp_processors();
    std::uint32_t n = 0;
    if (jobs != nullptr) {
        if (!parse_count(jobs, std::strlen(jobs), max_jobs, &n) || n == 0) {
            refuse("--jobs", jobs, std::strlen(jobs), "is not a whole number from 1 to 256");
            return 1;
        }
        a->jobs = static_cast<int>(n);
    }
    if (!answers && a->exact)
        return usage_error("option '--exact' needs the values as options (-r, -f, -n)");
    if (!answers)
        return -1;
    if (rate == nullptr)
        return usage_error("option '--rate' is required");
    if (waves == 0)
        return usage_error("option '--freq' is required, once per wave");
    if (samples == nullptr)
        return usage_error("option '--samples' is required");
    if (width != nullptr && !a->exact)
        return usage_error("option '--width' needs '--exact'");

    // The values, in the order of the dialogue's questions.
    if (!take("--rate", rate, &a->fsmp))
        return 1;
    if (!(a->fsmp > 0.0f)) {
        report("--rate: %s is not greater than 0", rate);
        return 1;
    }
    if (waves > max_waves) {
        report("--freq: given %d times, for more than %d waves", waves, max_waves);
        return 1;
    }
    a->waves = static_cast<int16_t>(waves);
    for (int i = 0; i < waves; ++i)
        if (!take("--freq", freq[i], &a->fwv[i]))
            return 1;
    if (a->exact) {
        if (!parse_count(samples, std::strlen(samples), max_exact_count, &a->count)) {
            refuse("--samples",
                   samples,
                   std::strlen(samples),
                   "is not a whole number from 0 to 2147483647");
            return 1;
        }
        a->nsmp = static_cast<float>(a->count);
    } else if (!take("--samples", samples, &a->nsmp)) {
        return 1;
    }
    a->guard = 0;
    if (guard != nullptr && !take_int("--guard", guard, std::strlen(guard), &a->guard))
        return 1;
    if (width != nullptr && !take_range("--width", width, 4, max_word_bits, &a->format.width))
        return 1;

    // What the heads of the files tell of the run: every value given.
    a->command = "sampgen";
    cmd_add(&a->command, "rate", rate);
    for (int i = 0; i < waves; ++i)
        cmd_add(&a->command, "freq", freq[i]);
    cmd_add(&a->command, "samples", samples);
    if (guard != nullptr)
        cmd_add(&a->command, "guard", guard);
    if (a->exact)
        cmd_add(&a->command, "exact");
    if (width != nullptr)
        cmd_add(&a->command, "width", width);
    if (format_given)
        cmd_add(&a->command, "format", fmt_name(a->format.kind));
    if (eol != nullptr)
        cmd_add(&a->command, "eol", eol);
    return -1;
}
