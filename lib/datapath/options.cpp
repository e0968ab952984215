/*
 * Holds the option tables of the fixed datapath and of its real-input split, the takers that read
 * an option's text into a member, and the functions that turn members back into text. Values are
 * checked in two steps: a taker tests the form and stores the text or value, and dp_option_check
 * later tests the ranges of the LIST rows and of the adder width. dp_command goes the other way,
 * through each row's text function, and prints what differs from the defaults. Rows keep plain
 * pointers to their strings, so those strings need static storage.
 */
#include "datapath/options.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "datapath/list.h"
#include "datapath/split.h"

namespace {

// The name at place i, from 0, in a list parted by '|'. i has to lie within the list, since strchr
// finds no separator past the last name.
const char* name_at(const char* names, int i)
{
    // One buffer for each thread: the next call in the same thread overwrites the text that the
    // last result points to. name_of copies it into a string at once.
    static thread_local std::string one;
    const char* n = names;
    for (int k = 0; k < i; ++k)
        n = std::strchr(n, '|') + 1;
    const char* end = std::strchr(n, '|');
    one.assign(n, end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n));
    return one.c_str();
}

// The takers of the LISTs: each checks the grammar and keeps the text;
// the ranges of their numbers are checked once all are taken
// (dp_option_check), so that a value out of range is refused as --width's.
template <dp_list_kind K> bool take_list(const char* text, void* at)
{
    // The loose limits apply here: for a width, "16,40" passes and is stored, and dp_option_check
    // refuses the 40. The cast below checks nothing, so a row with this taker has to point at a
    // std::string member.
    if (!dp_list_ok(text, K))
        return false;
    *static_cast<std::string*>(at) = text;
    return true;
}

// The member is written only where the parse succeeds, so a refused text leaves its earlier value
// in place.
bool take_fraction(const char* text, void* at)
{
    return dp_parse_fraction(text, static_cast<dp_fraction*>(at));
}

// Stores 0 for "exact" and otherwise a number of plain digits, with no sign. The range is left to
// dp_option_check: "40" is stored here and refused there.
bool take_adders(const char* text, void* at)
{
    int& w = *static_cast<int*>(at);
    if (std::string(text) == "exact") {
        w = 0;
        return true;
    }
    int v = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        // The size is tested before the next digit goes in, so v is at most 1000 when it is
        // multiplied and at most 10009 after it. However many digits the text has, int cannot
        // overflow.
        if (*c < '0' || *c > '9' || v > 1000)
            return false;
        v = 10 * v + (*c - '0');
    }
    // An empty text runs the loop not once, and without this test would pass as 0, the value that
    // "exact" has.
    if (*text == '\0')
        return false;
    w = v;
    return true;
}

// Keeps the text of a LIST or the word "kissfft". The word is not a LIST of numbers, so both
// checks have to let it by: this one, and the range check in dp_option_check.
bool take_radices(const char* text, void* at)
{
    if (std::strcmp(text, "kissfft") != 0 && !dp_list_ok(text, dp_list_radices))
        return false;
    *static_cast<std::string*>(at) = text;
    return true;
}

// Parses only to check: p is dropped and the text kept, so a user of the member has to parse it
// again. The ranges of C and S are tested at once, since the row has no LIST kind by which
// dp_option_check could test them later.
bool take_prescale(const char* text, void* at)
{
    dp_prescale p;
    if (!dp_parse_prescale(text, &p))
        return false;
    *static_cast<std::string*>(at) = text;
    return true;
}

// Compares the text and not its value, so "+4" and "02" are refused though they read as the same
// numbers.
bool take_radix(const char* text, void* at)
{
    const std::string t = text;
    if (t != "2" && t != "4")
        return false;
    *static_cast<int*>(at) = t == "2" ? 2 : 4;
    return true;
}

// The twiddles' rounding: a rule's name; add:C is the bias's to say.
bool take_twiddle_round(const char* text, void* at)
{
    rounding r;
    // Only the kind is stored, which has no room for the constant of add:C, so that rule has to be
    // refused here.
    if (!rounding_of(text, std::strlen(text), &r) || r.kind == round_add)
        return false;
    *static_cast<rounding_kind*>(at) = r.kind;
    return true;
}

