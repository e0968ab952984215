/*
 * Turns an option text, or options another program has parsed, into one dp_values, checks the
 * values against each other and derives what a run needs. dp_parse_text drives the parser over the
 * table of text_rows; text_check lays a preset under the options given, and text_finish passes the
 * result to dp_check. That check also settles values that depend on one another (register width,
 * twiddle layout, where the shifts come from), so it has to run before the functions further down.
 * Of those, dp_parts_of splits the values into datapath and split options, from which both the
 * plan and the command line are built.
 */
#include "datapath/request.h"

#include <cstring>
#include <mutex>

#include "datapath/options.h"
#include "files/report.h"

namespace {

// The largest twiddle width of a LIST (the plan checks the rest).
int widest(const std::string& list)
{
    // A number counts when a character that is no digit ends it: "12,[18]" takes 12 at the comma
    // and 18 at the bracket. An empty list gives 0.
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
    // The last number may have nothing after it, so it is compared here: in "12,18" the 18 is
    // still in v.
    return v > most ? v : most;
}

// The option text's table: the model's options, as fftref's rows have
// them, and the generic ones (dp_option_rows); none needs --model, which
// only the fixed model passes (a line of --show-preset names it).
struct text_request {
    // The table's rows write at offsets into this struct; model holds the position in
    // "ideal|fixed", so an absent --model means fixed.
    dp_values v;
    int model = 1;
};

using t = text_request;
using v = dp_values;

std::vector<cli_option> text_rows()
{
    // "separate" and "interlaced" write the same field, the first storing 0. "preset" has no
    // target: dp_take_preset reads its text by name.
    std::vector<cli_option> r = {
        {.name = "model",
         .letter = 'm',
         .kind = cli_choice,
         .names = "ideal|fixed",
         .to = to(&t::model)},
        {.name = "input-width",
         .kind = cli_count,
         .lo = min_word_bits,
         .hi = max_word_bits,
         .to = to(&t::v, &v::input_width)},
        {.name = "inverse", .to = to(&t::v, &v::inverse)},
        {.name = "shift",
         .kind = cli_choice,
         .parse = cli_shift,
         .valid = "'all', 'none', one digit 0 to 3 a stage, or 'total:' and 0 to 72",
         .to = to(&t::v, &v::shift)},
        {.name = "width",
         .letter = 'w',
         .kind = cli_count,
         .lo = min_word_bits,
         .hi = max_word_bits,
         .to = to(&t::v, &v::width)},
        {.name = "separate",
         .letter = 's',
         .set = 0,
         .group = "layout",
         .to = to(&t::v, &v::interlaced)},
        {.name = "interlaced", .letter = 'i', .group = "layout", .to = to(&t::v, &v::interlaced)},
        {.name = "preset", .kind = cli_choice, .names = dp_preset_names()},
    };
    // The generic rows hold offsets from the start of a dp_options; adding where that struct lies
    // in text_request makes them fit this request. Each row is changed as a copy, so the shared
    // table keeps its own offsets and needs.
    const std::size_t base = to(&t::v, &v::datapath).offset;
    for (const dp_option& d : dp_option_rows()) {
        cli_option k = d.row;
        k.needs = nullptr;
        k.to.offset += base;
        r.push_back(k);
    }
    const std::size_t split = to(&t::v, &v::split).offset;
    for (cli_option k : split_option_rows()) {
        k.needs = nullptr;
        k.to.offset += split;
        r.push_back(k);
    }
    return r;
}

// -1 lets the parse go on.
int text_check(const cli_args& args, void* request)
{
    dp_take_preset(args, request, to(&t::v).offset);
    return -1;
}

int text_finish(const cli_args& args, void* request)
{
    auto* r = static_cast<text_request*>(request);
    if (r->model != 1)
        return usage_error("the option text describes the fixed model's datapath: "
                           "'--model=ideal' has none");
    return dp_check(args, &r->v, true);
}

}  // namespace

// Overwrites the widths, datapath and split with the preset's; the direction, the --shift schedule
// and the interlaced flag stay as they are. The name must be one dp_preset_named finds, since its
// result is used at once; without any name nothing changes.
void dp_take_preset(const cli_args& args, void* request, std::size_t base, const char* name)
{
    if (name == nullptr)
        name = cli_arg(args, "preset");
    if (name == nullptr)
        return;
    auto* vals = reinterpret_cast<dp_values*>(static_cast<char*>(request) + base);
    const dp_preset* p = dp_preset_named(name);
    vals->input_width = p->input_width;
    vals->width = p->options.width;
    vals->datapath = p->options;
    vals->split = p->split;
    vals->preset = p;
    // The values the parser has taken already (a row's own parse) go over
    // the preset again; the others come after this.
    cli_parse_again(args);
}

