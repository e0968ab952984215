#include "options.h"

#include <getopt.h>

#include <cstring>

#include "answer.h"
#include "bits.h"
#include "cmdline.h"
#include "report.h"
#include "twiddle.h"

namespace {

const char help[] =
    "Usage: coefgen [-C DIR]\n"
    "  or:  coefgen -n N [-s | -i] [--exact [--width=BITS]] [--word=BITS]\n"
    "               [--format=FMT] [--eol=crlf|lf] [-C DIR]\n"
    "Write the twiddle factors of an N-point FFT as 24-bit words, six hexadecimal\n"
    "digits a line: to twid_real.dat and twid_imag.dat (radix-2 layout) or\n"
    "interlaced to twids.dat (radix-4 layout).  With no option but -C the values\n"
    "are asked for on the console, one answer at a time.\n"
    "\n"
    "  -n, --points=N       number of FFT points (required)\n"
    "  -s, --separate       twid_real.dat and twid_imag.dat (the default)\n"
    "  -i, --interlaced     twids.dat, real and imaginary words in turn\n"
    "      --exact          angles 2 pi k / N with pi itself, every word\n"
    "                       correctly rounded; N also a power of two up to 2^24\n"
    "      --width=BITS     bits of a value, 2 to 32 (default 16); needs --exact\n"
    "      --word=BITS      bits of a word, the value in its upper bits, the width\n"
    "                       to 32 (default 24, or the width where that is wider)\n"
    "      --format=FMT     hex, bin, dec, coe, mif, c or vhdl: .dat, .coe, .mif,\n"
    "                       .h or .vhd files (default hex)\n"
    "      --eol=crlf|lf    line ends (default crlf)\n";
const char example[] = "coefgen -n 1024 -i";

const option longs[] = {
    {"points", required_argument, nullptr, 'n'},
    {"separate", no_argument, nullptr, 's'},
    {"interlaced", no_argument, nullptr, 'i'},
    {"exact", no_argument, nullptr, opt_exact},
    {"width", required_argument, nullptr, opt_width},
    {"word", required_argument, nullptr, opt_word},
    {"format", required_argument, nullptr, opt_format},
    {"eol", required_argument, nullptr, opt_eol},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

// The point count: an integer answer, or with --exact also a power of two
// up to max_exact_points.
bool take_points(const char* arg, bool exact, std::int32_t* npts)
{
    int16_t small = 0;
    const std::size_t len = std::strlen(arg);
    if (parse_int(arg, len, &small)) {
        *npts = small;
        return true;
    }
    std::uint32_t n = 0;
    if (exact && parse_count(arg, len, max_exact_points, &n) && is_pow2(n)) {
        *npts = static_cast<std::int32_t>(n);
        return true;
    }
    refuse("--points",
           arg,
           len,
           exact ? "is not a whole number from -32768 to 32767, nor a power of two up to 16777216"
                 : "is not a whole number from -32768 to 32767");
    return false;
}

}  // namespace

int tw_options(int argc, char* argv[], tw_answers* a, bool* dialogue, const char** dir)
{
    const char* points = nullptr;
    const char* width = nullptr;
    const char* word = nullptr;
    const char* eol = nullptr;
    bool answers = false;
    bool format_given = false;
    bool layout_given = false;
    *dir = nullptr;
    a->opt = 1;
    a->width = tw_default_width;
    a->format = {};
    a->format.width = tw_default_word;

    opt_start(argv);
    for (;;) {
        const int c = getopt_long(argc, argv, "n:siC:h", longs, nullptr);
        if (c == -1)
            break;
        bool ok = true;
        switch (c) {
        case 'n':
            ok = opt_once(&points, "--points");
            break;
        case 's':
        case 'i':
            a->opt = c == 's' ? 1 : 2;
            layout_given = true;
            break;
        case opt_exact:
            a->exact = true;
            break;
        case opt_width:
            ok = opt_once(&width, "--width");
            break;
        case opt_word:
            ok = opt_once(&word, "--word");
            break;
        case opt_format:
            ok = opt_format_name(optarg, &a->format.kind);
            format_given = true;
            break;
        case opt_eol:
            ok = opt_once(&eol, "--eol") && opt_eol_name(optarg, &a->format.crlf);
            break;
        default:
            const int rc = opt_shared(c, help, example, dir);
            if (rc >= 0)
                return rc;
        }
        if (!ok)
            return exit_usage;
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
    if (width != nullptr && !a->exact)
        return usage_error("option '--width' needs '--exact'");

    if (!take_points(points, a->exact, &a->npts))
        return 1;
    if (width != nullptr && !take_range("--width", width, min_word_bits, max_word_bits, &a->width))
        return 1;
    a->format.width = a->width > tw_default_word ? a->width : tw_default_word;
    if (word != nullptr &&
        !take_range("--word", word, min_word_bits, max_word_bits, &a->format.width))
        return 1;
    if (a->format.width < a->width)
        return usage_error("option '--word' (%d bits) is narrower than the width of a value (%d "
                           "bits; '--width')",
                           a->format.width,
                           a->width);

    // What the heads of the files tell of the run: every value given.
    a->command = "coefgen";
    cmd_add(&a->command, "points", points);
    if (layout_given)
        cmd_add(&a->command, a->opt == 1 ? "separate" : "interlaced");
    if (a->exact)
        cmd_add(&a->command, "exact");
    if (width != nullptr)
        cmd_add(&a->command, "width", width);
    if (word != nullptr)
        cmd_add(&a->command, "word", word);
    if (format_given)
        cmd_add(&a->command, "format", fmt_name(a->format.kind));
    if (eol != nullptr)
        cmd_add(&a->command, "eol", eol);
    return -1;
}