// A member's value as text, by its type.
template <auto M> std::string text_of(const dp_options& o)
{
    using T = std::remove_cvref_t<decltype(o.*M)>;
    const T& v = o.*M;
    // A fraction is written as P/Q, a form that take_fraction reads back. A type without a branch
    // gives an empty text; the defaults would give the same, so dp_command would leave out its row
    // unless it is marked always. Enumerations therefore go through name_of, or format_of for the
    // twiddle format.
    if constexpr (std::is_same_v<T, std::string>)
        return v;
    else if constexpr (std::is_same_v<T, dp_fraction>)
        return std::to_string(v.p) + "/" + std::to_string(v.q);
    else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::int64_t>)
        return std::to_string(v);
    else
        return {};
}

// For members whose number is an index into a list of names: the enumeration has to keep the order
// of its names, or dp_command would print another value than the one set. The result is a copy,
// independent of name_at's buffer.
template <auto M, const char* (*Names)()> std::string name_of(const dp_options& o)
{
    return name_at(Names(), static_cast<int>(o.*M));
}

// Makes a function of an array of names, so that name_of can take the arrays as well as functions
// such as overflow_names and rounding_names.
template <const char* Names> const char* names_of() { return Names; }

std::string format_of(const dp_options& o) { return fmt_name(o.twiddle_format); }

// The needs of every row made in rows_made and of the split's rows, but for real, bins and
// inverse-bins, which have none.
const char* const fixed = "model=fixed|preset|show-preset";
using dpo = dp_options;

