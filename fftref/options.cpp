#include "options.h"

#include "cmdline.h"
#include "report.h"

namespace {

// Whether s is a name that C and VHDL take for an array: a letter, then
// letters, digits and single underscores.
bool identifier(const std::string& s)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.empty() || !letter(s[0]))
        return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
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
    for (int k = 0; k < fmt_count; ++k) {
        const std::string ext = fmt_ext(static_cast<fmt_kind>(k));
        if (stem.size() > ext.size() &&
            stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0)
            return usage_error("'--output=%s': give the name without the extension '%s'; "
                               "the format adds its own",
                               name.c_str(),
                               ext.c_str());
    }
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
    "textbook radix-2 fixed-point datapath fed with the twiddle tables of coefgen\n"
    "(--model=fixed).  The output goes to ref_real.dat and ref_imag.dat (the\n"
    "names of --output).\n"
    "\n";

// What the options' values say together.
int cross_check(const cli_args& args, void* request)
{
    auto* a = static_cast<ref_request*>(request);
    model_values& v = a->values;
    if (!cli_has(args, "width"))
        v.width = a->signal.width;
    if (a->model == model_fixed && v.width < a->signal.width)
        return usage_error("the registers (%d bits; '--width') are narrower than the input (%d "
                           "bits; '--input-width')",
                           v.width,
                           a->signal.width);
    if (!cli_has(args, "word"))
        v.twiddles.word = v.twiddles.width > 24 ? v.twiddles.width : 24;
    if (v.twiddles.word < v.twiddles.width)
        return usage_error("option '--word' (%d bits) is narrower than the width of a twiddle "
                           "value (%d bits; '--twiddle-width')",
                           v.twiddles.word,
                           v.twiddles.width);
    if (!cli_has(args, "round-products"))
        v.round_products = v.round;
    if (a->model == model_fixed && v.shift.kind == shift_total)
        return usage_error("the fixed model needs the shift of each stage: '--shift=total:%d' "
                           "gives the whole transform's alone (give all, none or one digit a "
                           "stage)",
                           v.shift.total);
    const int named = check_output(*a);
    if (named >= 0)
        return named;
    const signal_files& in = a->signal;
    if (in.packed && !in.im.empty())
        return usage_error("option '--imag' and '--packed' both give the imaginary part");
    if (in.re == "-" && in.im == "-")
        return usage_error("standard input ('-') is both '--input' and '--imag'");
    // The count of -n refused as the same count in the file is: status 1.
    const std::int64_t n = in.points;
    std::vector<int> stages;
    std::string why;
    if (n > 0 && !shift_stages(v.shift, n, &stages, &why)) {
        report("%s", why.c_str());
        return 1;
    }
    if (n > 0 && !ref_models[a->model].takes(n, &why)) {
        report("%s points, not %lld", why.c_str(), static_cast<long long>(n));
        return 1;
    }
    return -1;
}

const std::string format_help = fmt_help("", " files");
const char* const fixed = "model=fixed";
const char* const empty_name = "a file name cannot be empty";

using r = ref_request;
using mv = model_values;

const cli_option rows[] = {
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
     .to = to(&r::values, &mv::twiddles, &twiddle_files::interlaced)},
    {.name = "interlaced",
     .letter = 'i',
     .help = "twids.dat; refs, real and imaginary words in turn",
     .head = 18,
     .group = "layout",
     .to = to(&r::values, &mv::twiddles, &twiddle_files::interlaced)},
    {.name = "twiddle-format",
     .kind = cli_choice,
     .meta = "FMT",
     .help = "hex, bin or dec (default hex)",
     .names = fmt_read_names(),
     .needs = fixed,
     .head = 10,
     .to = to(&r::values, &mv::twiddles, &twiddle_files::format)},
    {.name = "twiddle-width",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a twiddle value, 2 to 32 (default 16)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .needs = fixed,
     .head = 11,
     .to = to(&r::values, &mv::twiddles, &twiddle_files::width)},
    {.name = "word",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a twiddle word, the value in its upper\nbits (default 24, or the twiddle "
             "width if wider)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .needs = fixed,
     .head = 12,
     .to = to(&r::values, &mv::twiddles, &twiddle_files::word)},
    {.name = "round",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "floor, half-up or even: each right shift of the\nfixed model (default half-up)",
     .names = rounding_names,
     .needs = fixed,
     .head = 13,
     .to = to(&r::values, &mv::round)},
    {.name = "round-products",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "the products' shift (default: as --round)",
     .names = rounding_names,
     .needs = fixed,
     .head = 14,
     .to = to(&r::values, &mv::round_products)},
    {.name = "overflow",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "saturate, wrap or error (default saturate)",
     .names = overflow_names,
     .needs = fixed,
     .head = 15,
     .to = to(&r::values, &mv::overflow)},
    cli_format_row(to(&r::out_kind), format_help.c_str(), cli_once, 16),
    cli_eol_row(to(&r::crlf), "line ends (default crlf)", 17),
    {.name = "output",
     .kind = cli_text,
     .meta = "NAME",
     .help = "the output's files: NAME_real and NAME_imag, or\nNAME with -i; the extension by "
             "format (default ref)",
     .why = "a name of the output cannot be empty",
     .head = 19,
     .to = to(&r::output)},
    {.name = "packed",
     .help = "input and output one word {re, im} a line, of\n2 x the width: the signal's "
             "file, and refs",
     .head = 20,
     .to = to(&r::signal, &signal_files::packed)},
};

const cli_program line = {.usage = usage,
                          .options = rows,
                          .count = std::size(rows),
                          .column = 27,
                          .dir_help = "read and write the files in DIR",
                          .example = "fftref --model=fixed --shift=all",
                          .dir = to(&r::dir),
                          .command = to(&r::command),
                          .finish = cross_check};

}  // namespace

std::string path_stem(const std::string& path)
{
    std::size_t cut = path.find_last_of('/');
#ifdef _WIN32
    const std::size_t back = path.find_last_of('\\');
    if (back != std::string::npos && (cut == std::string::npos || back > cut))
        cut = back;
#endif
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void ref_output(const ref_request& a, std::string* real, std::string* imag)
{
    // One file where the twiddles are interlaced, or the words packed.
    const bool interlaced = a.values.twiddles.interlaced || a.signal.packed;
    if (a.output.empty()) {
        *real = interlaced ? "refs" : "ref_real";
        *imag = "ref_imag";
        return;
    }
    *real = interlaced ? a.output : a.output + "_real";
    *imag = a.output + "_imag";
}

int ref_options(int argc, char* argv[], ref_request* a) { return cli_parse(line, a, argc, argv); }
