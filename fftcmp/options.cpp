/*
 * Turns the command line into the cmp_request that main works from. A table of rows says which
 * options there are and where in the request a value goes; the datapath's own rows are appended to
 * it, moved to point into the request's datapath member. Two callbacks then judge what a single
 * row cannot: take_operands refuses options that clash, stores the operands and lays a preset
 * under the options given, and finish completes the datapath of --stages. finish reads the preset
 * that take_operands has set, so it has to run second. Both return -1 to go on; main takes a
 * result of 0 or more as its exit status.
 */
#include "options.h"

#include <cstring>
#include <vector>

#include "cli/cmdline.h"
#include "compare/load.h"
#include "datapath/options.h"
#include "files/report.h"
#include "ideal/real.h"

namespace {

const char usage[] =
    "Usage: fftcmp [OPTION]... EXPECTED_REAL EXPECTED_IMAG ACTUAL_REAL ACTUAL_IMAG\n"
    "  or:  fftcmp -i|--packed [OPTION]... EXPECTED ACTUAL\n"
    "  or:  fftcmp --ideal=INPUT [OPTION]... ACTUAL_REAL ACTUAL_IMAG\n"
    "  or:  fftcmp --ideal=INPUT -i|--packed [OPTION]... ACTUAL\n"
    "  or:  fftcmp --fit=INPUT [OPTION]... ACTUAL_REAL ACTUAL_IMAG\n"
    "  or:  fftcmp --fit=INPUT -i|--packed [OPTION]... ACTUAL\n"
    "  or:  fftcmp --stages=EXPECTED_DIR [OPTION]... ACTUAL_DIR\n"
    "Compare the output of an FFT with the expected one, word by word: how many\n"
    "words differ, the largest and the rms error, SNR and ENOB, and the mistake\n"
    "that fits where they differ.  Exit status 0 when they agree (within\n"
    "--tolerance and --min-snr), 1 when not, 2 for trouble.  With --fit, which\n"
    "datapath made the actual output: exit status 0 when one of fftref's makes it\n"
    "word for word, 1 when none does.  With --stages, a device's memory stage by\n"
    "stage against fftref's (fftref --stages): the first stage, butterfly and word\n"
    "that differ, and the rule that would explain them.  A file of - is standard\n"
    "input.\n"
    "\n";

// The operands: four files, two with -i (or --packed) or with --ideal (or
// --fit), one with both; standard input ("-") one of the files at most.
int take_operands(const cli_args& args, void* request)
{
    // The callbacks get the request untyped; it is the cmp_request that cmp_options hands to
    // cli_parse, so the cast must name that same type.
    auto* a = static_cast<cmp_request*>(request);
    const bool packed = cli_has(args, "packed");
    if (packed && cli_has(args, "interlaced"))
        return usage_error("options '--interlaced' and '--packed' are two layouts of a set: give "
                           "one");
    // A packed word already carries {re, im}, so a separate imaginary file would give that part
    // twice.
    if (packed && cli_has(args, "imag"))
        return usage_error("option '--imag' and '--packed' both give the imaginary part");
    // An exponent E is read as the schedule total:E (exponents_of in main.cpp), so both options
    // would set the one divisor of the transform.
    if (cli_has(args, "shift") && cli_has(args, "exponent"))
        return usage_error("options '--shift' and '--exponent' say the same: give one");
    // The clash named is the first in this list, not the first typed: --fit with --html and
    // --shift complains of --shift. Having ideal here keeps --ideal and --fit apart, and load_all
    // counts on that when it takes one of them as the input.
    if (cli_has(args, "fit"))
        for (const char* other :
             {"ideal", "shift", "actual-order", "tolerance", "min-snr", "html", "frames", "points"})
            if (cli_has(args, other))
                return usage_error("option '--fit' does not go with '--%s'", other);
    const bool stages = cli_has(args, "stages");
    // --shift is left out of this list on purpose: with --stages it gives the shift of each stage,
    // which finish turns into the datapath's output shifts.
    if (stages)
        for (const char* other : {"ideal",
                                  "fit",
                                  "exponent",
                                  "actual-order",
                                  "tolerance",
                                  "min-snr",
                                  "html",
                                  "window",
                                  "frames",
                                  "points"})
            if (cli_has(args, other))
                return usage_error("option '--stages' does not go with '--%s'", other);
    if (stages && cli_has(args, "shift") && cli_has(args, "output-shift"))
        return usage_error("options '--shift' and '--output-shift' say the same: give one");
    // With either option the expected side comes from an input file or a search, so the operands
    // are the actual set alone.
    const bool input = cli_has(args, "ideal") || cli_has(args, "fit");
    // A real set, the inverse of a real-input transform's words, is one file.
    const bool real_out = cli_has(args, "real") && cli_has(args, "inverse");
    if (cli_has(args, "real") && !input)
        return usage_error("option '--real' says what '--ideal' or '--fit' takes: give one");
    // Must come before the operand count below, where --real with --inverse means a single file
    // whatever the layout.
    if (cli_has(args, "real") && cli_has(args, "fit") && cli_has(args, "inverse"))
        return usage_error("option '--fit' finds a real-input transform forward: the actual set "
                           "its bins ('--real' without '--inverse')");
    // With --inverse the input is the bins, which are complex, so --imag stays allowed there.
    if (cli_has(args, "real") && !real_out && cli_has(args, "imag"))
        return usage_error("option '--imag' gives an imaginary part: a real-input transform "
                           "('--real') reads real words (its '--inverse' reads the bins)");
    // Files a set times sets: plain is 2 x 2 = 4, -i or --packed 1 x 2 = 2, --ideal or --fit alone
    // 2 x 1 = 2, and either layout with an input 1 x 1 = 1. A stage run takes one folder, and a
    // real output one file whatever the layout; --real without an input was refused above, so no
    // expected set is lost by that 1.
    const std::size_t want =
        stages || real_out
            ? 1
            : (cli_has(args, "interlaced") || packed ? std::size_t{1} : 2) * (input ? 1 : 2);
    const std::size_t got = args.operands.size();
    if (got < want) {
        if (stages)
            return usage_error("missing operand: the folder of the actual memories");
        // Kept apart from the message below, which names the last operand and so needs at least
        // one.
        if (got == 0)
            return usage_error("missing operands: %d files expected", static_cast<int>(want));
        return usage_error("missing operand after '%s': %d files expected",
                           args.operands.back(),
                           static_cast<int>(want));
    }
    // The operand at index want is the first one too many: with four wanted and six given, the
    // fifth is named.
    if (got > want)
        return usage_error("extra operand '%s'", args.operands[want]);
    // Standard input cannot be read a second time, so each place that may name it is counted,
    // options and operands together.
    int stdin_uses = 0;
    // An option that was not given yields null here, which strcmp must not see.
    for (const char* name : {cli_arg(args, "ideal"), cli_arg(args, "fit"), cli_arg(args, "imag")})
        stdin_uses += name != nullptr && std::strcmp(name, "-") == 0 ? 1 : 0;
    for (const char* name : args.operands)
        stdin_uses += std::strcmp(name, "-") == 0 ? 1 : 0;
    if (stdin_uses > 1)
        return usage_error("standard input ('-') can be read as one file only, not %d", stdin_uses);
    // Exactly want operands are left at this point, so the index stays in range. Their order is
    // kept: load_all takes the expected files first and the actual ones after them.
    for (std::size_t i = 0; i < want; ++i)
        a->names[i] = args.operands[i];
    a->count = static_cast<int>(want);
    // A preset's options, under those given (the values a row's own parse
    // took already go over it again; the others come after this).
    if (const char* name = cli_arg(args, "preset"); name != nullptr) {
        // The row of --preset has no target of its own, so the name is looked up here. The result
        // is used unchecked; it relies on the row accepting just the names of dp_preset_names().
        a->preset = dp_preset_named(name);
        // This replaces the whole datapath, including values that rows have already stored in it,
        // so the second parse has to follow and not precede it.
        a->datapath = a->preset->options;
        cli_parse_again(args);
    }
    return -1;
}

// Values for .needs, naming the options a row depends on. Names parted by '|' are alternatives:
// --ideal and --fit are refused together, so "ideal|fit" can only ask for one of them.
const char* const ideal = "ideal";
const char* const input = "ideal|fit";
const char* const ideal_or_stages = "ideal|stages";
const char* const input_or_stages = "ideal|fit|stages";
const char* const stages = "stages";

using r = cmp_request;

// A value is stored through .to, a place within cmp_request; a row without it, such as preset, is
// read by name in take_operands. The heading and the preset row must stay last, because all_rows
// appends the datapath's rows right after them and they belong under that heading.
const cli_option rows[] = {
    {.name = "interlaced",
     .letter = 'i',
     .help = "one file a set, real and imaginary words in turn",
     .to = to(&r::interlaced)},
    {.name = "format",
     .kind = cli_choice,
     .meta = "FMT",
     .help = "hex, bin or dec words (default hex)",
     .names = fmt_read_names(),
     .to = to(&r::kind)},
    {.name = "width",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a word, 2 to 32 (default 16)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .to = to(&r::width)},
    {.name = "actual-order",
     .kind = cli_choice,
     .meta = "ORDER",
     .help = "natural or bitrev: the actual output in\nbit-reversed order (default natural)",
     .names = "natural|bitrev",
     .to = to(&r::order)},
    {.name = "ideal",
     .kind = cli_text,
     .meta = "INPUT",
     .help = "expect the transform of INPUT, unrounded, in\ndouble precision; the operands are "
             "the actual\nfiles alone",
     .to = to(&r::ideal)},
    {.name = "imag",
     .kind = cli_text,
     .meta = "FILE",
     .help = "the imaginary part of INPUT (default zeros)",
     .needs = input,
     .to = to(&r::imag)},
    {.name = "input-format",
     .kind = cli_choice,
     .meta = "FMT",
     .help = "hex, bin or dec words of INPUT (default hex)",
     .names = fmt_read_names(),
     .needs = input,
     .to = to(&r::input_kind)},
    {.name = "input-width",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a word of INPUT, 2 to 32 (default 16)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .needs = input,
     .to = to(&r::input_width)},
    {.name = "shift",
     .kind = cli_choice,
     .meta = "SCHEDULE",
     .help = "all, none, a digit 0 to 3 a stage or total:S:\nthe transform divided by N, 1, "
             "2^(their sum)\nor 2^S (default all)",
     .parse = cli_shift,
     .valid = "'all', 'none', a digit 0 to 3 a stage, or 'total:' and 0 to 72",
     .needs = ideal_or_stages,
     .to = to(&r::shift)},
    {.name = "exponent",
     .kind = cli_text,
     .meta = "E|FILE",
     .help = "the transform divided by 2^E, E a number or the\nfirst line of FILE (fftref's "
             "NAME_exponent.dat)",
     .why = "an exponent cannot be empty",
     .needs = ideal,
     .to = to(&r::exponent)},
    {.name = "inverse",
     .help = "the inverse transform, e^(+2 pi i kn/N)",
     .needs = input_or_stages,
     .to = to(&r::inverse)},
    {.name = "tolerance",
     .kind = cli_decimal,
     .meta = "LSB",
     .help = "the largest error that passes (default 0;\nwith --ideal half an LSB)",
     .real_lo = 0.0,
     .why = "is not a non-negative decimal number",
     .to = to(&r::tolerance)},
    {.name = "min-snr",
     .kind = cli_decimal,
     .meta = "DB",
     .help = "the least SNR that passes (default none)",
     .why = "is not a finite decimal number",
     .to = to(&r::min_snr)},
    {.name = "json", .help = "the report as one JSON object", .to = to(&r::json)},
    {.name = "quiet",
     .letter = 'q',
     .help = "print nothing; the exit status alone",
     .to = to(&r::quiet)},
    {.name = "html",
     .kind = cli_text,
     .meta = "FILE",
     .help = "also write the report to FILE as one page of\nHTML with its pictures",
     .why = "--html: a file name cannot be empty",
     .to = to(&r::html)},
    {.name = "fit",
     .kind = cli_text,
     .meta = "INPUT",
     .help = "find the datapath that made the actual output\nfrom INPUT: fftref's presets and a "
             "grid of its\noptions, the nearest listed as fftref commands",
     .why = "--fit: a file name cannot be empty",
     .to = to(&r::fit)},
    {.name = "packed",
     .help = "one file a set (and INPUT), one word {re, im} a\nline of 2 x the width",
     .to = to(&r::packed)},
    {.name = "real",
     .help = "a real-input transform: INPUT real, the actual\nset its bins (--bins); with "
             "--inverse INPUT\nthe bins, the actual set N real words, one file",
     .needs = input,
     .to = to(&r::real)},
    {.name = "bins",
     .kind = cli_choice,
     .meta = "LAYOUT",
     .help = "half (0 to N/2), full (0 to N - 1) or packed\n(Nyquist in bin 0's imaginary part; "
             "default half)",
     .names = real_layout_names,
     .needs = "real",
     .to = to(&r::bins)},
    {.name = "window",
     .kind = cli_choice,
     .meta = "NAME",
     .help = "the window the input of a tone carries, for the\nspectral figures: none, hann, "
             "hamming,\nblackman-harris or flat-top (default none)",
     .names = window_names,
     .to = to(&r::window)},
    {.name = "frames",
     .kind = cli_count,
     .meta = "M",
     .help = "the sets (and INPUT) streams of M frames back to\nback, compared frame by frame",
     .lo = 1,
     .hi = cmp_most_points,
     .to = to(&r::frames)},
    {.name = "points",
     .kind = cli_count,
     .meta = "N",
     .help = "the points of a frame of such a stream (default:\nthe files' length over M; "
             "alone, M is that\nlength over N)",
     .lo = 1,
     .hi = cmp_most_points,
     .to = to(&r::points)},
    {.name = "stages",
     .kind = cli_text,
     .meta = "EXPECTED_DIR",
     .help = "the memories of fftref --stages in EXPECTED_DIR\nagainst a device's in the "
             "operand ACTUAL_DIR,\nof the datapath given by the options below",
     .why = "--stages: a folder name cannot be empty",
     .to = to(&r::stages)},
    {.help = "\nThe datapath of --stages, as fftref takes it (see fftref --help):"},
    {.name = "preset",
     .kind = cli_choice,
     .meta = "NAME",
     .help = "a library's datapath (options given change it)",
     .names = dp_preset_names(),
     .needs = stages},
};

// fftcmp's rows, the datapath's (dp_option_rows, their values put into
// the request's datapath, each needing --stages) after them.
const std::vector<cli_option>& all_rows()
{
    // Built once, on the first call, and not changed after that: line() keeps a pointer into this
    // vector, which growing it would leave dangling.
    static const std::vector<cli_option> all = [] {
        std::vector<cli_option> v(std::begin(rows), std::end(rows));
        // The datapath rows count their offsets from the start of dp_options, so the place of that
        // member is added to each. If datapath lay at 200, a field at 8 would become 208 in the
        // request.
        const std::size_t base = to(&r::datapath).offset;
        for (const dp_option& d : dp_option_rows()) {
            // A copy is changed, so the shared rows of dp_option_rows keep their own offsets;
            // finish goes through those again.
            cli_option o = d.row;
            o.to.offset += base;
            o.needs = stages;
            o.head = 0;
            v.push_back(o);
        }
        return v;
    }();
    return all;
}

// What the options leave to be said.
int finish(const cli_args& args, void* request)
{
    auto* a = static_cast<cmp_request*>(request);
    // These flags tell a value that was given from the request's default. Without them compared()
    // could not leave the library's own tolerance in force, which differs between expected words
    // and --ideal.
    a->has_tolerance = cli_has(args, "tolerance");
    a->has_min_snr = cli_has(args, "min-snr");
    // An empty folder name means --stages was not given, and the datapath is then of no use to the
    // run.
    if (a->stages.empty())
        return -1;
    // The datapath as fftref takes it: a value out of its range refused as
    // there, the registers of --width (the preset's by default), the
    // twiddle files' layout that of -i, the output shifts of --shift.
    dp_options& d = a->datapath;
    // Only options typed by the user are checked, against their text; values that came with a
    // preset are not looked at here.
    for (const dp_option& o : dp_option_rows())
        if (const char* text = cli_arg(args, o.row.name); text != nullptr) {
            std::string why;
            if (!dp_option_check(o, text, &why)) {
                report("%s", why.c_str());
                return exit_usage;
            }
        }
    // Without this the default width of the request would override the preset's. It has to precede
    // the copy into the datapath below, and stages() in main.cpp also reads the stage 0 files at
    // this width.
    if (a->preset != nullptr && !cli_has(args, "width"))
        a->width = a->preset->options.width;
    d.width = a->width;
    d.inverse = a->inverse;
    // A layout given outright wins over the one that -i implies.
    if (!cli_has(args, "twiddle-layout") && a->interlaced)
        d.twiddle_layout = dp_interlaced;
    // Decides whether the stage shifts come from --shift or are already in the datapath. With
    // neither a preset nor a shift option it is true and the default schedule is used; with
    // --preset alone or --output-shift it is false and theirs stand; --preset with --shift=none is
    // true, so --shift wins.
    a->from_shift =
        cli_has(args, "shift") || (a->preset == nullptr && !cli_has(args, "output-shift"));
    // A total does not say how it is split: total:3 could be 1, 1, 1 or 3, 0, 0, and the memories
    // between the stages would differ.
    if (a->from_shift && a->shift.kind == shift_total)
        return usage_error("the datapath needs the shift of each stage: '--shift=total:%d' gives "
                           "the whole transform's alone (give all, none or one digit a stage)",
                           a->shift.total);
    if (a->from_shift)
        d.output_shift = shift_list(a->shift);
    return -1;
}

const cli_program& line()
{
    // Made on the first call, so the row table is built when it is needed and not during static
    // initialisation. The pointer and the count must come from the same vector, the one all_rows()
    // keeps alive.
    static const cli_program p = {.usage = usage,
                                  .options = all_rows().data(),
                                  .count = all_rows().size(),
                                  .column = 28,
                                  .dir_help = "read the files in DIR",
                                  .example = "fftcmp -i expected.dat actual.dat",
                                  .dir = to(&r::dir),
                                  .operands = true,
                                  .refused = exit_usage,
                                  .trouble = exit_usage,
                                  .check = take_operands,
                                  .finish = finish};
    return p;
}

}  // namespace

// Fills the request and returns a negative number when the run should go on; otherwise main exits
// at once with the value returned.
int cmp_options(int argc, char* argv[], cmp_request* a) { return cli_parse(line(), a, argc, argv); }