// Builds the table of the datapath's options, in the order in which dp_command prints them. Each
// row is a cli_option followed by three fields: the function that writes the member as text, the
// LIST kind whose ranges dp_option_check tests (-1 for none), and whether dp_command prints the
// row even at its default.
std::vector<dp_option> rows_made()
{
    // These strings are static because the rows keep only their c_str() pointers. A plain local
    // would be destroyed when rows_made returns, and leave the help and valid texts of the table
    // dangling.
    static const std::string round_help =
        "the rounding of each right shift (default\nhalf-up), or a LIST: RULE is " +
        std::string(rounding_rules[0].name) + ", ... add:C\n(fftref.1)";
    static const std::string round_valid = std::string(rounding_valid()) + ", or a LIST of them";
    static const std::string tw_round_help =
        "the twiddles' rounding, a RULE but add:C\n(default half-away)";
    // Cuts rounding_valid() at its last ", " and puts the hint to --twiddle-bias in place of the
    // item after it. The text is right only as long as add:C is the last item of that list, so a
    // new rule has to go before it.
    static const std::string tw_round_valid =
        std::string(rounding_valid()).substr(0, std::string(rounding_valid()).rfind(", ")) +
        " (add:C: give --twiddle-bias)";
    static const std::string overflow_valid = std::string(overflow_names());
    // Used by the four rows that take a plain shift: input, twiddle, twiddled and other. The
    // limits are written by hand in this text and the next; dp_elem_of holds the same -31 and 31
    // for the test itself, so the two have to change together.
    static const std::string shift_valid = "-31 to 31, or a LIST of them";
    static const std::string pair_valid = "K or K0/KT, -31 to 31, or a LIST of them";
    // Makes a row whose value is one of the names in a '|' list. It has no parser, so the names
    // have to stand in the order of the member's values.
    const auto choice = [](const char* name,
                           const char* meta,
                           const char* help,
                           const char* names,
                           int head,
                           cli_to to) {
        return cli_option{.name = name,
                          .kind = cli_choice,
                          .meta = meta,
                          .help = help,
                          .names = names,
                          .needs = fixed,
                          .head = head,
                          .to = to};
    };
    // Makes a row whose text goes through a function. It has the same kind as a row of choice, and
    // differs in carrying parse and valid in place of names; valid says in words what parse
    // accepts, and nothing ties the two together but care.
    const auto parsed = [](const char* name,
                           const char* meta,
                           const char* help,
                           bool (*parse)(const char*, void*),
                           const char* valid,
                           int head,
                           cli_to to) {
        return cli_option{.name = name,
                          .kind = cli_choice,
                          .meta = meta,
                          .help = help,
                          .parse = parse,
                          .valid = valid,
                          .needs = fixed,
                          .head = head,
                          .to = to};
    };
    // A new row has to agree with itself in three ways. The member's type has to be the one its
    // taker writes, since the taker sees only a void pointer. The text function has to give a form
    // that the taker reads back. And the LIST kind has to be the same in the taker and in the
    // third field, or grammar and ranges are tested by different rules: final-shift has
    // take_list<dp_list_final> and dp_list_final. Only twiddle-width is marked to be printed at
    // its default too.
    std::vector<dp_option> r = {
        {parsed("stage-widths",
                "LIST",
                "bits of each stage's outputs (default --width)",
                take_list<dp_list_widths>,
                "a LIST of 2 to 32",
                25,
                to(&dpo::stage_widths)),
         text_of<&dpo::stage_widths>,
         dp_list_widths,
         false},
        {parsed("radix", "R", "2 or 4 (default 2)", take_radix, "'2', '4'", 20, to(&dpo::radix)),
         text_of<&dpo::radix>,
         -1,
         false},
        {parsed("radices",
                "LIST",
                "the stages' radices in execution order, 2 or\n"
                "more, one starred to fill ('8,4*'), or kissfft:\n"
                "KISS FFT's factors (any N they make)",
                take_radices,
                "a LIST of radices from 2 (one starred), or 'kissfft'",
                45,
                to(&dpo::radices)),
         text_of<&dpo::radices>,
         dp_list_radices,
         false},
        {choice("radix2-stage",
                "WHERE",
                "first or last: the radix-2 stage of a radix-4\ntransform of odd log2 N (default "
                "first)",
                dp_place_names,
                21,
                to(&dpo::radix2_stage)),
         name_of<&dpo::radix2_stage, names_of<dp_place_names>>,
         -1,
         false},
        {choice("decimation",
                "IN",
                "time or frequency (default time)",
                dp_decimation_names,
                22,
                to(&dpo::decimation)),
         name_of<&dpo::decimation, names_of<dp_decimation_names>>,
         -1,
         false},
        {choice("memory-order",
                "ORDER",
                "digitrev or bitrev: where a radix-4 butterfly puts\nits outputs 1 and 2 (default "
                "digitrev)",
                dp_memory_names,
                23,
                to(&dpo::memory_order)),
         name_of<&dpo::memory_order, names_of<dp_memory_names>>,
         -1,
         false},
        {parsed("adder-width",
                "BITS",
                "every add wraps at 2 to 32 bits, or exact (default)",
                take_adders,
                "2 to 32, or 'exact'",
                26,
                to(&dpo::adder_width)),
         text_of<&dpo::adder_width>,
         -1,
         false},
        {choice("twiddles",
                "FROM",
                "files or computed (by the convention below;\ndefault files)",
                dp_source_names,
                27,
                to(&dpo::twiddles)),
         name_of<&dpo::twiddles, names_of<dp_source_names>>,
         -1,
         false},
        {parsed("twiddle-width",
                "LIST",
                "bits of a twiddle value, 2 to 32 (default 16)",
                take_list<dp_list_widths>,
                "2 to 32, or a LIST of them",
                11,
                to(&dpo::twiddle_width)),
         text_of<&dpo::twiddle_width>,
         dp_list_widths,
         true},
        {choice("twiddle-scale",
                "ONE",
                "1.0 as max 2^(T-1)-1, full 2^(T-1) saturated, or\nhalf 2^(T-2) (default max)",
                dp_scale_names,
                28,
                to(&dpo::twiddle_scale)),
         name_of<&dpo::twiddle_scale, names_of<dp_scale_names>>,
         -1,
         false},
        {parsed("twiddle-round",
                "RULE",
                tw_round_help.c_str(),
                take_twiddle_round,
                tw_round_valid.c_str(),
                29,
                to(&dpo::twiddle_round)),
         name_of<&dpo::twiddle_round, rounding_names>,
         -1,
         false},
        {parsed("twiddle-bias",
                "P/Q",
                "added to each scaled value before it is rounded\n(default 0)",
                take_fraction,
                "a fraction P/Q or a decimal, above -1 and below 1",
                30,
                to(&dpo::twiddle_bias)),
         text_of<&dpo::twiddle_bias>,
         -1,
         false},
        {choice("twiddle-sine",
                "SIGN",
                "minus or plus: the imaginary part stored (default\nminus)",
                dp_sine_names,
                31,
                to(&dpo::twiddle_sine)),
         name_of<&dpo::twiddle_sine, names_of<dp_sine_names>>,
         -1,
         false},
        {choice("twiddle-math",
                "HOW",
                "exact or double: a computed twiddle's value before\nits rounding, exact or as C "
                "computes it in doubles\n(default exact)",
                dp_math_names,
                54,
                to(&dpo::twiddle_math)),
         name_of<&dpo::twiddle_math, names_of<dp_math_names>>,
         -1,
         false},
        {choice("twiddle-tables",
                "HOW",
                "one or per-stage (twid_stage<s> files; default\none)",
                dp_tables_names,
                32,
                to(&dpo::twiddle_tables)),
         name_of<&dpo::twiddle_tables, names_of<dp_tables_names>>,
         -1,
         false},
        {choice("twiddle-layout",
                "HOW",
                "separate, interlaced or packed (default as -s, -i)",
                dp_layout_names,
                33,
                to(&dpo::twiddle_layout)),
         name_of<&dpo::twiddle_layout, names_of<dp_layout_names>>,
         -1,
         false},
        {choice("twiddle-format",
                "FMT",
                "hex, bin or dec (default hex)",
                fmt_read_names(),
                10,
                to(&dpo::twiddle_format)),
         format_of,
         -1,
         false},
        {cli_option{.name = "word",
                    .kind = cli_count,
                    .meta = "BITS",
                    .help = "bits of a twiddle word, the value in its upper\nbits (default 24, "
                            "or the twiddle width if wider)",
                    .lo = min_word_bits,
                    .hi = max_word_bits,
                    .needs = fixed,
                    .head = 12,
                    .to = to(&dpo::word)},
         text_of<&dpo::word>,
         -1,
         false},
        {parsed("trivial-twiddles",
                "LIST",
                "multiply or exact: 1, -j, -1, j (default multiply)",
                take_list<dp_list_trivial>,
                "'multiply', 'exact', or a LIST of them",
                34,
                to(&dpo::trivial_twiddles)),
         text_of<&dpo::trivial_twiddles>,
         dp_list_trivial,
         false},
        {parsed("input-shift",
                "LIST",
                "each butterfly input divided by 2^K, K[:RULE]\n(default 0)",
                take_list<dp_list_shifts>,
                shift_valid.c_str(),
                35,
                to(&dpo::input_shift)),
         text_of<&dpo::input_shift>,
         dp_list_shifts,
         false},
        {parsed("input-scale",
                "LIST",
                "shift, multiply (by (2^(W-1)-1)/2^K) or radix (by\n(2^(W-1)-1)/r/2^K; "
                "default shift)",
                take_list<dp_list_scales>,
                "'shift', 'multiply', 'radix', or a LIST of them",
                36,
                to(&dpo::input_scale)),
         text_of<&dpo::input_scale>,
         dp_list_scales,
         false},
        {parsed("level-shift",
                "LIST",
                "radix 4: the level-2 operands' shift, K or K0/KT\n(default 0)",
                take_list<dp_list_pairs>,
                pair_valid.c_str(),
                37,
                to(&dpo::level_shift)),
         text_of<&dpo::level_shift>,
         dp_list_pairs,
         false},
        {parsed("output-shift",
                "LIST",
                "each output's shift, K or K0/KT (default --shift)",
                take_list<dp_list_pairs>,
                pair_valid.c_str(),
                38,
                to(&dpo::output_shift)),
         text_of<&dpo::output_shift>,
         dp_list_pairs,
         false},
        {parsed("final-shift",
                "K",
                "every word's shift after the last stage; [K]:\nwhere there is a radix-2 stage "
                "(default 0)",
                take_list<dp_list_final>,
                "K, [K] or [K],K, -31 to 31",
                39,
                to(&dpo::final_shift)),
         text_of<&dpo::final_shift>,
         dp_list_final,
         false},
        {parsed("round",
                "RULE",
                round_help.c_str(),
                take_list<dp_list_roundings>,
                round_valid.c_str(),
                13,
                to(&dpo::round)),
         text_of<&dpo::round>,
         dp_list_roundings,
         false},
        {parsed("twiddle-shift",
                "LIST",
                "the twiddle's parts shifted before the multiply,\nK[:RULE] (default 0)",
                take_list<dp_list_shifts>,
                shift_valid.c_str(),
                48,
                to(&dpo::twiddle_shift)),
         text_of<&dpo::twiddle_shift>,
         dp_list_shifts,
         false},
        {parsed("twiddled-shift",
                "LIST",
                "the operand entering the multiplier shifted,\nK[:RULE] (default 0)",
                take_list<dp_list_shifts>,
                shift_valid.c_str(),
                49,
                to(&dpo::twiddled_shift)),
         text_of<&dpo::twiddled_shift>,
         dp_list_shifts,
         false},
        {parsed("other-shift",
                "LIST",
                "the untwiddled operand(s) shifted before the sums,\nK[:RULE] (default 0)",
                take_list<dp_list_shifts>,
                shift_valid.c_str(),
                50,
                to(&dpo::other_shift)),
         text_of<&dpo::other_shift>,
         dp_list_shifts,
         false},
        {parsed("other-scale",
                "LIST",
                "a fused sum's factor of its untwiddled operand\n(default 2^P)",
                take_list<dp_list_constants>,
                "a whole number of 32 bits, or a LIST of them",
                51,
                to(&dpo::other_scale)),
         text_of<&dpo::other_scale>,
         dp_list_constants,
         false},
        {parsed("prescale",
                "C,S[,RULE]",
                "every input word taken as R(x C, S) before the\nfirst stage (default none)",
                take_prescale,
                "C,S[,RULE]: C of 32 bits, S 0 to 62",
                52,
                to(&dpo::prescale)),
         text_of<&dpo::prescale>,
         -1,
         false},
        {parsed("scaling",
                "LIST",
                "fixed, input:T, output:T or block: the shifts as\ngiven, only where a "
                "value at the stage's input or\noutput exceeds T, or block floating point "
                "(default\nfixed)",
                take_list<dp_list_scalings>,
                "'fixed', 'input:T', 'output:T', 'block', or a LIST of them",
                53,
                to(&dpo::scaling)),
         text_of<&dpo::scaling>,
         dp_list_scalings,
         false},
        {parsed("products",
                "LIST",
                "sum, each, each-term or fused: where a product\nis rounded (default sum)",
                take_list<dp_list_products>,
                "'sum', 'each', 'each-term', 'fused', or a LIST of them",
                40,
                to(&dpo::products)),
         text_of<&dpo::products>,
         dp_list_products,
         false},
        {parsed("product-shift",
                "LIST",
                "bits a product is shifted by, P[:RULE] (default\nT - 1, T - 2 at "
                "--twiddle-scale=half)",
                take_list<dp_list_product_shifts>,
                "P[:RULE], 0 to 64, or a LIST of them",
                41,
                to(&dpo::product_shift)),
         text_of<&dpo::product_shift>,
         dp_list_product_shifts,
         false},
        {parsed("round-products",
                "RULE",
                "the products' shift (default: as --round)",
                take_list<dp_list_roundings>,
                round_valid.c_str(),
                14,
                to(&dpo::round_products)),
         text_of<&dpo::round_products>,
         dp_list_roundings,
         false},
        {choice("overflow",
                "MODE",
                "saturate, wrap or error (default saturate)",
                overflow_names(),
                15,
                to(&dpo::overflow)),
         name_of<&dpo::overflow, overflow_names>,
         -1,
         false},
        {choice("overflow-inner",
                "MODE",
                "none, saturate or wrap: radix-4 level-1 sums and\nthe multipliers' inputs in "
                "frequency (default none)",
                dp_inner_names,
                42,
                to(&dpo::overflow_inner)),
         name_of<&dpo::overflow_inner, names_of<dp_inner_names>>,
         -1,
         false},
        {choice("inverse-by",
                "HOW",
                "with --inverse: twiddles (the forward table\nconjugated), table (its own), "
                "conjugate (the\nforward transform between conjugations) or swap\n(between "
                "the parts exchanged; default twiddles)",
                dp_inverse_by_names,
                46,
                to(&dpo::inverse_by)),
         name_of<&dpo::inverse_by, names_of<dp_inverse_by_names>>,
         -1,
         false},
        {cli_option{.name = "twiddle-length",
                    .kind = cli_count,
                    .meta = "L",
                    .help = "the twiddles from a table of L points, W_N^k at\nentry k L/N "
                            "(default N)",
                    .lo = 2,
                    .hi = static_cast<std::uint64_t>(dp_most_points),
                    .needs = fixed,
                    .head = 47,
                    .to = to(&dpo::twiddle_length)},
         text_of<&dpo::twiddle_length>,
         -1,
         false},
        {choice("output-order",
                "ORDER",
                "natural, bitrev or digitrev (default natural)",
                dp_order_names,
                24,
                to(&dpo::output_order)),
         name_of<&dpo::output_order, names_of<dp_order_names>>,
         -1,
         false},
    };
    return r;
}

