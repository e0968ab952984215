/*
 * Turns the command line into a ref_request by way of one table of option rows, which cli_parse
 * walks. A preset fills the request first, the options given are stored over it, and the cross
 * checks then judge the values together, so those checks see the final mix. The hooks share one
 * convention: -1 goes on, and 0 or more ends the program with that status. Rows store through byte
 * offsets into the request, so the rows borrowed from the datapath and split tables are moved by
 * the place of those structures in it. The names of the output files are worked out from the
 * finished request.
 */
#include "options.h"

#include <cstdio>
#include <cstring>

#include "cli/answer.h"
#include "cli/cmdline.h"
#include "datapath/options.h"
#include "datapath/presets.h"
#include "files/out.h"
#include "files/report.h"

namespace {

// Whether s is a name that C and VHDL take for an array: a letter, then
// letters, digits and single underscores.
bool identifier(const std::string& s)
{
    // ASCII ranges written out, so the answer does not depend on the locale as isalpha's would.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.empty() || !letter(s[0]))
        return false;
    // Starts at 1: the first character is already known to be a letter, and s[i - 1] below then
    // exists.
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        // An underscore fails only after another underscore; any other character fails unless it
        // is a letter or a digit. So a_b passes, while a__b stops at its second underscore.
        if (c == '_' ? s[i - 1] == '_' : !letter(c) && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// The files' NAME of --output: a folder of its own may lead it; it has no
// extension (the format gives one); the arrays of c and vhdl files are
// named after its last part, so there that part must be an identifier.
int check_output(const ref_request& a)
{
    // Returns -1 where the name can stand, else usage_error's status. An empty name means --output
    // was not given, since its row refuses an empty value; ref_output then uses its own names.
    const std::string& name = a.output;
    if (name.empty())
        return -1;
    const std::string stem = path_stem(name);
    if (stem.empty())
        return usage_error("'--output=%s' names a folder: give the name of the files too "
                           "('--output=%sref' writes %sref_real.dat)",
                           name.c_str(),
                           name.c_str(),
                           name.c_str());
    // The extension of every format is tried, not just that of the chosen one. The size test comes
    // first because a stem shorter than the extension would make the start position wrap around
    // and compare throw; a stem that is nothing but the extension is let through.
    for (int k = 0; k < fmt_count; ++k) {
        const std::string ext = fmt_ext(static_cast<fmt_kind>(k));
        if (stem.size() > ext.size() &&
            stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0)
            return usage_error("'--output=%s': give the name without the extension '%s'; "
                               "the format adds its own",
                               name.c_str(),
                               ext.c_str());
    }
    // Only these two formats put the stem into source text as a name. Others accept a stem such as
    // run-1, which fails here on its hyphen.
    if ((a.out_kind == fmt_c || a.out_kind == fmt_vhdl) && !identifier(stem))
        return usage_error("'--output=%s': the arrays of --format=%s are named after '%s', "
                           "which must be a letter, then letters, digits and single "
                           "underscores",
                           name.c_str(),
                           fmt_name(a.out_kind),
                           stem.c_str());
    return -1;
}

const char usage[] =
    "Usage: fftref [OPTION]...\n"
    "Compute what an FFT of the signal in input.dat should give: the ideal\n"
    "transform, every word correctly rounded (--model=ideal), or the words of a\n"
    "fixed-point datapath (--model=fixed): by default the textbook radix-2 one fed\n"
    "with the twiddle tables of coefgen, or the one of --preset (a library's) or of\n"
    "the generic options below.  The output goes to ref_real.dat and ref_imag.dat\n"
    "(the names of --output).\n"
    "\n";

// A preset's options, under those given (check: before any value is
// taken); --show-preset's line.
int take_preset(const cli_args& args, void* request)
{
    // No option has been stored yet at this point, so what was given has to be read from args; the
    // request still holds its defaults.
    auto* a = static_cast<ref_request*>(request);
    // --show-preset takes the preset as --preset does, the options given
    // beside it over it; its line is printed once they are all taken.
    const char* shown = cli_arg(args, "show-preset");
    // A non-null show is what later makes cross_check print the line instead of letting a run go
    // ahead.
    if (shown != nullptr)
        a->show = dp_preset_named(shown);
    // Where both options are given, the name of --show-preset wins.
    const char* name = shown != nullptr ? shown : cli_arg(args, "preset");
    if (name == nullptr)
        return -1;
    // The model is looked up as text because a->model is not filled yet. Leaving --model out is
    // fine: the preset selects the fixed model itself.
    if (const char* model = cli_arg(args, "model");
        model != nullptr && model != std::string("fixed"))
        return usage_error("option '--preset' is a datapath of '--model=fixed'");
    a->model = model_fixed;
    dp_take_preset(args, request, to(&ref_request::values).offset, name);
    // The preset's input width is copied to the field that the --input-width row writes, so that a
    // width given on the command line replaces it. cross_check copies the outcome back.
    a->signal.width = a->values.input_width;
    return -1;
}

// --show-preset's line: the preset with the options given beside it, as
// one command line (a shift schedule of --shift as the output shifts it
// gives a stage).
int show_preset(const cli_args& args, const ref_request& a)
{
    // Works on a copy, so the preset in the library's table keeps its values. The fields
    // overwritten below began as the preset's and already carry the options given.
    dp_preset p = *a.show;
    p.input_width = a.signal.width;
    p.options = a.values.datapath;
    p.options.width = a.values.width;
    p.options.inverse = a.values.inverse;
    p.split = a.values.split;
    // Without --shift the output shifts of the datapath stand as they are; replacing them always
    // would print the default schedule over the preset's own.
    if (cli_has(args, "shift"))
        p.options.output_shift = shift_list(a.values.shift);
    std::printf("%s\n", dp_preset_command(p).c_str());
    // A failed flush gives status 1, so a line that could not be written does not pass for
    // success.
    return out_flush_stdout() ? 0 : 1;
}

// What the options' values say together: the datapath's (the library's
// checks), then the files'.
int cross_check(const cli_args& args, void* request)
{
    auto* a = static_cast<ref_request*>(request);
    model_values& v = a->values;
    // Must come before dp_check, which reads the width from the values, while the option stored it
    // in the signal.
    v.input_width = a->signal.width;
    if (const int rc = dp_check(args, &v, a->model == model_fixed); rc >= 0)
        return rc;
    const int named = check_output(*a);
    if (named >= 0)
        return named;
    const signal_files& in = a->signal;
    if (in.packed && !in.im.empty())
        return usage_error("option '--imag' and '--packed' both give the imaginary part");
    // Forward only: the inverse of a real-input transform reads complex bins, for which --imag is
    // a proper source.
    if (v.split.real && !v.inverse && !in.im.empty())
        return usage_error("option '--imag' gives an imaginary part: a real-input transform "
                           "('--real') reads real words (its '--inverse' reads the bins)");
    if (v.split.real && !a->stages_dir.empty())
        return usage_error("option '--stages' shows a complex datapath's memory: not with "
                           "'--real'");
    // One stream can be read through only once, so it cannot serve as two separate files.
    if (in.re == "-" && in.im == "-")
        return usage_error("standard input ('-') is both '--input' and '--imag'");
    // Zero points means -n was not given, as its row starts at 1. Without a length there is
    // nothing to divide the stream by.
    if (in.frames == frames_all && in.points == 0)
        return usage_error("option '--frames=all' needs '--points': the frames' length");
    if (in.frames != 0 && !a->stages_dir.empty())
        return usage_error("option '--stages' shows one transform, not the frames of "
                           "'--frames'");
    // The count of -n refused as the same count in the file is: status 1.
    const std::int64_t n = in.points;
    // Needed only as a place for shift_stages to write; just its verdict is used here.
    std::vector<int> stages;
    std::string why;
    if (n > 0 && !shift_stages(v.shift, n, &stages, &why)) {
        report("%s", why.c_str());
        return 1;
    }
    // The ideal model takes any count, so for it no later test here would stop an odd one, such as
    // 7 points with --real.
    if (n > 0 && v.split.real && n % 2 != 0) {
        report("a real-input transform takes an even count of points, not %lld",
               static_cast<long long>(n));
        return 1;
    }
    // The reason ends in what the model takes, and the report completes the sentence: for 12
    // points without a preset or radices, "... takes a power of two from 2 to" the limit, then
    // "points, not 12".
    if (n > 0 && !ref_models[a->model].takes(v, n, &why)) {
        report("%s points, not %lld", why.c_str(), static_cast<long long>(n));
        return 1;
    }
    // The inverse of a real-input transform reads the words of its bins.
    a->points = n;
    // From here on a->points is the length of the transform and signal.points the number of words
    // to read. The checks above use n, a copy taken before this change; in is a reference and sees
    // the new count.
    if (n > 0)
        a->signal.points = static_cast<std::int64_t>(dp_input_words(v, n));
    // Last, so that options which contradict each other are refused before a line is printed.
    // show_preset returns 0 or 1, either of which ends the program without a transform.
    if (a->show != nullptr)
        return show_preset(args, *a);
    return -1;
}

// --frames: a count, or all.
bool take_frames(const char* text, void* at)
{
    // The row's target arrives untyped; it has to be the 64-bit frames field of the signal.
    auto& frames = *static_cast<std::int64_t*>(at);
    if (std::string(text) == "all") {
        frames = frames_all;
        return true;
    }
    // Zero is refused because cross_check reads frames == 0 as the option not being given. The
    // upper limit is max_points, so the cast back to a signed count cannot overflow.
    std::uint64_t m = 0;
    if (!parse_count(text, std::strlen(text), static_cast<std::uint64_t>(max_points), &m) || m == 0)
        return false;
    frames = static_cast<std::int64_t>(m);
    return true;
}

// The format row in tail_rows keeps a pointer into this string, so it must live as long as the
// table and be defined above it: objects of one source file are initialised in the order they
// appear.
const std::string format_help = fmt_help("", " files");
// Alternatives, any one of which will do: take_preset sets the fixed model for either preset
// option.
const char* const fixed = "model=fixed|preset|show-preset";
const char* const empty_name = "a file name cannot be empty";

using r = ref_request;
using mv = model_values;
using dpo = dp_options;

// Rows with only a help text are headings for the rows after them, so order matters. The names of
// --model must follow the order of ref_models, because the stored choice indexes that array.
// --separate and --interlaced write the same field, the first storing 0. --preset and
// --show-preset have no target, as take_preset reads them from the arguments.
const cli_option head_rows[] = {
    {.name = "model",
     .letter = 'm',
     .kind = cli_choice,
     .meta = "MODEL",
     .help = "ideal or fixed (default ideal)",
     .names = model_names(),
     .head = 1,
     .to = to(&r::model)},
    {.name = "input",
     .kind = cli_text,
     .meta = "FILE",
     .help = "the signal, its real part (default input.dat;\n- standard input)",
     .why = empty_name,
     .head = 2,
     .to = to(&r::signal, &signal_files::re)},
    {.name = "imag",
     .kind = cli_text,
     .meta = "FILE",
     .help = "its imaginary part (default zeros)",
     .why = empty_name,
     .head = 3,
     .to = to(&r::signal, &signal_files::im)},
    {.name = "input-format",
     .kind = cli_choice,
     .meta = "FMT",
     .help = "hex, bin or dec (default hex)",
     .names = fmt_read_names(),
     .head = 4,
     .to = to(&r::signal, &signal_files::format)},
    {.name = "input-width",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of an input word, 2 to 32 (default 16)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .head = 5,
     .to = to(&r::signal, &signal_files::width)},
    {.name = "points",
     .letter = 'n',
     .kind = cli_count,
     .meta = "N",
     .help = "the count the input must hold (default: its count)",
     .lo = 1,
     .hi = max_points,
     .head = 6,
     .to = to(&r::signal, &signal_files::points)},
    {.name = "frames",
     .kind = cli_choice,
     .meta = "M",
     .help = "the input a stream of M frames back to back, each\ntransformed (all: as many "
             "as it holds of --points)",
     .parse = take_frames,
     .valid = "a whole number from 1 to 16777216, or 'all'",
     .head = 6,
     .to = to(&r::signal, &signal_files::frames)},
    {.name = "inverse",
     .help = "the inverse transform, e^(+2 pi i kn / N)",
     .head = 8,
     .to = to(&r::values, &mv::inverse)},
    {.name = "shift",
     .kind = cli_choice,
     .meta = "SCHEDULE",
     .help = "all, none, one digit 0 to 3 a stage, or\ntotal:S for the whole transform (ideal "
             "model;\ndefault all)",
     .parse = cli_shift,
     .valid = "'all', 'none', one digit 0 to 3 a stage, or 'total:' and 0 to 72",
     .head = 7,
     .to = to(&r::values, &mv::shift)},
    {.name = "width",
     .letter = 'w',
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of an output word and of the registers,\n2 to 32 (default the input width)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .head = 9,
     .to = to(&r::values, &mv::width)},
    {.name = "separate",
     .letter = 's',
     .help = "twid_real.dat, twid_imag.dat; ref_real, ref_imag",
     .set = 0,
     .head = 18,
     .group = "layout",
     .to = to(&r::values, &mv::interlaced)},
    {.name = "interlaced",
     .letter = 'i',
     .help = "twids.dat; refs, real and imaginary words in turn",
     .head = 18,
     .group = "layout",
     .to = to(&r::values, &mv::interlaced)},
    {.help = "\nDatapaths of the fixed model (LIST: one value a stage, see the manual page):"},
    {.name = "preset",
     .kind = cli_choice,
     .meta = "NAME",
     .help = "a library's datapath (options given change it):\ntextbook-radix2, "
             "kissfft-int16, kissfft-int32,\ncmsis-cfft-q15, cmsis-cfft-radix2-q15,\n"
             "cmsis-cfft-radix4-q15, and the same in q31; real:\nkissfft-real-int16, "
             "kissfft-real-int32,\n"
             "cmsis-rfft-q15, cmsis-rfft-q31",
     .names = dp_preset_names(),
     .head = 19},
    {.name = "show-preset",
     .kind = cli_choice,
     .meta = "NAME",
     .help = "print the preset as one command line and exit",
     .names = dp_preset_names()},
    {.name = "show-scale",
     .help = "print the output's fixed-point format and its shift\nto the unscaled transform at "
             "-n points, and exit",
     .needs = "points",
     .to = to(&r::show_scale)},
    {.name = "stages",
     .kind = cli_text,
     .meta = "DIR",
     .help = "the memory before the stages (0) and after each,\nin DIR/stage<s>_real.dat "
             "and _imag.dat",
     .why = "a folder name cannot be empty",
     .needs = fixed,
     .head = 45,
     .to = to(&r::stages_dir)},
};

// Placed after the datapath's rows. The closing heading has to stay last, since rows() appends the
// split options directly behind it.
const cli_option tail_rows[] = {
    {.name = "output",
     .kind = cli_text,
     .meta = "NAME",
     .help = "the output's files: NAME_real and NAME_imag, or\nNAME with -i; the extension by "
             "format (default ref)",
     .why = "a name of the output cannot be empty",
     .head = 43,
     .to = to(&r::output)},
    {.name = "packed",
     .help = "input and output one word {re, im} a line, of\n2 x the width: the signal's "
             "file, and refs",
     .head = 44,
     .to = to(&r::signal, &signal_files::packed)},
    {.name = "json",
     .help = "the run described as one JSON object on standard\noutput (stages, shifts, "
             "counts, exponent)",
     .to = to(&r::json)},
    cli_format_row(to(&r::out_kind), format_help.c_str(), cli_once, 16),
    cli_eol_row(to(&r::crlf), "line ends (default crlf)", 17),
    {.help = "\nReal-input transforms (see the manual page; a --split option takes one value,\n"
             "or two, the forward's and the inverse's):"},
};

// fftref's rows, the datapath's (dp_option_rows, their values put into
// the request's datapath) among them.
const std::vector<cli_option>& rows()
{
    // Built once, on the first call, and constant afterwards: line() holds a bare pointer to the
    // elements, which a later insertion could leave dangling.
    static const std::vector<cli_option> all = [] {
        std::vector<cli_option> v(std::begin(head_rows), std::end(head_rows));
        const std::size_t base = to(&r::values, &mv::datapath).offset;
        for (const dp_option& d : dp_option_rows()) {
            // A copy, because the row's offset counts from the start of dp_options. With that
            // structure at byte 200 of the request, a field at 8 becomes 208; changing the shared
            // row instead would alter the datapath's own table.
            cli_option o = d.row;
            o.to.offset += base;
            v.push_back(o);
        }
        v.insert(v.end(), std::begin(tail_rows), std::end(tail_rows));
        const std::size_t split = to(&r::values, &mv::split).offset;
        // Taken by value for the same reason, here with offsets relative to split_options.
        for (cli_option o : split_option_rows()) {
            o.to.offset += split;
            v.push_back(o);
        }
        return v;
    }();
    return all;
}

const cli_program& line()
{
    // check runs before the values are stored and finish after them; swapping the two would let a
    // preset overwrite the options given beside it.
    static const cli_program p = {.usage = usage,
                                  .options = rows().data(),
                                  .count = rows().size(),
                                  .column = 27,
                                  .dir_help = "read and write the files in DIR",
                                  .example = "fftref --model=fixed --shift=all",
                                  .dir = to(&r::dir),
                                  .command = to(&r::command),
                                  .check = take_preset,
                                  .finish = cross_check};
    return p;
}

}  // namespace

// Gives names without an extension. For out/x these are out/x_real and out/x_imag, or out/x alone
// in real where one file holds both parts. imag is filled in that case too, so a caller must tell
// the single file from the layout flags and not from an empty name.
void ref_output(const ref_request& a, std::string* real, std::string* imag)
{
    // One file where the twiddles are interlaced, or the words packed.
    const bool interlaced = a.values.interlaced || a.signal.packed;
    if (a.output.empty()) {
        *real = interlaced ? "refs" : "ref_real";
        *imag = "ref_imag";
        return;
    }
    *real = interlaced ? a.output : a.output + "_real";
    *imag = a.output + "_imag";
}

// The preset, the cross checks and --show-preset's line all happen inside this call, through the
// hooks of line().
int ref_options(int argc, char* argv[], ref_request* a) { return cli_parse(line(), a, argc, argv); }