// Stops at the first refusal, with its status. The steps depend on their order: the width gets its
// default before it is compared with the input's, and from_shift is set before the shift checks
// that read it.
int dp_check(const cli_args& args, dp_values* vals, bool model_fixed)
{
    dp_options& d = vals->datapath;
    const bool preset = vals->preset != nullptr;
    // A datapath value out of its range is refused as --width's is.
    for (const dp_option& o : dp_option_rows())
        if (const char* text = cli_arg(args, o.row.name); text != nullptr) {
            std::string why;
            if (!dp_option_check(o, text, &why)) {
                report("%s", why.c_str());
                return 1;
            }
        }
    // --input-width=24 alone gives 24-bit registers. A preset keeps its own width instead, so a
    // wider input over it can be refused just below.
    if (!cli_has(args, "width") && !preset)
        vals->width = vals->input_width;
    if (model_fixed && vals->width < vals->input_width)
        return usage_error("the registers (%d bits; '--width') are narrower than the input (%d "
                           "bits; '--input-width')",
                           vals->width,
                           vals->input_width);
    const int twiddle_width = widest(d.twiddle_width);
    if (cli_has(args, "word") && d.twiddle_layout == dp_packed)
        return usage_error("option '--word' does not go with '--twiddle-layout=packed' (a packed "
                           "word holds two values of the twiddle width)");
    // A word of 0 means none was chosen: the default is 24 bits or the widest twiddle, so 18 gives
    // 24 and 27 gives 27. The refusal below can thus only meet a word that was set.
    const int word = d.word != 0 ? d.word : (twiddle_width > 24 ? twiddle_width : 24);
    if (word < twiddle_width)
        return usage_error("option '--word' (%d bits) is narrower than the width of a twiddle "
                           "value (%d bits; '--twiddle-width')",
                           word,
                           twiddle_width);
    if (cli_has(args, "shift") && cli_has(args, "output-shift"))
        return usage_error("options '--shift' and '--output-shift' say the same: give one");
    // --shift always wins here; with neither a preset nor --output-shift the default schedule
    // applies. A preset alone leaves this false, which keeps its own output shifts.
    vals->from_shift = cli_has(args, "shift") || (!preset && !cli_has(args, "output-shift"));
    if (model_fixed && vals->from_shift && vals->shift.kind == shift_digits && d.radix == 4)
        return usage_error("'--shift=%s' gives one digit a radix-2 stage; a radix-4 datapath's "
                           "shifts are '--output-shift'",
                           vals->shift.digits.c_str());
    // -i is only a default: an explicit --twiddle-layout stands, but a preset's layout is
    // replaced.
    if (!cli_has(args, "twiddle-layout") && vals->interlaced)
        d.twiddle_layout = dp_interlaced;
    if (model_fixed && vals->from_shift && vals->shift.kind == shift_total)
        return usage_error("the fixed model needs the shift of each stage: '--shift=total:%d' "
                           "gives the whole transform's alone (give all, none or one digit a "
                           "stage)",
                           vals->shift.total);
    // The options of a real-input transform need one: --real, or a
    // preset's.
    if (!vals->split.real)
        for (const cli_given& g : args.given) {
            // rfind from position 0 can match only at the start, so it tests a prefix: each option
            // whose name begins with "split" or "real-final" is caught.
            const std::string name = cli_name(args, g);
            if (name == "bins" || name == "inverse-bins" || name.rfind("split", 0) == 0 ||
                name.rfind("real-final", 0) == 0)
                return usage_error("option '--%s' needs '--real' (or a real-input preset)",
                                   name.c_str());
        }
    return -1;
}

// On a text that cannot be split *vals is left alone; after a refusal by the parser it is still
// written, so callers must go by the result.
bool dp_parse_text(const std::string& text, dp_values* vals)
{
    std::vector<std::string> words;
    std::string why;
    if (!cli_split(text, &words, &why)) {
        report("%s", why.c_str());
        return false;
    }
    // The parser expects the program's name as the first word, as in argv; an empty text becomes
    // "fftref" alone and gives the defaults.
    if (words.empty() || words[0] != "fftref")
        words.insert(words.begin(), "fftref");
    // Static because line keeps a pointer into the table's storage; the rows are built once, at
    // the first call.
    static const std::vector<cli_option> table = text_rows();
    static const cli_program line = {.options = table.data(),
                                     .count = table.size(),
                                     .refused = exit_usage,
                                     .check = text_check,
                                     .finish = text_finish};
    // getopt_long keeps its state in globals: one parse at a time.
    static std::mutex one;
    const std::lock_guard<std::mutex> hold(one);
    text_request r;
    const int rc = cli_parse_words(line, &r, words);
    *vals = r.v;
    // A negative status means that no step refused or ended the parse.
    return rc < 0;
}