// --name=value, in single quotes where a shell would expand it.
void put(std::string* s, const char* name, const std::string& value)
{
    // A LIST can hold a star or brackets, which a shell reads as a file pattern. The quotes go
    // around name and value together: a radices value of 8,4* is printed as '--radices=8,4*',
    // while 8,4 is printed without quotes.
    const bool quote = value.find_first_of("[]*?") != std::string::npos;
    // The space goes before an option and not after it, so the text neither begins nor ends with
    // one.
    if (!s->empty())
        s->push_back(' ');
    if (quote)
        s->push_back('\'');
    s->append("--");
    s->append(name);
    s->push_back('=');
    s->append(value);
    if (quote)
        s->push_back('\'');
}

// The takers of the split's values (VALUE or FORWARD,INVERSE), each
// checked by the split's own grammar.
template <const char* Name> bool take_split(const char* text, void* at)
{
    // Name is the option's name without its dashes and picks the grammar, so one template serves
    // every row of this kind. The text is stored as it was given, whether it holds one value or
    // two.
    if (!split_value_ok(Name, text))
        return false;
    *static_cast<std::string*>(at) = text;
    return true;
}

// Stores the place of the text in real_layout_names, as an int. For each k the inner loop steps
// over k separators to the start of that name, which ends at the next '|' or at the end of the
// list.
bool take_layout(const char* text, void* at)
{
    const std::string t = text;
    // The 3 is the number of names and has to follow the list. With fewer names, find would give
    // npos, and npos + 1 is 0, so the search would start again at the first name.
    for (int k = 0; k < 3; ++k) {
        std::string names = real_layout_names;
        std::size_t from = 0;
        for (int i = 0; i < k; ++i)
            from = names.find('|', from) + 1;
        // This local hides the function to() that the tables use, but only inside the loop.
        const std::size_t to = names.find('|', from);
        if (t == names.substr(from, to == std::string::npos ? std::string::npos : to - from)) {
            *static_cast<int*>(at) = k;
            return true;
        }
    }
    return false;
}

