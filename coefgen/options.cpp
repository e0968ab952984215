#include "options.h"

#include <cstring>

#include "arith/bits.h"
#include "cli/answer.h"
#include "cli/cmdline.h"
#include "twiddle.h"

namespace {

const char usage[] =
    "Usage: coefgen [-C DIR]\n"
    "  or:  coefgen -n N [-s | -i] [--exact [--width=BITS]] [--word=BITS]\n"
    "               [--format=FMT] [--eol=crlf|lf] [-C DIR]\n"
    "Write the twiddle factors of an N-point FFT as 24-bit words, six hexadecimal\n"
    "digits a line: to twid_real.dat and twid_imag.dat (radix-2 layout) or\n"
    "interlaced to twids.dat (radix-4 layout).  With no option but -C the values\n"
    "are asked for on the console, one answer at a time.\n"
    "\n";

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
    std::uint64_t n = 0;
    if (exact && parse_count(arg, len, max_exact_points, &n) &&
        is_pow2(static_cast<std::int64_t>(n))) {
        *npts = static_cast<std::int32_t>(n);
        return true;
    }
    // A power of two beyond the 16-bit answers is what --exact takes.
    const bool wide = !exact && parse_count(arg, len, max_exact_points, &n) &&
                      is_pow2(static_cast<std::int64_t>(n));
    refuse("--points",
           arg,
           len,
           exact  ? "is not a whole number from -32768 to 32767, nor a power of two up to 16777216"
           : wide ? "is not a whole number from -32768 to 32767; --exact takes the powers of two "
                    "up to 16777216"
                  : "is not a whole number from -32768 to 32767");
    return false;
}

// Whether the options give the answers (any but --exact), and then that
// they give the points.
int form_of(const cli_args& args, void* request)
{
    auto* a = static_cast<tw_request*>(request);
    a->dialogue = cli_only(args, "exact");
    if (a->dialogue && cli_has(args, "exact"))
        return usage_error("option '--exact' needs the values as options (-n)");
    if (!a->dialogue && !cli_has(args, "points"))
        return usage_error("option '--points' is required");
    return -1;
}

// What the values say together, once the options give the answers.
int cross_check(const cli_args& args, void* request)
{
    auto* a = static_cast<tw_request*>(request);
    if (a->dialogue)
        return -1;
    if (!take_points(cli_arg(args, "points"), a->exact, &a->npts))
        return 1;
    if (!cli_has(args, "word"))
        a->format.width = a->width > tw_default_word ? a->width : tw_default_word;
    if (a->format.width < a->width)
        return usage_error("option '--word' (%d bits) is narrower than the width of a value (%d "
                           "bits; '--width')",
                           a->format.width,
                           a->width);
    return -1;
}

const std::string format_help = fmt_help("", " files");

using r = tw_request;

const cli_option rows[] = {
    {.name = "points",
     .letter = 'n',
     .kind = cli_text,
     .meta = "N",
     .help = "number of FFT points (required)",
     .head = 1},
    {.name = "separate",
     .letter = 's',
     .help = "twid_real.dat and twid_imag.dat (the default)",
     .set = 0,
     .head = 2,
     .group = "layout",
     .to = to(&r::interlaced)},
    {.name = "interlaced",
     .letter = 'i',
     .help = "twids.dat, real and imaginary words in turn",
     .head = 2,
     .group = "layout",
     .to = to(&r::interlaced)},
    {.name = "exact",
     .help = "angles 2 pi k / N with pi itself, every word\ncorrectly rounded; N also a power "
             "of two up to 2^24",
     .head = 3,
     .to = to(&r::exact)},
    {.name = "width",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a value, 2 to 32 (default 16); needs --exact",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .needs = "exact",
     .head = 4,
     .to = to(&r::width)},
    {.name = "word",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a word, the value in its upper bits, the width\nto 32 (default 24, or the "
             "width where that is wider)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .head = 5,
     .to = to(&r::format, &data_format::width)},
    cli_format_row(to(&r::format, &data_format::kind), format_help.c_str(), cli_last, 6),
    cli_eol_row(to(&r::format, &data_format::crlf), "line ends (default crlf)", 7),
};

const cli_program line = {.usage = usage,
                          .options = rows,
                          .count = std::size(rows),
                          .column = 23,
                          .dir_help = "write the files in DIR",
                          .example = "coefgen -n 1024 -i",
                          .dir = to(&r::dir),
                          .command = to(&r::command),
                          .check = form_of,
                          .finish = cross_check};

}  // namespace

int tw_options(int argc, char* argv[], tw_request* a) { return cli_parse(line, a, argc, argv); }
