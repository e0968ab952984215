#include "datapath/options.h"

#include <cstring>
#include <mutex>

#include "files/report.h"

namespace {

const char* const fixed = "model=fixed|preset";

// The takers of the LISTs: each checks the text and keeps it.
template <dp_list_kind K> bool take_list(const char* text, void* at)
{
    if (!dp_list_ok(text, K))
        return false;
    *static_cast<std::string*>(at) = text;
    return true;
}

bool take_fraction(const char* text, void* at)
{
    return dp_parse_fraction(text, static_cast<dp_fraction*>(at));
}

bool take_adders(const char* text, void* at)
{
    int& w = *static_cast<int*>(at);
    if (std::string(text) == "exact") {
        w = 0;
        return true;
    }
    int v = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || v > 32)
            return false;
        v = 10 * v + (*c - '0');
    }
    if (*text == '\0' || v < 2 || v > 32)
        return false;
    w = v;
    return true;
}

bool take_radix(const char* text, void* at)
{
    const std::string t = text;
    if (t != "2" && t != "4")
        return false;
    *static_cast<int*>(at) = t == "2" ? 2 : 4;
    return true;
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

using v = dp_values;
using dpo = dp_options;

const cli_option rows[] = {
    {.name = "input-width",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of an input word, 2 to 32 (default 16)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .head = 5,
     .to = to(&v::input_width)},
    {.name = "inverse",
     .help = "the inverse transform, e^(+2 pi i kn / N)",
     .head = 8,
     .to = to(&v::inverse)},
    {.name = "shift",
     .kind = cli_choice,
     .meta = "SCHEDULE",
     .help = "all, none, one digit 0 to 3 a stage, or\ntotal:S for the whole transform (ideal "
             "model;\ndefault all)",
     .parse = cli_shift,
     .valid = "'all', 'none', one digit 0 to 3 a stage, or 'total:' and 0 to 72",
     .head = 7,
     .to = to(&v::shift)},
    {.name = "width",
     .letter = 'w',
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of an output word and of the registers,\n2 to 32 (default the input width)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .head = 9,
     .to = to(&v::width)},
    {.name = "separate",
     .letter = 's',
     .help = "twid_real.dat, twid_imag.dat; ref_real, ref_imag",
     .set = 0,
     .head = 18,
     .group = "layout",
     .to = to(&v::interlaced)},
    {.name = "interlaced",
     .letter = 'i',
     .help = "twids.dat; refs, real and imaginary words in turn",
     .head = 18,
     .group = "layout",
     .to = to(&v::interlaced)},
    {.name = "twiddle-format",
     .kind = cli_choice,
     .meta = "FMT",
     .help = "hex, bin or dec (default hex)",
     .names = fmt_read_names(),
     .needs = fixed,
     .head = 10,
     .to = to(&v::datapath, &dpo::twiddle_format)},
    {.name = "twiddle-width",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "bits of a twiddle value, 2 to 32 (default 16)",
     .parse = take_list<dp_list_widths>,
     .valid = "2 to 32, or a LIST of them",
     .needs = fixed,
     .head = 11,
     .to = to(&v::datapath, &dpo::twiddle_width)},
    {.name = "word",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a twiddle word, the value in its upper\nbits (default 24, or the twiddle "
             "width if wider)",
     .lo = min_word_bits,
     .hi = max_word_bits,
     .needs = fixed,
     .head = 12,
     .to = to(&v::datapath, &dpo::word)},
    {.name = "round",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "floor, half-up or even: each right shift of the\nfixed model (default half-up); or "
             "a LIST",
     .parse = take_list<dp_list_roundings>,
     .valid = "'floor', 'half-up', 'even', or a LIST of them",
     .needs = fixed,
     .head = 13,
     .to = to(&v::datapath, &dpo::round)},
    {.name = "round-products",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "the products' shift (default: as --round)",
     .parse = take_list<dp_list_roundings>,
     .valid = "'floor', 'half-up', 'even', or a LIST of them",
     .needs = fixed,
     .head = 14,
     .to = to(&v::datapath, &dpo::round_products)},
    {.name = "overflow",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "saturate, wrap or error (default saturate)",
     .names = overflow_names,
     .needs = fixed,
     .head = 15,
     .to = to(&v::datapath, &dpo::overflow)},
    {.name = "preset",
     .kind = cli_choice,
     .meta = "NAME",
     .help = "a library's datapath (options given change it):\ntextbook-radix2, "
             "kissfft-int16, kissfft-int32,\ncmsis-cfft-q15, cmsis-cfft-radix2-q15,\n"
             "cmsis-cfft-radix4-q15, and the same in q31",
     .names = dp_preset_names(),
     .head = 19},
    {.name = "radix",
     .kind = cli_choice,
     .meta = "R",
     .help = "2 or 4 (default 2)",
     .parse = take_radix,
     .valid = "'2', '4'",
     .needs = fixed,
     .head = 20,
     .to = to(&v::datapath, &dpo::radix)},
    {.name = "radix2-stage",
     .kind = cli_choice,
     .meta = "WHERE",
     .help = "first or last: the radix-2 stage of a radix-4\ntransform of odd log2 N (default "
             "first)",
     .names = dp_place_names,
     .needs = fixed,
     .head = 21,
     .to = to(&v::datapath, &dpo::radix2_stage)},
    {.name = "decimation",
     .kind = cli_choice,
     .meta = "IN",
     .help = "time or frequency (default time)",
     .names = dp_decimation_names,
     .needs = fixed,
     .head = 22,
     .to = to(&v::datapath, &dpo::decimation)},
    {.name = "memory-order",
     .kind = cli_choice,
     .meta = "ORDER",
     .help = "digitrev or bitrev: where a radix-4 butterfly puts\nits outputs 1 and 2 (default "
             "digitrev)",
     .names = dp_memory_names,
     .needs = fixed,
     .head = 23,
     .to = to(&v::datapath, &dpo::memory_order)},
    {.name = "output-order",
     .kind = cli_choice,
     .meta = "ORDER",
     .help = "natural, bitrev or digitrev (default natural)",
     .names = dp_order_names,
     .needs = fixed,
     .head = 24,
     .to = to(&v::datapath, &dpo::output_order)},
    {.name = "stage-widths",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "bits of each stage's outputs (default --width)",
     .parse = take_list<dp_list_widths>,
     .valid = "a LIST of 2 to 32",
     .needs = fixed,
     .head = 25,
     .to = to(&v::datapath, &dpo::stage_widths)},
    {.name = "adder-width",
     .kind = cli_choice,
     .meta = "BITS",
     .help = "every add wraps at 2 to 32 bits, or exact (default)",
     .parse = take_adders,
     .valid = "2 to 32, or 'exact'",
     .needs = fixed,
     .head = 26,
     .to = to(&v::datapath, &dpo::adder_width)},
    {.name = "twiddles",
     .kind = cli_choice,
     .meta = "FROM",
     .help = "files or computed (by the convention below;\ndefault files)",
     .names = dp_source_names,
     .needs = fixed,
     .head = 27,
     .to = to(&v::datapath, &dpo::twiddles)},
    {.name = "twiddle-scale",
     .kind = cli_choice,
     .meta = "ONE",
     .help = "1.0 as max 2^(T-1)-1, full 2^(T-1) saturated, or\nhalf 2^(T-2) (default max)",
     .names = dp_scale_names,
     .needs = fixed,
     .head = 28,
     .to = to(&v::datapath, &dpo::twiddle_scale)},
    {.name = "twiddle-round",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "floor, half-up, half-away or even (default\nhalf-away)",
     .names = dp_tw_round_names,
     .needs = fixed,
     .head = 29,
     .to = to(&v::datapath, &dpo::twiddle_round)},
    {.name = "twiddle-bias",
     .kind = cli_choice,
     .meta = "P/Q",
     .help = "added to each scaled value before it is rounded\n(default 0)",
     .parse = take_fraction,
     .valid = "a fraction P/Q or a decimal, above -1 and below 1",
     .needs = fixed,
     .head = 30,
     .to = to(&v::datapath, &dpo::twiddle_bias)},
    {.name = "twiddle-sine",
     .kind = cli_choice,
     .meta = "SIGN",
     .help = "minus or plus: the imaginary part stored (default\nminus)",
     .names = dp_sine_names,
     .needs = fixed,
     .head = 31,
     .to = to(&v::datapath, &dpo::twiddle_sine)},
    {.name = "twiddle-tables",
     .kind = cli_choice,
     .meta = "HOW",
     .help = "one or per-stage (twid_stage<s> files; default\none)",
     .names = dp_tables_names,
     .needs = fixed,
     .head = 32,
     .to = to(&v::datapath, &dpo::twiddle_tables)},
    {.name = "twiddle-layout",
     .kind = cli_choice,
     .meta = "HOW",
     .help = "separate, interlaced or packed (default as -s, -i)",
     .names = dp_layout_names,
     .needs = fixed,
     .head = 33,
     .to = to(&v::datapath, &dpo::twiddle_layout)},
    {.name = "trivial-twiddles",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "multiply or exact: 1, -j, -1, j (default multiply)",
     .parse = take_list<dp_list_trivial>,
     .valid = "'multiply', 'exact', or a LIST of them",
     .needs = fixed,
     .head = 34,
     .to = to(&v::datapath, &dpo::trivial_twiddles)},
    {.name = "input-shift",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "each butterfly input divided by 2^K (default 0)",
     .parse = take_list<dp_list_shifts>,
     .valid = "-31 to 31, or a LIST of them",
     .needs = fixed,
     .head = 35,
     .to = to(&v::datapath, &dpo::input_shift)},
    {.name = "input-scale",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "shift or multiply (by (2^(W-1)-1)/2^K; default shift)",
     .parse = take_list<dp_list_scales>,
     .valid = "'shift', 'multiply', or a LIST of them",
     .needs = fixed,
     .head = 36,
     .to = to(&v::datapath, &dpo::input_scale)},
    {.name = "level-shift",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "radix 4: the level-2 operands' shift, K or K0/KT\n(default 0)",
     .parse = take_list<dp_list_pairs>,
     .valid = "K or K0/KT, -31 to 31, or a LIST of them",
     .needs = fixed,
     .head = 37,
     .to = to(&v::datapath, &dpo::level_shift)},
    {.name = "output-shift",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "each output's shift, K or K0/KT (default --shift)",
     .parse = take_list<dp_list_pairs>,
     .valid = "K or K0/KT, -31 to 31, or a LIST of them",
     .needs = fixed,
     .head = 38,
     .to = to(&v::datapath, &dpo::output_shift)},
    {.name = "final-shift",
     .kind = cli_choice,
     .meta = "K",
     .help = "every word's shift after the last stage; [K]:\nwhere there is a radix-2 stage "
             "(default 0)",
     .parse = take_list<dp_list_final>,
     .valid = "K, [K] or [K],K, -31 to 31",
     .needs = fixed,
     .head = 39,
     .to = to(&v::datapath, &dpo::final_shift)},
    {.name = "products",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "sum, each, each-term or fused: where a product\nis rounded (default sum)",
     .parse = take_list<dp_list_products>,
     .valid = "'sum', 'each', 'each-term', 'fused', or a LIST of them",
     .needs = fixed,
     .head = 40,
     .to = to(&v::datapath, &dpo::products)},
    {.name = "product-shift",
     .kind = cli_choice,
     .meta = "LIST",
     .help = "bits a product is shifted by (default T - 1,\nT - 2 at --twiddle-scale=half)",
     .parse = take_list<dp_list_product_shifts>,
     .valid = "0 to 64, or a LIST of them",
     .needs = fixed,
     .head = 41,
     .to = to(&v::datapath, &dpo::product_shift)},
    {.name = "overflow-inner",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "none, saturate or wrap: radix-4 level-1 sums and\nthe multipliers' inputs in "
             "frequency (default none)",
     .names = dp_inner_names,
     .needs = fixed,
     .head = 42,
     .to = to(&v::datapath, &dpo::overflow_inner)},
};

// The option text's own table: every row above, and --model, which only
// the fixed model passes (a line of --show-preset names it).
struct text_request {
    dp_values v;
    int model = 1;
};

std::vector<cli_option> text_rows()
{
    std::vector<cli_option> r;
    r.push_back({.name = "model",
                 .letter = 'm',
                 .kind = cli_choice,
                 .names = "ideal|fixed",
                 .to = to(&text_request::model)});
    const std::size_t base = to(&text_request::v).offset;
    for (const cli_option& o : rows) {
        cli_option k = o;
        k.needs = nullptr;
        k.to.offset += base;
        r.push_back(k);
    }
    return r;
}

int text_check(const cli_args& args, void* request)
{
    dp_take_preset(args, request, to(&text_request::v).offset);
    return -1;
}

int text_finish(const cli_args& args, void* request)
{
    auto* t = static_cast<text_request*>(request);
    if (t->model != 1)
        return usage_error("the option text describes the fixed model's datapath: "
                           "'--model=ideal' has none");
    return dp_check(args, &t->v, true);
}

}  // namespace

cli_option dp_row(const char* name, std::size_t base)
{
    for (const cli_option& o : rows)
        if (std::strcmp(o.name, name) == 0) {
            cli_option k = o;
            k.to.offset += base;
            return k;
        }
    return {};
}

void dp_take_preset(const cli_args& args, void* request, std::size_t base)
{
    const char* name = cli_arg(args, "preset");
    if (name == nullptr)
        return;
    auto* v = reinterpret_cast<dp_values*>(static_cast<char*>(request) + base);
    const dp_preset* p = dp_preset_named(name);
    v->input_width = p->input_width;
    v->width = p->options.width;
    v->datapath = p->options;
    v->preset = p;
    // The values the parser has taken already (a row's own parse) go over
    // the preset again; the others come after this.
    for (const cli_given& g : args.given) {
        const cli_option& o = args.program->options[g.row];
        if (o.parse != nullptr && g.text != nullptr)
            o.parse(g.text, static_cast<char*>(request) + o.to.offset);
    }
}

int dp_check(const cli_args& args, dp_values* v, bool model_fixed)
{
    dp_options& d = v->datapath;
    const bool preset = v->preset != nullptr;
    if (!cli_has(args, "width") && !preset)
        v->width = v->input_width;
    if (model_fixed && v->width < v->input_width)
        return usage_error("the registers (%d bits; '--width') are narrower than the input (%d "
                           "bits; '--input-width')",
                           v->width,
                           v->input_width);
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
    v->from_shift = cli_has(args, "shift") || (!preset && !cli_has(args, "output-shift"));
    if (model_fixed && v->from_shift && v->shift.kind == shift_digits && d.radix == 4)
        return usage_error("'--shift=%s' gives one digit a radix-2 stage; a radix-4 datapath's "
                           "shifts are '--output-shift'",
                           v->shift.digits.c_str());
    if (!cli_has(args, "twiddle-layout") && v->interlaced)
        d.twiddle_layout = dp_interlaced;
    if (model_fixed && v->from_shift && v->shift.kind == shift_total)
        return usage_error("the fixed model needs the shift of each stage: '--shift=total:%d' "
                           "gives the whole transform's alone (give all, none or one digit a "
                           "stage)",
                           v->shift.total);
    return -1;
}

bool dp_parse_text(const std::string& text, dp_values* v)
{
    std::vector<std::string> words;
    std::string why;
    if (!cli_split(text, &words, &why)) {
        report("%s", why.c_str());
        return false;
    }
    if (words.empty() || words[0] != "fftref")
        words.insert(words.begin(), "fftref");
    static const std::vector<cli_option> table = text_rows();
    static const cli_program line = {.options = table.data(),
                                     .count = table.size(),
                                     .refused = exit_usage,
                                     .check = text_check,
                                     .finish = text_finish};
    // getopt_long keeps its state in globals: one parse at a time.
    static std::mutex one;
    const std::lock_guard<std::mutex> hold(one);
    text_request t;
    const int rc = cli_parse_words(line, &t, words);
    *v = t.v;
    return rc < 0;
}

dp_options dp_datapath_of(const dp_values& v, const std::vector<int>& stages)
{
    dp_options o = v.datapath;
    o.width = v.width;
    o.inverse = v.inverse;
    if (v.from_shift) {
        if (v.shift.kind == shift_digits) {
            std::string list;
            for (const int sh : stages) {
                if (!list.empty())
                    list += ',';
                list += static_cast<char>('0' + sh);
            }
            o.output_shift = list;
        } else {
            o.output_shift.assign(1, v.shift.kind == shift_none ? '0' : '1');
        }
    }
    return o;
}

bool dp_takes(const dp_values& v, std::int64_t n, std::string* why)
{
    if (v.preset != nullptr)
        return dp_preset_takes(*v.preset, n, why);
    if (n >= 2 && n <= (std::int64_t{1} << 24) && (n & (n - 1)) == 0)
        return true;
    *why = "the fixed model takes a power of two from 2 to 16777216";
    return false;
}