// Reads a whole number with an optional sign. Unlike a LIST's numbers, its range is tested here in
// the same step, and the member is an int and not a text.
bool take_final_shift(const char* text, void* at)
{
    int v = 0;
    const std::string t = text;
    // t[0] may be read of an empty string too, where it is the ending null; i is then 0, equal to
    // the size, and the text is refused. A sign alone is refused in the same way. At most two
    // digits may follow, so v stays below 100, and "007" is refused for its length.
    std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (i == t.size() || t.size() - i > 2)
        return false;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = 10 * v + (t[i] - '0');
    }
    // The magnitude is tested before the sign is put on, so one comparison covers both ends: "-31"
    // gives v = 31 and is stored as -31, while "-32" is refused.
    if (v > 31)
        return false;
    *static_cast<int*>(at) = t[0] == '-' ? -v : v;
    return true;
}

// Named arrays, because a string literal cannot be a template argument, while an array of static
// storage can. Each is the Name of one take_split in the table below and has to spell that row's
// name, since split_value_ok is given it to tell which option the text belongs to.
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
using spo = split_options;

// The real-input transform's rows, in the order of fftref's help.
const cli_option split_rows[] = {
    {.name = "real",
     .help = "N real words in (--inverse: out), the N/2-point\ncomplex transform and the "
             "split stage",
     .head = 45,
     .to = to(&spo::real)},
    {.name = "bins",
     .kind = cli_choice,
     .meta = "LAYOUT",
     .help = "half (bins 0 to N/2), full (0 to N - 1) or packed\n(Nyquist in bin 0's imaginary "
             "part; default half)",
     .parse = take_layout,
     .valid = "'half', 'full', 'packed'",
     .head = 46,
     .to = to(&spo::bins)},
    {.name = "inverse-bins",
     .kind = cli_choice,
     .meta = "LAYOUT",
     .help = "the bins --inverse reads (default as --bins)",
     .parse = take_layout,
     .valid = "'half', 'full', 'packed'",
     .head = 47,
     .to = to(&spo::inverse_bins)},
    {.name = "split",
     .kind = cli_choice,
     .meta = "FORM",
     .help = "butterfly (KISS FFT's) or direct (CMSIS-DSP's A and\nB; default butterfly)",
     .parse = take_split<split_form_option>,
     .valid = "'butterfly', 'direct'",
     .needs = fixed,
     .head = 48,
     .to = to(&spo::form)},
    {.name = "split-dc",
     .kind = cli_choice,
     .meta = "RULE",
     .help = "sum or formula: the DC and Nyquist bins (default\nsum)",
     .parse = take_split<split_dc_option>,
     .valid = "'sum', 'formula'",
     .needs = fixed,
     .head = 49,
     .to = to(&spo::dc)},
    {.name = "split-twiddles",
     .kind = cli_choice,
     .meta = "FROM",
     .help = "computed, files (split_real, split_imag; direct:\nsplit_a_*, split_b_*) or "
             "double (S as\nkiss_fftr computes it; default computed)",
     .names = split_twiddle_names,
     .needs = fixed,
     .head = 50,
     .to = to(&spo::twiddles)},
    {.name = "split-twiddle-width",
     .kind = cli_choice,
     .meta = "T",
     .help = "bits of a coefficient (default the last\n--twiddle-width)",
     .parse = take_split<split_tw_width_option>,
     .valid = "2 to 32",
     .needs = fixed,
     .head = 51,
     .to = to(&spo::twiddle_width)},
    {.name = "split-twiddle-scale",
     .kind = cli_choice,
     .meta = "ONE",
     .help = "max, full or half (default as --twiddle-scale)",
     .parse = take_split<split_tw_scale_option>,
     .valid = "'max', 'full', 'half'",
     .needs = fixed,
     .head = 52,
     .to = to(&spo::twiddle_scale)},
    {.name = "split-twiddle-round",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "a rounding but add:C (default as --twiddle-round)",
     .parse = take_split<split_tw_round_option>,
     .valid = "a rule of --round but add:C, or two",
     .needs = fixed,
     .head = 53,
     .to = to(&spo::twiddle_round)},
    {.name = "split-twiddle-bias",
     .kind = cli_choice,
     .meta = "P/Q",
     .help = "added to each scaled coefficient before it is\nrounded (default 0)",
     .parse = take_split<split_tw_bias_option>,
     .valid = "a fraction P/Q or a decimal, above -1 and below 1",
     .needs = fixed,
     .head = 54,
     .to = to(&spo::twiddle_bias)},
    {.name = "split-input-shift",
     .kind = cli_choice,
     .meta = "K",
     .help = "each input divided by 2^K, K[:RULE] (default 0)",
     .parse = take_split<split_in_shift_option>,
     .valid = "K or K:RULE, K from -31 to 31",
     .needs = fixed,
     .head = 55,
     .to = to(&spo::input_shift)},
    {.name = "split-input-scale",
     .kind = cli_choice,
     .meta = "HOW",
     .help = "shift or multiply (by (2^(W-1)-1)/2^K; default\nshift)",
     .parse = take_split<split_in_scale_option>,
     .valid = "'shift', 'multiply'",
     .needs = fixed,
     .head = 56,
     .to = to(&spo::input_scale)},
    {.name = "split-output-shift",
     .kind = cli_choice,
     .meta = "K",
     .help = "each output's shift, K or K0/KT (DC and Nyquist /\nthe others), :RULE (default "
             "0, or the last of --shift)",
     .parse = take_split<split_out_shift_option>,
     .valid = "K or K0/KT, -31 to 31, optionally :RULE",
     .needs = fixed,
     .head = 57,
     .to = to(&spo::output_shift)},
    {.name = "split-products",
     .kind = cli_choice,
     .meta = "RULE",
     .help = "sum, each or each-term (default sum)",
     .parse = take_split<split_products_option>,
     .valid = "'sum', 'each', 'each-term'",
     .needs = fixed,
     .head = 58,
     .to = to(&spo::products)},
    {.name = "split-product-shift",
     .kind = cli_choice,
     .meta = "P",
     .help = "bits a product is shifted by (default T - 1)",
     .parse = take_split<split_p_shift_option>,
     .valid = "0 to 64",
     .needs = fixed,
     .head = 59,
     .to = to(&spo::product_shift)},
    {.name = "split-round",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "the split's shifts (default the last --round)",
     .parse = take_split<split_round_option>,
     .valid = "a rule of --round, or two",
     .needs = fixed,
     .head = 60,
     .to = to(&spo::round)},
    {.name = "split-round-products",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "the split's products' shift (default as\n--split-round)",
     .parse = take_split<split_p_round_option>,
     .valid = "a rule of --round, or two",
     .needs = fixed,
     .head = 61,
     .to = to(&spo::round_products)},
    {.name = "real-final-shift",
     .kind = cli_choice,
     .meta = "K",
     .help = "--inverse: every output word shifted by K, -31 to\n31 (default 0)",
     .parse = take_final_shift,
     .valid = "-31 to 31",
     .needs = fixed,
     .head = 62,
     .to = to(&spo::final_shift)},
    {.name = "real-final-overflow",
     .kind = cli_choice,
     .meta = "MODE",
     .help = "saturate, wrap or error: its rule (default as\n--overflow)",
     .names = overflow_names(),
     .needs = fixed,
     .head = 63,
     .to = to(&spo::final_overflow)},
};

}  // namespace