dp_options dp_datapath_of(const dp_values& vals)
{
    // Works on a copy. The width kept in the datapath options gives way to vals.width, the one
    // dp_check has settled.
    dp_options o = vals.datapath;
    o.width = vals.width;
    o.inverse = vals.inverse;
    if (vals.from_shift)
        o.output_shift = shift_list(vals.shift);
    return o;
}

bool dp_takes(const dp_values& vals, std::int64_t n, std::string* why)
{
    // A preset decides alone which sizes it takes; the general rule below is for values without
    // one.
    if (vals.preset != nullptr)
        return dp_preset_takes(*vals.preset, n, why);
    // n & (n - 1) clears the lowest set bit: 8 & 7 is 0, a power of two, while 12 & 11 is 8. With
    // a radices list this test lets through any n in the range.
    if (n >= 2 && n <= dp_most_points && ((n & (n - 1)) == 0 || !vals.datapath.radices.empty()))
        return true;
    *why = std::string(vals.split.real ? "the fixed model's real-input transform"
                                       : "the fixed model") +
           " takes a power of two from 2 to " + std::to_string(dp_most_points);
    return false;
}

void dp_parts_of(const dp_values& vals, std::int64_t n, dp_options* o, split_options* s)
{
    *s = vals.split;
    if (!vals.split.real) {
        *o = dp_datapath_of(vals);
        return;
    }
    // The complex part takes the schedule's shifts but the last; the split
    // that one, where its own is not given.
    dp_values complex = vals;
    std::vector<int> stages;
    std::string unused;
    // A schedule that does not resolve for n is no error here: the reason is dropped and the
    // branch below is tried.
    if (vals.from_shift && shift_stages(vals.shift, n, &stages, &unused) && !stages.empty()) {
        if (s->output_shift.empty())
            s->output_shift = std::to_string(stages.back());
        // The last digit goes even when the split has its own shift, as the complex part has one
        // stage less: digits 1101 leave 110, and the final 1 goes to a split without a shift.
        // "all" and "none" name no stages, so nothing is removed.
        if (vals.shift.kind == shift_digits)
            complex.shift.digits.pop_back();
    } else if (vals.from_shift && s->output_shift.empty() && vals.shift.kind == shift_all) {
        // --shift=all at a size that is no power of two (no digits): the
        // split's shift is 1, as every stage's.
        s->output_shift = "1";
    }
    *o = dp_datapath_of(complex);
}

bool dp_plan_values(const dp_values& vals, std::int64_t n, dp_plan* plan, std::string* why)
{
    dp_options o;
    split_options s;
    dp_parts_of(vals, n, &o, &s);
    // The real plan gets the full n, not the n/2 of its complex part.
    return s.real ? dp_real_plan_of(o, s, n, plan, why) : dp_plan_of(o, n, plan, why);
}

// Built from the resolved parts, so a schedule from --shift appears as output shifts.
std::string dp_values_command(const dp_values& vals, std::int64_t n)
{
    dp_options o;
    split_options s;
    dp_parts_of(vals, n, &o, &s);
    const std::string split = split_command(s);
    return "fftref --model=fixed --input-width=" + std::to_string(vals.input_width) + " " +
           dp_command(o) + (split.empty() ? "" : " " + split);
}

real_layout dp_real_layout(const dp_values& vals)
{
    const split_options& s = vals.split;
    // A negative inverse_bins means not given, and the inverse then reads the forward's layout.
    return vals.inverse && s.inverse_bins >= 0 ? static_cast<real_layout>(s.inverse_bins) : s.bins;
}

std::size_t dp_input_words(const dp_values& vals, std::int64_t n)
{
    // Only a real-input inverse reads a spectrum; dp_output_words mirrors this for the forward.
    if (!vals.split.real || !vals.inverse)
        return static_cast<std::size_t>(n);
    return real_words(dp_real_layout(vals), static_cast<std::size_t>(n));
}

std::size_t dp_output_words(const dp_values& vals, std::int64_t n)
{
    if (!vals.split.real || vals.inverse)
        return static_cast<std::size_t>(n);
    return real_words(dp_real_layout(vals), static_cast<std::size_t>(n));
}
