#include "options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "answer.h"
#include "cmdline.h"
#include "out.h"
#include "report.h"

namespace {

const char help[] =
    "Usage: fftcmp [OPTION]... EXPECTED_REAL EXPECTED_IMAG ACTUAL_REAL ACTUAL_IMAG\n"
    "  or:  fftcmp -i [OPTION]... EXPECTED ACTUAL\n"
    "  or:  fftcmp --ideal=INPUT [OPTION]... ACTUAL_REAL ACTUAL_IMAG\n"
    "  or:  fftcmp --ideal=INPUT -i [OPTION]... ACTUAL\n"
    "Compare the output of an FFT with the expected one, word by word: how many\n"
    "words differ, the largest and the rms error, SNR and ENOB, and the mistake\n"
    "that fits where they differ.  Exit status 0 when they agree (within\n"
    "--tolerance and --min-snr), 1 when not, 2 for trouble.\n"
    "\n"
    "  -i, --interlaced          one file a set, real and imaginary words in turn\n"
    "      --format=FMT          hex, bin or dec words (default hex)\n"
    "      --width=BITS          bits of a word, 2 to 32 (default 16)\n"
    "      --actual-order=ORDER  natural or bitrev: the actual output in\n"
    "                            bit-reversed order (default natural)\n"
    "      --ideal=INPUT         expect the transform of INPUT, unrounded, in\n"
    "                            double precision; the operands are the actual\n"
    "                            files alone\n"
    "      --imag=FILE           the imaginary part of INPUT (default zeros)\n"
    "      --input-format=FMT    hex, bin or dec words of INPUT (default hex)\n"
    "      --input-width=BITS    bits of a word of INPUT, 2 to 32 (default 16)\n"
    "      --shift=SCHEDULE      all, none or a digit 0 to 3 a stage: the\n"
    "                            transform divided by N, 1 or 2^(their sum)\n"
    "                            (default all)\n"
    "      --inverse             the inverse transform, e^(+2 pi i kn/N)\n"
    "      --tolerance=LSB       the largest error that passes (default 0)\n"
    "      --min-snr=DB          the least SNR that passes (default none)\n"
    "      --json                the report as one JSON object\n"
    "  -q, --quiet               print nothing; the exit status alone\n"
    "  -C, --directory=DIR       read the files in DIR\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n"
    "\n"
    "Example: fftcmp -i expected.dat actual.dat\n";

enum {
    opt_order = 300,
    opt_ideal,
    opt_imag,
    opt_input_format,
    opt_input_width,
    opt_shift,
    opt_inverse,
    opt_tolerance,
    opt_min_snr,
    opt_json,
};

const option longs[] = {
    {"interlaced", no_argument, nullptr, 'i'},
    {"format", required_argument, nullptr, opt_format},
    {"width", required_argument, nullptr, opt_width},
    {"actual-order", required_argument, nullptr, opt_order},
    {"ideal", required_argument, nullptr, opt_ideal},
    {"imag", required_argument, nullptr, opt_imag},
    {"input-format", required_argument, nullptr, opt_input_format},
    {"input-width", required_argument, nullptr, opt_input_width},
    {"shift", required_argument, nullptr, opt_shift},
    {"inverse", no_argument, nullptr, opt_inverse},
    {"tolerance", required_argument, nullptr, opt_tolerance},
    {"min-snr", required_argument, nullptr, opt_min_snr},
    {"json", no_argument, nullptr, opt_json},
    {"quiet", no_argument, nullptr, 'q'},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

// The words that fftcmp reads: hex, bin or dec.
bool take_kind(const char* name, const char* arg, fmt_kind* kind)
{
    if (!opt_format_name(arg, kind))
        return false;
    if (!fmt_readable(*kind)) {
        usage_error(
            "invalid argument '%s' for '%s'; valid arguments are 'hex', 'bin', 'dec'", arg, name);
        return false;
    }
    return true;
}

bool take_width(const char* name, const char* arg, int* width)
{
    if (take_range(name, arg, min_word_bits, max_word_bits, width))
        return true;
    bad_option();
    return false;
}

// A decimal real, of at least 0 (a tolerance) or of any value (an SNR).
bool take_decimal(const char* name, const char* arg, bool non_negative, double* v)
{
    if (parse_double(arg, std::strlen(arg), v) && (!non_negative || *v >= 0.0))
        return true;
    usage_error(
        "%s: '%s' is not a %s decimal number", name, arg, non_negative ? "non-negative" : "finite");
    return false;
}

}  // namespace

int cmp_options(int argc, char* argv[], cmp_args* a, const char** dir)
{
    const char* format = nullptr;
    const char* width = nullptr;
    const char* order = nullptr;
    const char* ideal = nullptr;
    const char* imag = nullptr;
    const char* input_format = nullptr;
    const char* input_width = nullptr;
    const char* shift = nullptr;
    const char* tolerance = nullptr;
    const char* min_snr = nullptr;
    *dir = nullptr;

    opt_start(argv);
    for (;;) {
        const int c = getopt_long(argc, argv, "iqC:h", longs, nullptr);
        if (c == -1)
            break;
        bool ok = true;
        switch (c) {
        case 'i':
            a->interlaced = true;
            break;
        case 'q':
            a->quiet = true;
            break;
        case opt_json:
            a->json = true;
            break;
        case opt_inverse:
            a->inverse = true;
            break;
        case opt_format:
            ok = opt_once(&format, "--format") && take_kind("--format", optarg, &a->kind);
            break;
        case opt_width:
            ok = opt_once(&width, "--width") && take_width("--width", optarg, &a->width);
            break;
        case opt_order:
            ok = opt_once(&order, "--actual-order");
            if (ok && std::strcmp(optarg, "natural") != 0 && std::strcmp(optarg, "bitrev") != 0) {
                usage_error("invalid argument '%s' for '--actual-order'; valid arguments are "
                            "'natural', 'bitrev'",
                            optarg);
                ok = false;
            }
            a->bitrev = ok && std::strcmp(optarg, "bitrev") == 0;
            break;
        case opt_ideal:
            ok = opt_once(&ideal, "--ideal");
            break;
        case opt_imag:
            ok = opt_once(&imag, "--imag");
            break;
        case opt_input_format:
            ok = opt_once(&input_format, "--input-format") &&
                 take_kind("--input-format", optarg, &a->input_kind);
            break;
        case opt_input_width:
            ok = opt_once(&input_width, "--input-width") &&
                 take_width("--input-width", optarg, &a->input_width);
            break;
        case opt_shift:
            ok = opt_once(&shift, "--shift");
            if (ok && !shift_of_name(optarg, &a->shift)) {
                usage_error("invalid argument '%s' for '--shift'; valid arguments are 'all', "
                            "'none' or a digit 0 to 3 a stage",
                            optarg);
                ok = false;
            }
            break;
        case opt_tolerance:
            ok = opt_once(&tolerance, "--tolerance") &&
                 take_decimal("--tolerance", optarg, true, &a->tolerance);
            break;
        case opt_min_snr:
            ok = opt_once(&min_snr, "--min-snr") &&
                 take_decimal("--min-snr", optarg, false, &a->min_snr);
            a->has_min_snr = ok;
            break;
        case 'h':
            // The help of a program that reads its files: its own lines
            // for -C, --help and --version.
            std::fputs(help, stdout);
            return out_flush_stdout() ? 0 : exit_usage;
        default:
            const int rc = opt_shared(c, help, "", dir);
            if (rc >= 0)
                return rc == 0 ? 0 : exit_usage;
        }
        if (!ok)
            return exit_usage;
    }

    if (ideal != nullptr)
        a->ideal = ideal;
    if (imag != nullptr)
        a->imag = imag;
    if (ideal == nullptr) {
        const char* needs[] = {imag != nullptr ? "--imag" : nullptr,
                               input_format != nullptr ? "--input-format" : nullptr,
                               input_width != nullptr ? "--input-width" : nullptr,
                               shift != nullptr ? "--shift" : nullptr,
                               a->inverse ? "--inverse" : nullptr};
        for (const char* name : needs)
            if (name != nullptr)
                return usage_error("option '%s' needs '--ideal'", name);
    }
    const int want = (a->interlaced ? 1 : 2) * (ideal != nullptr ? 1 : 2);
    const int got = argc - optind;
    if (got < want) {
        if (got == 0)
            return usage_error("missing operands: %d files expected", want);
        return usage_error("missing operand after '%s': %d files expected", argv[argc - 1], want);
    }
    if (got > want)
        return usage_error("extra operand '%s'", argv[optind + want]);
    for (int i = 0; i < want; ++i)
        a->names[i] = argv[optind + i];
    a->count = want;
    return -1;
}