// The table is built at the first call and kept to the end of the program; C++ runs the
// initializer once even where several threads arrive together. Later calls return the same vector,
// so the pointers that dp_option_at gives stay valid.
const std::vector<dp_option>& dp_option_rows()
{
    static const std::vector<dp_option> rows = rows_made();
    return rows;
}

// The same rows as split_rows, copied once into a vector, so that callers get a container that
// knows its size. The copies share the texts of the array, whose strings outlive them.
const std::vector<cli_option>& split_option_rows()
{
    static const std::vector<cli_option> rows(std::begin(split_rows), std::end(split_rows));
    return rows;
}

// Finds the row by the member it sets, with the offset that to() gives for that member. No two
// rows of the table set the same member, so the first match is the only one; null where no row
// sets it.
const dp_option* dp_option_at(std::size_t offset)
{
    for (const dp_option& d : dp_option_rows())
        if (d.row.to.offset == offset)
            return &d;
    return nullptr;
}

// The step after the takers: tests the ranges that they let through and names the option and its
// text in the message. The text has to have passed its taker, so that what fails here is a range:
// "16,40" for stage-widths is a good LIST, but its message ends in "holds a value out of range: 2
// to 32". why is written only on failure.
bool dp_option_check(const dp_option& d, const char* text, std::string* why)
{
    std::string what;
    // A row with the kind -1 has no LIST to test and passes on to the adder width's test.
    if (d.list >= 0 && std::strcmp(text, "kissfft") != 0 &&
        !dp_list_check(text, static_cast<dp_list_kind>(d.list), &what)) {
        *why = std::string("--") + d.row.name + ": '" + text + "' " + what;
        return false;
    }
    // The adder width has no LIST kind, so its row is known by the member's offset. strtol would
    // stop without notice at a character that is no digit, but take_adders has already refused
    // such a text. 0 stands for "exact" and skips the range.
    if (d.row.to.offset == to(&dpo::adder_width).offset) {
        const long w = std::strcmp(text, "exact") == 0 ? 0 : std::strtol(text, nullptr, 10);
        if (w != 0 && (w < 2 || w > 32)) {
            *why = std::string("--") + d.row.name + ": '" + text + "' is not 2 to 32 or 'exact'";
            return false;
        }
    }
    return true;
}

// Writes o as the options of a command line. Rows are compared with the defaults as text, not as
// values, so a LIST that says the same in other words is still printed: "16,16" differs from "16".
std::string dp_command(const dp_options& o)
{
    // The defaults are those of a fresh dp_options, so a default changed there is followed here
    // without an edit.
    const dp_options d;
    std::string s;
    // The width has no row in the table, so it is put by hand, first and whatever its value. This
    // also means that s is not empty when --inverse is added below with its own leading space.
    put(&s, "width", std::to_string(o.width));
    for (const dp_option& row : dp_option_rows()) {
        const std::string v = row.text(o);
        if (row.always || v != row.text(d))
            put(&s, row.row.name, v);
    }
    if (o.inverse)
        s += " --inverse";
    return s;
}
