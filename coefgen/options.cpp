/*
 * Turns the command line into a tw_request, or settles that the values will be asked for on the
 * console. The option table stores simple values straight into the request, while points and
 * widths stay text because what they may be depends on other options. form_of must run first: it
 * picks the mode and reads the widths, which cross_check then reconciles with the points, the
 * stages and the word size. In both, -1 means carry on; from tw_options, 0 or more ends the run as
 * its exit status.
 */
#include "options.h"

#include <cstring>

#include "arith/bits.h"
#include "cli/answer.h"
#include "cli/cmdline.h"
#include "files/report.h"
#include "twiddle.h"

namespace {

const char usage[] =
    "Usage: coefgen [-C DIR]\n"
    "  or:  coefgen -n N [-s | -i | --packed] [--exact [--width=BITS] [--scale=S]\n"
    "               [--per-stage [--decimation=D]]] [--word=BITS] [--format=FMT]\n"
    "               [--eol=crlf|lf] [-C DIR]\n"
    "Write the twiddle factors of an N-point FFT as 24-bit words, six hexadecimal\n"
    "digits a line: to twid_real.dat and twid_imag.dat (radix-2 layout) or\n"
    "interlaced to twids.dat (radix-4 layout); with --per-stage one table a stage\n"
    "of a radix-2 FFT, as a pipelined core reads them.  With no option but -C the\n"
    "values are asked for on the console, one answer at a time.\n"
    "\n";

// The point count: an integer answer, or with --exact also a power of two
// up to max_exact_points.
bool take_points(const char* arg, bool exact, std::int32_t* npts)
{
    int16_t small = 0;
    const std::size_t len = std::strlen(arg);
    // The 16-bit reading comes first and holds with or without --exact, so 1000 is taken either
    // way, and so are zero and negative counts; cross_check narrows this for --per-stage.
    if (parse_int(arg, len, &small)) {
        *npts = small;
        return true;
    }
    // Reached only by what parse_int refused: with --exact, 65536 passes here and 65535 does not.
    // The limit of 2^24 makes the cast to int32 exact.
    std::uint64_t n = 0;
    if (exact && parse_count(arg, len, max_exact_points, &n) &&
        is_pow2(static_cast<std::int64_t>(n))) {
        *npts = static_cast<std::int32_t>(n);
        return true;
    }
    // A power of two beyond the 16-bit answers is what --exact takes.
    const bool wide = !exact && parse_count(arg, len, max_exact_points, &n) &&
                      is_pow2(static_cast<std::int64_t>(n));
    // wide only picks the wording: without --exact, 65536 is refused with a pointer to that
    // option, 65535 with the plain range.
    refuse("--points",
           arg,
           len,
           exact  ? "is not a whole number from -32768 to 32767, nor a power of two up to 16777216"
           : wide ? "is not a whole number from -32768 to 32767; --exact takes the powers of two "
                    "up to 16777216"
                  : "is not a whole number from -32768 to 32767");
    return false;
}

// --width: the bits of a value, or with --per-stage one a stage,
// comma-separated; each 2 to 32.
bool take_widths(const char* arg, bool per_stage, tw_request* a)
{
    a->widths.clear();
    const char* p = arg;
    for (;;) {
        // Without --per-stage no comma is looked for, so the whole argument has to be one number
        // and a list is refused.
        const char* end = per_stage ? std::strchr(p, ',') : nullptr;
        const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        std::uint64_t w = 0;
        // parse_count is given only the upper bound, so the lower one is tested here. The message
        // quotes the whole argument, not just the item that failed.
        if (!parse_count(p, len, max_word_bits, &w) || w < min_word_bits) {
            refuse("--width",
                   arg,
                   std::strlen(arg),
                   per_stage && std::strchr(arg, ',') != nullptr
                       ? "is not a list of whole numbers from 2 to 32, one a stage"
                       : "is not a whole number from 2 to 32");
            return false;
        }
        a->widths.push_back(static_cast<int>(w));
        if (end == nullptr)
            break;
        p = end + 1;
    }
    // The first width stands for the table when there is only one; with --per-stage cross_check
    // raises it to the widest of the list.
    a->width = a->widths[0];
    return true;
}

// Whether the options give the answers (any but --exact), and then that
// they give the points.
int form_of(const cli_args& args, void* request)
{
    auto* a = static_cast<tw_request*>(request);
    a->dialogue = cli_only(args, "exact");
    // cli_only disregards --exact, so that option alone still counts as console mode. It is
    // refused because the dialogue asks for nothing but the points and the layout.
    if (a->dialogue && cli_has(args, "exact"))
        return usage_error("option '--exact' needs the values as options (-n)");
    if (!a->dialogue && !cli_has(args, "points"))
        return usage_error("option '--points' is required");
    if (cli_has(args, "word") && cli_has(args, "packed"))
        return usage_error("option '--word' is not for '--packed': a packed word is {re, im}, "
                           "2 x '--width' bits");
    const char* width = cli_arg(args, "width");
    // Without --width the list stays as it was in the request, and cross_check fills an empty one
    // from the default width.
    if (width != nullptr && !take_widths(width, cli_has(args, "per-stage"), a))
        return 1;
    return -1;
}

// What the values say together, once the options give the answers.
int cross_check(const cli_args& args, void* request)
{
    auto* a = static_cast<tw_request*>(request);
    // The console supplies the points later, so there is nothing to compare yet and the word
    // format keeps its defaults.
    if (a->dialogue)
        return -1;
    // form_of has already insisted on --points outside the dialogue, so there is an argument to
    // read.
    if (!take_points(cli_arg(args, "points"), a->exact, &a->npts))
        return 1;
    if (a->per_stage) {
        // take_points lets through any 16-bit number, such as 1000 or 1, which cannot be halved
        // down evenly into stages of span 2 and up.
        if (a->npts < 2 || !is_pow2(a->npts)) {
            const std::string n = std::to_string(a->npts);
            refuse("--points", n.c_str(), n.size(), "is not a power of two from 2 (--per-stage)");
            return 1;
        }
        // One stage for each halving down to 1: 16 points go 16, 8, 4, 2, which is four stages.
        std::size_t stages = 0;
        for (std::int32_t m = a->npts; m > 1; m /= 2)
            ++stages;
        if (a->widths.empty())
            a->widths.push_back(a->width);
        if (a->widths.size() == 1)
            a->widths.assign(stages, a->widths[0]);
        // main makes one table for each element of widths, so the counts must agree: 16 points
        // with --width=16,18,18 are refused, three values for four stages.
        if (a->widths.size() != stages) {
            report("--width=%s: %d values for %d stages",
                   cli_arg(args, "width"),
                   static_cast<int>(a->widths.size()),
                   static_cast<int>(stages));
            return 1;
        }
        // All the tables share one word size, so the checks below need the widest value:
        // 16,18,18,24 gives 24.
        for (int w : a->widths)
            a->width = w > a->width ? w : a->width;
    }
    // No word check is needed, since form_of refuses --word here. The width set is the widest;
    // put_table replaces it with each table's own.
    if (a->layout == tw_packed) {
        a->format.packed = true;
        a->format.width = a->width;
        return -1;
    }
    // A 16-bit value goes by default into a 24-bit word, a 32-bit one into 32. The test after this
    // can therefore fail only for a --word that was given.
    if (!cli_has(args, "word"))
        a->format.width = a->width > tw_default_word ? a->width : tw_default_word;
    if (a->format.width < a->width)
        return usage_error("option '--word' (%d bits) is narrower than the width of a value (%d "
                           "bits; '--width')",
                           a->format.width,
                           a->width);
    return -1;
}

// Must stay defined above rows, which keeps a pointer into this string: objects in one source file
// are initialised in order of definition.
const std::string format_help = fmt_help("", " files");

using r = tw_request;

// Rows with a .to name the field that takes the value. The three layout rows share one field, each
// with its own constant; points and width have none, as take_points and take_widths store them.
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
     .set = tw_separate,
     .head = 2,
     .group = "layout",
     .to = to(&r::layout)},
    {.name = "interlaced",
     .letter = 'i',
     .help = "twids.dat, real and imaginary words in turn",
     .set = tw_interlaced,
     .head = 2,
     .group = "layout",
     .to = to(&r::layout)},
    {.name = "packed",
     .help = "twids.dat, one word {re, im} of 2 x the width a\ntwiddle, the real part in the "
             "upper half",
     .set = tw_packed,
     .head = 2,
     .group = "layout",
     .to = to(&r::layout)},
    {.name = "exact",
     .help = "angles 2 pi k / N with pi itself, every word\ncorrectly rounded; N also a power "
             "of two up to 2^24",
     .head = 3,
     .to = to(&r::exact)},
    {.name = "width",
     .kind = cli_text,
     .meta = "BITS",
     .help = "bits of a value, 2 to 32 (default 16); needs --exact;\nwith --per-stage one a "
             "stage, comma-separated",
     .needs = "exact",
     .head = 4},
    {.name = "scale",
     .kind = cli_choice,
     .meta = "S",
     .help = "1.0 as max 2^(BITS-1)-1 (the default), full 2^(BITS-1)\n(+1 kept as the largest) "
             "or half 2^(BITS-2); needs\n--exact",
     .names = tw_scale_names,
     .needs = "exact",
     .head = 8,
     .to = to(&r::scale)},
    {.name = "per-stage",
     .help = "one table a stage of a radix-2 FFT, twid_stage<s>:\nstage s's twiddles in the "
             "order its butterflies\nuse them; needs --exact",
     .needs = "exact",
     .head = 9,
     .to = to(&r::per_stage)},
    {.name = "decimation",
     .kind = cli_choice,
     .meta = "D",
     .help = "time (the stages' spans 2, 4, ..., N; the default) or\nfrequency (N, N/2, ..., 2)",
     .names = "time|frequency",
     .needs = "per-stage",
     .head = 10,
     .to = to(&r::decimation)},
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

// Both hooks cast their void pointer back to tw_request, so this program description works only
// with a request of that type.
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
