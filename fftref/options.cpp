#include "options.h"

#include <cstdio>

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
    "fixed-point datapath (--model=fixed): by default the textbook radix-2 one fed\n"
    "with the twiddle tables of coefgen, or the one of --preset (a library's) or of\n"
    "the generic options below.  The output goes to ref_real.dat and ref_imag.dat\n"
    "(the names of --output).\n"
    "\n";

// A preset's options, under those given (check: before any value is
// taken); --show-preset's line.
int take_preset(const cli_args& args, void* request)
{
    auto* a = static_cast<ref_request*>(request);
    // --show-preset takes the preset as --preset does, the options given
    // beside it over it; its line is printed once they are all taken.
    const char* shown = cli_arg(args, "show-preset");
    if (shown != nullptr)
        a->show = dp_preset_named(shown);
    const char* name = shown != nullptr ? shown : cli_arg(args, "preset");
    if (name == nullptr)
        return -1;
    if (const char* model = cli_arg(args, "model");
        model != nullptr && model != std::string("fixed"))
        return usage_error("option '--preset' is a datapath of '--model=fixed'");
    const dp_preset* p = dp_preset_named(name);
    a->model = model_fixed;
    a->signal.width = p->input_width;
    a->values.width = p->options.width;
    a->values.datapath = p->options;
    a->values.split = p->split;
    a->values.preset = p;
    // The values the parser has taken already (a row's own parse) go over
    // the preset again; the others come after this.
    cli_parse_again(args);
    return -1;
}

// The largest twiddle width of a LIST (the plan checks the rest).
int widest(const std::string& list)
{
    int most = 0;
    int v = 0;
    for (const char c : list) {
        if (c >= '0' && c <= '9') {
            v = 10 * v + (c - '0');
        } else {
            most = v > most ? v : most;
            v = 0;
        }
    }
    return v > most ? v : most;
}

// --show-preset's line: the preset with the options given beside it, as
// one command line (a shift schedule of --shift as the output shifts it
// gives a stage).
int show_preset(const cli_args& args, const ref_request& a)
{
    dp_preset p = *a.show;
    p.input_width = a.signal.width;
    p.options = a.values.datapath;
    p.options.width = a.values.width;
    p.options.inverse = a.values.inverse;
    p.split = a.values.split;
    if (cli_has(args, "shift"))
        p.options.output_shift = shift_list(a.values.shift);
    std::printf("%s\n", dp_preset_command(p).c_str());
    return out_flush_stdout() ? 0 : 1;
}

// What the options' values say together.
int cross_check(const cli_args& args, void* request)
{
    auto* a = static_cast<ref_request*>(request);
    model_values& v = a->values;
    dp_options& d = v.datapath;
    const bool preset = v.preset != nullptr;
    // A datapath value out of its range is refused as --width's is.
    for (const dp_option& o : dp_option_rows())
        if (const char* text = cli_arg(args, o.row.name); text != nullptr) {
            std::string why;
            if (!dp_option_check(o, text, &why)) {
                report("%s", why.c_str());
                return 1;
            }
        }
    if (!cli_has(args, "width") && !preset)
        v.width = a->signal.width;
    if (a->model == model_fixed && v.width < a->signal.width)
        return usage_error("the registers (%d bits; '--width') are narrower than the input (%d "
                           "bits; '--input-width')",
                           v.width,
                           a->signal.width);
    const int twiddle_width = widest(d.twiddle_width);
    if (cli_has(args, "word") && d.twiddle_layout == dp_packed)
        return usage_error("option '--word' does not go with '--twiddle-layout=packed' (a packed "
                           "word holds two values of the twiddle width)");
    const int word = d.word != 0 ? d.word : (twiddle_width > 24 ? twiddle_width : 24);
    if (word < twiddle_width)
        return usage_error("option '--word' (%d bits) is narrower than the width of a twiddle "
                           "value (%d bits; '--twiddle-width')",
                           word,
                           twiddle_width);
    if (cli_has(args, "shift") && cli_has(args, "output-shift"))
        return usage_error("options '--shift' and '--output-shift' say the same: give one");
    v.from_shift = cli_has(args, "shift") || (!preset && !cli_has(args, "output-shift"));
    if (a->model == model_fixed && v.from_shift && v.shift.kind == shift_digits && d.radix == 4)
        return usage_error("'--shift=%s' gives one digit a radix-2 stage; a radix-4 datapath's "
                           "shifts are '--output-shift'",
                           v.shift.digits.c_str());
    if (!cli_has(args, "twiddle-layout") && v.interlaced)
        d.twiddle_layout = dp_interlaced;
    if (a->model == model_fixed && v.from_shift && v.shift.kind == shift_total)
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
    // The options of a real-input transform need one: --real, or a
    // preset's.
    if (!v.split.real)
        for (const cli_given& g : args.given) {
            const std::string name = cli_name(args, g);
            if (name == "bins" || name == "inverse-bins" || name.rfind("split", 0) == 0 ||
                name.rfind("real-final", 0) == 0)
                return usage_error("option '--%s' needs '--real' (or a real-input preset)",
                                   name.c_str());
        }
    if (v.split.real && !v.inverse && !in.im.empty())
        return usage_error("option '--imag' gives an imaginary part: a real-input transform "
                           "('--real') reads real words (its '--inverse' reads the bins)");
    if (v.split.real && !a->stages_dir.empty())
        return usage_error("option '--stages' shows a complex datapath's memory: not with "
                           "'--real'");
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
    if (n > 0 && v.split.real && n % 2 != 0) {
        report("a real-input transform takes an even count of points, not %lld",
               static_cast<long long>(n));
        return 1;
    }
    if (n > 0 && !ref_models[a->model].takes(v, n, &why)) {
        report("%s points, not %lld", why.c_str(), static_cast<long long>(n));
        return 1;
    }
    // The inverse of a real-input transform reads the words of its bins.
    a->points = n;
    if (n > 0)
        a->signal.points = static_cast<std::int64_t>(model_words(v, n));
    if (a->show != nullptr)
        return show_preset(args, *a);
    return -1;
}

// The takers of the split's values (VALUE or FORWARD,INVERSE), each
// checked by the split's own grammar.
template <const char* Name> bool take_split(const char* text, void* at)
{
    if (!split_value_ok(Name, text))
        return false;
    *static_cast<std::string*>(at) = text;
    return true;
}

bool take_layout(const char* text, void* at)
{
    const std::string t = text;
    for (int k = 0; k < 3; ++k) {
        std::string names = real_layout_names;
        std::size_t from = 0;
        for (int i = 0; i < k; ++i)
            from = names.find('|', from) + 1;
        const std::size_t to = names.find('|', from);
        if (t == names.substr(from, to == std::string::npos ? std::string::npos : to - from)) {
            *static_cast<int*>(at) = k;
            return true;
        }
    }
    return false;
}

bool take_final_shift(const char* text, void* at)
{
    int v = 0;
    const std::string t = text;
    std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (i == t.size() || t.size() - i > 2)
        return false;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = 10 * v + (t[i] - '0');
    }
    if (v > 31)
        return false;
    *static_cast<int*>(at) = t[0] == '-' ? -v : v;
    return true;
}

const std::string format_help = fmt_help("", " files");
constexpr char split_form_option[] = "split";
constexpr char split_dc_option[] = "split-dc";
constexpr char split_tw_width_option[] = "split-twiddle-width";
constexpr char split_tw_scale_option[] = "split-twiddle-scale";
constexpr char split_tw_round_option[] = "split-twiddle-round";
constexpr char split_tw_bias_option[] = "split-twiddle-bias";
constexpr char split_in_shift_option[] = "split-input-shift";
constexpr char split_in_scale_option[] = "split-input-scale";
constexpr char split_out_shift_option[] = "split-output-shift";
constexpr char split_products_option[] = "split-products";
constexpr char split_p_shift_option[] = "split-product-shift";
constexpr char split_round_option[] = "split-round";
constexpr char split_p_round_option[] = "split-round-products";
const char* const fixed = "model=fixed|preset|show-preset";
const char* const empty_name = "a file name cannot be empty";

using r = ref_request;
using mv = model_values;
using dpo = dp_options;
using spo = split_options;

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
    {.name = "real",
     .help = "N real words in (--inverse: out), the N/2-point\ncomplex transform and the "
             "split stage",
     .head = 45,
     .to = to(&r::values, &mv::split, &spo::real)},
    {.name = "bins",
     .kind = cli_choice,
     .meta = "LAYOUT",
     .help = "half (bins 0 to N/2), full (0 to N - 1) or packed\n(Nyquist in bin 0's imaginary "
             "part; default half)",
     .parse = take_layout,
     .valid = "'half', 'full', 'packed'",
     .head = 46,
     .to = to(&r::values, &mv::split, &spo::bins)},
    {.name = "inverse-bins",
     .kind = cli_choice,
     .meta = "LAYOUT",
     .help = "the bins --inverse reads (default as --bins)",
     .parse = take_layout,
     .valid = "'half', 'full', 'packed'",
     .head = 47,
     .to = to(&r::values, &mv::split, &spo::inverse_bins)},
    {.name = "split",
     .kind = cli_choice,
     .meta = "FORM",
     .help = "butterfly (KISS FFT's) or direct (CMSIS-DSP's A and\nB; default butterfly)",
     .parse = take_split<split_form_option>,
     .valid = "'butterfly', 'direct'",
     .needs = fixed,
     .head = 48,
     .to = to(&r::values, &mv::split, &spo::form)},
    {.name = "split-dc",
     .kind = cli_choice,
     .meta = "RULE",
     .help = "sum or formula: the DC and Nyquist bins (default\nsum)",
     .parse = take_split<split_dc_option>,
     .valid = "'sum', 'formula'",
     .needs = fixed,
     .head = 49,
     .to = to(&r::values, &mv::split, &spo::dc)},
    {.name = "split-twiddles",
     .kind = cli_choice,
     .meta = "FROM",
     .help = "computed, files (split_real, split_imag; direct:\nsplit_a_*, split_b_*) or "
             "double (S as\nkiss_fftr computes it; default computed)",
     .names = split_twiddle_names,
     .needs = fixed,
     .head = 50,
     .to = to(&r::values, &mv::split, &spo::twiddles)},
    {.name = "split-twiddle-width",
     .kind = cli_choice,
     .meta = "T",
     .help = "bits of a coefficient (default the last\n--twiddle-width)",
     .parse = take_split<split_tw_width_option>,
     .valid = "2 to 32",
     .needs = fixed,
     .head = 51,
     .to = to(&r::values, &mv::split, &spo::twiddle_width)},
    {.name = "split-twiddle-scale",
     .kind = cli_choice,
     .meta = "ONE",
     .help = "max, full or half (default as --twiddle-scale)",
     .parse = take_split<split_tw_scale_option>,
     .valid = "'max', 'full', 'half'",
     .needs = fixed,
     .head = 52,
     .to = to(&r::values, &mv::split, &spo::twiddle_scale)},
    {.name = "split-twiddle-round",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "a rounding but add:C (default as --twiddle-round)",
     .parse = take_split<split_tw_round_option>,
     .valid = "a rule of --round but add:C, or two",
     .needs = fixed,
     .head = 53,
     .to = to(&r::values, &mv::split, &spo::twiddle_round)},
    {.name = "split-twiddle-bias",
     .kind = cli_choice,
     .meta = "P/Q",
     .help = "added to each scaled coefficient before it is\nrounded (default 0)",
     .parse = take_split<split_tw_bias_option>,
     .valid = "a fraction P/Q or a decimal, above -1 and below 1",
     .needs = fixed,
     .head = 54,
     .to = to(&r::values, &mv::split, &spo::twiddle_bias)},
    {.name = "split-input-shift",
     .kind = cli_choice,
     .meta = "K",
     .help = "each input divided by 2^K, K[:RULE] (default 0)",
     .parse = take_split<split_in_shift_option>,
     .valid = "K or K:RULE, K from -31 to 31",
     .needs = fixed,
     .head = 55,
     .to = to(&r::values, &mv::split, &spo::input_shift)},
    {.name = "split-input-scale",
     .kind = cli_choice,
     .meta = "HOW",
     .help = "shift or multiply (by (2^(W-1)-1)/2^K; default\nshift)",
     .parse = take_split<split_in_scale_option>,
     .valid = "'shift', 'multiply'",
     .needs = fixed,
     .head = 56,
     .to = to(&r::values, &mv::split, &spo::input_scale)},
    {.name = "split-output-shift",
     .kind = cli_choice,
     .meta = "K",
     .help = "each output's shift, K or K0/KT (DC and Nyquist /\nthe others), :RULE (default "
             "0, or the last of --shift)",
     .parse = take_split<split_out_shift_option>,
     .valid = "K or K0/KT, -31 to 31, optionally :RULE",
     .needs = fixed,
     .head = 57,
     .to = to(&r::values, &mv::split, &spo::output_shift)},
    {.name = "split-products",
     .kind = cli_choice,
     .meta = "RULE",
     .help = "sum, each or each-term (default sum)",
     .parse = take_split<split_products_option>,
     .valid = "'sum', 'each', 'each-term'",
     .needs = fixed,
     .head = 58,
     .to = to(&r::values, &mv::split, &spo::products)},
    {.name = "split-product-shift",
     .kind = cli_choice,
     .meta = "P",
     .help = "bits a product is shifted by (default T - 1)",
     .parse = take_split<split_p_shift_option>,
     .valid = "0 to 64",
     .needs = fixed,
     .head = 59,
     .to = to(&r::values, &mv::split, &spo::product_shift)},
    {.name = "split-round",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "the split's shifts (default the last --round)",
     .parse = take_split<split_round_option>,
     .valid = "a rule of --round, or two",
     .needs = fixed,
     .head = 60,
     .to = to(&r::values, &mv::split, &spo::round)},
    {.name = "split-round-products",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "the split's products' shift (default as\n--split-round)",
     .parse = take_split<split_p_round_option>,
     .valid = "a rule of --round, or two",
     .needs = fixed,
     .head = 61,
     .to = to(&r::values, &mv::split, &spo::round_products)},
    {.name = "real-final-shift",
     .kind = cli_choice,
     .meta = "K",
     .help = "--inverse: every output word shifted by K, -31 to\n31 (default 0)",
     .parse = take_final_shift,
     .valid = "-31 to 31",
     .needs = fixed,
     .head = 62,
     .to = to(&r::values, &mv::split, &spo::final_shift)},
    {.name = "real-final-overflow",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "saturate, wrap or error: its rule (default as\n--overflow)",
     .names = overflow_names(),
     .needs = fixed,
     .head = 63,
     .to = to(&r::values, &mv::split, &spo::final_overflow)},
};

// fftref's rows, the datapath's (dp_option_rows, their values put into
// the request's datapath) among them.
const std::vector<cli_option>& rows()
{
    static const std::vector<cli_option> all = [] {
        std::vector<cli_option> v(std::begin(head_rows), std::end(head_rows));
        const std::size_t base = to(&r::values, &mv::datapath).offset;
        for (const dp_option& d : dp_option_rows()) {
            cli_option o = d.row;
            o.to.offset += base;
            v.push_back(o);
        }
        v.insert(v.end(), std::begin(tail_rows), std::end(tail_rows));
        return v;
    }();
    return all;
}

const cli_program& line()
{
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
    const bool interlaced = a.values.interlaced || a.signal.packed;
    if (a.output.empty()) {
        *real = interlaced ? "refs" : "ref_real";
        *imag = "ref_imag";
        return;
    }
    *real = interlaced ? a.output : a.output + "_real";
    *imag = a.output + "_imag";
}

int ref_options(int argc, char* argv[], ref_request* a) { return cli_parse(line(), a, argc, argv); }
