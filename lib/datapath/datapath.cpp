/*
 * Models a fixed-point FFT whose stages each have their own register widths, shifts and roundings.
 * Option texts in a small LIST grammar become one value per stage in dp_plan_of, and dp_run then
 * takes the words through those stages in place, counts what overflows and puts the bins in the
 * requested order. Both build the kernel's view of a stage with kernel_of: the plan with a bound
 * that holds for whatever twiddles come, to refuse values that cannot fit, and the run with the
 * real twiddles' largest values, to pick the lane width. So dp_run needs a plan that dp_plan_of
 * accepted and twiddles laid out for the same stages. dp_command goes the other way and spells the
 * options as command-line text.
 */
#include "datapath/datapath.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "arith/bits.h"
#include "datapath/kernels.h"
#include "files/proc.h"
#include "files/progress.h"

namespace {

// --- The LIST grammar ------------------------------------------------------

// A value of a LIST: a number, a pair K0/KT, or the index of a name.
struct term {
    // A pair keeps K0 in a and KT in b. A plain number or a name's index is stored in both, so a
    // reader that wants one value can take a, and a lone K given for a pair means K/K.
    std::int64_t a = 0;
    std::int64_t b = 0;
};

// Describes what one value of a LIST may be. The bounds lo and hi are inclusive and apply to
// numbers and to both halves of a pair; names is a '|'-separated list used by the name kind alone.
struct elem {
    enum { number, pair, name } kind;
    std::int64_t lo, hi;
    const char* names;
};

constexpr elem widths_elem = {elem::number, 2, 32, nullptr};
// A negative shift is a left shift (see shift_of), hence the symmetric range. Product shifts start
// at 0 instead, since they only drop bits.
constexpr elem shift_elem = {elem::number, -31, 31, nullptr};
constexpr elem pair_elem = {elem::pair, -31, 31, nullptr};
constexpr elem product_elem = {elem::number, 0, 64, nullptr};
// The position in these two lists is the stored value: dp_plan_of tests for index 1, "exact" here
// and "multiply" below, so reordering the names would silently change what the options do.
constexpr const char trivial_names[] = "multiply|exact";
constexpr const char scale_names[] = "shift|multiply";

// The bracketed value is kept apart from the terms because it takes no position among them:
// "[1],2,3*" gives bracket 1, terms 2 and 3, and star 1.
struct parsed {
    bool bracketed = false;
    term bracket;
    std::vector<term> terms;
    int star = -1;  // the starred term's index
};

// Succeeds when the whole text is one decimal number in lo to hi, so "12x", an empty text and a
// number too large for 64 bits are refused. *v may already have been overwritten when the range
// test fails.
bool number_of(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t* v)
{
    // std::from_chars does not accept a leading plus sign, so one is removed first.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+')
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
    return ec == std::errc() && end == s.data() + s.size() && *v >= lo && *v <= hi;
}

// Walks the '|'-separated names and compares whole names, so a prefix such as "mult" does not
// match "multiply". Returns -1 for an unknown name.
int index_of(const char* names, std::string_view s)
{
    int i = 0;
    for (const char* n = names;; ++i) {
        const char* end = std::strchr(n, '|');
        const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n);
        if (s == std::string_view(n, len))
            return i;
        if (end == nullptr)
            return -1;
        n = end + 1;
    }
}

bool value_of(std::string_view s, const elem& e, term* t)
{
    if (e.kind == elem::name) {
        const int i = index_of(e.names, s);
        t->a = t->b = i;
        return i >= 0;
    }
    // A slash is looked for only in pairs; in a plain number it stays in the text and makes
    // number_of refuse it.
    const std::size_t slash = e.kind == elem::pair ? s.find('/') : std::string_view::npos;
    if (slash == std::string_view::npos) {
        if (!number_of(s, e.lo, e.hi, &t->a))
            return false;
        t->b = t->a;
        return true;
    }
    return number_of(s.substr(0, slash), e.lo, e.hi, &t->a) &&
           number_of(s.substr(slash + 1), e.lo, e.hi, &t->b);
}

// Splits the text at its commas into at most one bracketed value, at most one starred term and
// plain terms. It checks the form alone; whether the number of terms suits the number of stages is
// left to resolve. An empty text or an empty item, as in "1,,2" or "1,", is refused.
bool parse_list(std::string_view text, const elem& e, parsed* p)
{
    *p = {};
    if (text.empty())
        return false;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view raw = text.substr(0, comma);
        if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
            if (p->bracketed || !value_of(raw.substr(1, raw.size() - 2), e, &p->bracket))
                return false;
            p->bracketed = true;
        } else {
            const bool starred = !raw.empty() && raw.back() == '*';
            if (starred) {
                if (p->star >= 0)
                    return false;
                // The index is taken before the push, so it is the place this term is about to
                // get, with a bracketed value not counted.
                p->star = static_cast<int>(p->terms.size());
                raw.remove_suffix(1);
            }
            term t;
            if (!value_of(raw, e, &t))
                return false;
            p->terms.push_back(t);
        }
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

// Each stage's value of the LIST (r2[s]: stage s is the radix-2 stage of
// a radix-4 transform); false, with why, where it does not fit.
bool resolve(const std::string& text, const elem& e, const std::vector<bool>& r2,
             const char* option, std::vector<term>* out, std::string* why)
{
    parsed p;
    if (!parse_list(text, e, &p)) {
        *why = std::string("--") + option + "=" + text + ": not a list of its values";
        return false;
    }
    out->assign(r2.size(), term{});
    // The stages the plain terms have to cover. A radix-2 stage leaves this list only when a
    // bracket supplies its value; without one it takes its turn among the other stages.
    std::vector<std::size_t> rest;
    for (std::size_t s = 0; s < r2.size(); ++s) {
        if (r2[s] && p.bracketed)
            (*out)[s] = p.bracket;
        else
            rest.push_back(s);
    }
    const std::size_t n = rest.size();
    // The starred term can stand for zero or more stages, so it does not count towards the number
    // of stages needed.
    const std::size_t fixed = p.terms.size() - (p.star >= 0 ? 1 : 0);
    const auto refuse = [&](const char* what) {
        *why = std::string("--") + option + "=" + text + ": " + what + " for " + std::to_string(n) +
               (n == 1 ? " stage" : " stages");
        return false;
    };
    // The bracket has covered every stage, as for a 2-point transform with radix 4, so plain terms
    // have nowhere to go and are ignored.
    if (n == 0)
        return true;
    if (p.terms.empty())
        return refuse("no value");
    // A lone value without a star applies to all the remaining stages, so "1" means the same as
    // "1*".
    if (p.terms.size() == 1 && p.star < 0) {
        for (const std::size_t s : rest)
            (*out)[s] = p.terms[0];
        return true;
    }
    // Without a star the count must match exactly. With one, the other terms must still each have
    // a stage.
    if (p.star < 0 ? n != fixed : n < fixed)
        return refuse((std::to_string(fixed) + (fixed == 1 ? " value" : " values")).c_str());
    const std::size_t star = p.star >= 0 ? static_cast<std::size_t>(p.star) : fixed;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t t = i;
        // Terms before the star are matched from the front and those after it from the back, with
        // the star filling the gap. For "1,2*,3" over 5 stages, fixed is 2 and star is 1: stages 1
        // to 3 satisfy i + 2 < 6 and take the 2, and stage 4 gets term 4 + 2 + 1 - 5 = 2, so the
        // result is 1,2,2,2,3.
        if (i >= star)
            t = i + fixed < n + star ? star : i + fixed + 1 - n;
        (*out)[rest[i]] = p.terms[std::min(t, p.terms.size() - 1)];
    }
    return true;
}

// --- The plan ----------------------------------------------------------------

kernel_shift shift_of(int k, rounding r)
{
    // The result is used as ((x << left) + add + ((x >> right) & odd)) >> right, as the final
    // shift in dp_run does. A negative k shifts left and needs no rounding; k = 0 and rounding to
    // floor add nothing.
    kernel_shift s;
    if (k < 0) {
        s.left = -k;
        return s;
    }
    s.right = k;
    if (k == 0 || r == round_floor)
        return s;
    // Adding half of the last kept place before the shift rounds to nearest, with ties going up.
    s.add = static_cast<i128>(1) << (k - 1);
    // For ties to even the constant is one less than half, and the kept part's lowest bit supplies
    // the missing one when it is odd. With k = 2, add is 1: 6 (1.5) becomes (6 + 1 + 1) >> 2 = 2,
    // while 10 (2.5) becomes (10 + 1 + 0) >> 2 = 2.
    if (r == round_even) {
        s.add -= 1;
        s.odd = 1;
    }
    return s;
}

kernel_rule rule_of(bool active, bool wrap, int width)
{
    kernel_rule r;
    r.active = active;
    r.wrap = wrap;
    r.width = width;
    return r;
}

// The kernel's view of stage si; its twiddles' largest values given.
kernel_stage kernel_of(const dp_options& o, const dp_plan& p, std::size_t si, std::int64_t part,
                       std::int64_t sum)
{
    const dp_stage& s = p.stages[si];
    kernel_stage k;
    k.radix = s.radix;
    k.dif = o.decimation == dp_in_frequency;
    k.inverse = o.inverse;
    k.span = static_cast<std::size_t>(s.span);
    k.h = k.span / static_cast<std::size_t>(s.radix);
    k.width_in = s.width_in;
    k.swap = s.radix == 4 && o.memory_order == dp_memory_bitrev;
    k.in_active = s.input_shift != 0;
    k.in_multiply = s.input_multiply;
    // Scaling by multiplication replaces the shift with a constant just under 2^-K and a rounding
    // shift back. For 16-bit input and K = 1 the constant is 32767 >> 1 = 16383 and the shift is
    // 15, so the result can differ slightly from a true halving.
    if (s.input_multiply) {
        k.in_mul = ((std::int64_t{1} << (s.width_in - 1)) - 1) >> s.input_shift;
        k.in = shift_of(s.width_in - 1, s.round);
    } else {
        k.in = shift_of(s.input_shift, s.round);
    }
    // The level shifts lie inside a radix-4 butterfly; a radix-2 stage has no such level, so its
    // setting is replaced by 0.
    k.level0 = shift_of(s.radix == 4 ? s.level0 : 0, s.round);
    k.levelk = shift_of(s.radix == 4 ? s.levelk : 0, s.round);
    // The sign flips when either the sine convention or the direction flips, so an inverse
    // transform with one convention uses the sign of a forward transform with the other.
    const int g = (o.twiddle_sine == dp_sine_minus) != o.inverse ? 1 : -1;
    k.each = s.products == dp_each || s.products == dp_each_term;
    if (s.products == dp_each) {
        k.sa = -g;
        k.sc = g;
    } else if (s.products == dp_each_term) {
        k.sb = -1;
    }
    k.multiplier = s.multiplier;
    const bool fused = s.products == dp_fused && s.multiplier;
    // Fused products are not shifted on their own. Their shift is carried to the output, so the
    // two shifts round once: a product shift of 15 with an output shift of 1 becomes a single
    // shift by 16.
    const int p_shift = s.multiplier && !fused ? s.product_shift : 0;
    const int extra = fused ? s.product_shift : 0;
    k.product = shift_of(p_shift, s.round_products);
    // In time, a term that is not multiplied must be raised to the scale of the unshifted products
    // before they are added, which the negative count makes a left shift. In frequency the
    // multiplication comes after the sums, so nothing is raised.
    k.scaled = shift_of(k.dif ? 0 : -extra, s.round);
    // In frequency output 0 is a sum, never a product: no extra bits.
    k.out0 = shift_of(s.output0 + (k.dif ? 0 : extra), s.round);
    k.outk = shift_of(s.outputk + extra, s.round);
    k.outer = rule_of(true, o.overflow == overflow_wrap, s.width);
    k.inner =
        rule_of(o.overflow_inner != dp_inner_none, o.overflow_inner == dp_inner_wrap, s.width);
    // An adder width of 0 turns the adder rule off; the 32 then only keeps the width field a
    // usable number.
    k.adder = rule_of(o.adder_width > 0, true, o.adder_width > 0 ? o.adder_width : 32);
    k.tw_part = part;
    k.tw_sum = sum;
    return k;
}

}  // namespace

// Checks one option's text before the transform length is known, so a list that passes may still
// be refused by dp_plan_of for having the wrong number of values.
bool dp_list_ok(const char* text, dp_list_kind kind)
{
    parsed p;
    switch (kind) {
    case dp_list_widths:
        return parse_list(text, widths_elem, &p);
    case dp_list_shifts:
        return parse_list(text, shift_elem, &p);
    case dp_list_pairs:
        return parse_list(text, pair_elem, &p);
    case dp_list_product_shifts:
        return parse_list(text, product_elem, &p);
    case dp_list_trivial:
        return parse_list(text, {elem::name, 0, 0, trivial_names}, &p);
    case dp_list_scales:
        return parse_list(text, {elem::name, 0, 0, scale_names}, &p);
    case dp_list_roundings:
        return parse_list(text, {elem::name, 0, 0, rounding_names}, &p);
    case dp_list_products:
        return parse_list(text, {elem::name, 0, 0, dp_products_names}, &p);
    case dp_list_final:
        // The final shift happens once, not per stage, so it takes at most one plain value beside
        // the bracket, and no star.
        return parse_list(text, shift_elem, &p) && p.star < 0 && p.terms.size() <= 1;
    }
    return false;
}

// Reads "P/Q" or a decimal into a reduced fraction strictly between -1 and 1. *f is written only
// on success.
bool dp_parse_fraction(const char* text, dp_fraction* f)
{
    const std::string_view s = text;
    const std::size_t slash = s.find('/');
    std::int64_t p = 0;
    std::int64_t q = 1;
    if (slash == std::string_view::npos) {
        // A decimal: digits, an optional point and at most six more.
        const std::size_t point = s.find('.');
        std::string digits(s.substr(0, point));
        if (point != std::string_view::npos) {
            const std::string_view frac = s.substr(point + 1);
            // Six decimals keep q at 1000000 or less, which is within the limit of 2^20 tested
            // below. Signs are refused here because the digits are joined to the whole part, where
            // ".-5" would otherwise read as -5.
            if (frac.empty() || frac.size() > 6 || frac.find_first_of("+-") != std::string::npos)
                return false;
            // The point is dropped and q counts the places: "0.25" gives the digits "025" and q =
            // 100, which reduce to 1/4.
            digits += frac;
            for (std::size_t i = 0; i < frac.size(); ++i)
                q *= 10;
        }
        if (digits == "-" || digits == "+")
            digits += "0";
        if (!number_of(digits, -(std::int64_t{1} << 40), std::int64_t{1} << 40, &p))
            return false;
    } else if (!number_of(
                   s.substr(0, slash), -(std::int64_t{1} << 20), std::int64_t{1} << 20, &p) ||
               !number_of(s.substr(slash + 1), 1, std::int64_t{1} << 20, &q)) {
        return false;
    }
    // Reduced, and below 1 in magnitude.
    std::int64_t a = p < 0 ? -p : p;
    std::int64_t b = q;
    // Euclid's algorithm leaves the greatest common divisor in a. For p = 0 that is q itself, so
    // zero is stored as 0/1.
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    if (a > 1) {
        p /= a;
        q /= a;
    }
    // Tested after the reduction, so the value is judged and not its spelling. Both 1 and -1 are
    // refused.
    if (q > (std::int64_t{1} << 20) || p >= q || -p >= q)
        return false;
    f->p = p;
    f->q = q;
    return true;
}

// Settles the radices and every per-stage value for an n-point transform, or returns false with
// the reason in *why. The stages are filled in as they are checked, so after a failure *plan may
// be partly written and must not be run.
bool dp_plan_of(const dp_options& o, std::int64_t n, dp_plan* plan, std::string* why)
{
    if (o.width < 2 || o.width > 32 || (o.radix != 2 && o.radix != 4) || o.adder_width < 0 ||
        o.adder_width > 64) {
        *why = "the registers take 2 to 32 bits, the radix 2 or 4, the adders 1 to 64 bits";
        return false;
    }
    if (n < 2 || !is_pow2(n) || n > (std::int64_t{1} << 24)) {
        *why = "the fixed model takes a power of two from 2 to 16777216";
        return false;
    }
    const int log = log2_of(n);
    std::vector<int> radices;
    if (o.radix == 2) {
        radices.assign(static_cast<std::size_t>(log), 2);
    } else {
        // Each radix-4 stage takes two bits of the length and an odd bit left over takes one
        // radix-2 stage: n = 32 gives 4,4 and a 2 placed first or last.
        radices.assign(static_cast<std::size_t>(log / 2), 4);
        if (log % 2 != 0)
            radices.insert(o.radix2_stage == dp_radix2_first ? radices.begin() : radices.end(), 2);
    }
    const std::size_t count = radices.size();
    std::vector<bool> r2(count);
    // Left false throughout a pure radix-2 transform, where a bracketed value therefore has no
    // effect.
    for (std::size_t s = 0; s < count; ++s)
        r2[s] = o.radix == 4 && radices[s] == 2;
    const bool dif = o.decimation == dp_in_frequency;

    std::vector<term> widths;
    std::vector<term> tw_widths;
    std::vector<term> trivial;
    std::vector<term> in_shift;
    std::vector<term> in_scale;
    std::vector<term> level;
    std::vector<term> out;
    std::vector<term> round;
    std::vector<term> products;
    std::vector<term> p_shift;
    std::vector<term> p_round;
    const std::string w_text = o.stage_widths.empty() ? std::to_string(o.width) : o.stage_widths;
    if (!resolve(w_text, widths_elem, r2, "stage-widths", &widths, why) ||
        !resolve(o.twiddle_width, widths_elem, r2, "twiddle-width", &tw_widths, why) ||
        !resolve(o.trivial_twiddles,
                 {elem::name, 0, 0, trivial_names},
                 r2,
                 "trivial-twiddles",
                 &trivial,
                 why) ||
        !resolve(o.input_shift, shift_elem, r2, "input-shift", &in_shift, why) ||
        !resolve(
            o.input_scale, {elem::name, 0, 0, scale_names}, r2, "input-scale", &in_scale, why) ||
        !resolve(o.level_shift, pair_elem, r2, "level-shift", &level, why) ||
        !resolve(o.output_shift, pair_elem, r2, "output-shift", &out, why) ||
        !resolve(o.round, {elem::name, 0, 0, rounding_names}, r2, "round", &round, why) ||
        !resolve(o.products, {elem::name, 0, 0, dp_products_names}, r2, "products", &products, why))
        return false;
    // These two may be empty, which leaves their vectors empty and makes the loop below derive the
    // values from the stage's other settings.
    if (!o.product_shift.empty() &&
        !resolve(o.product_shift, product_elem, r2, "product-shift", &p_shift, why))
        return false;
    if (!o.round_products.empty() && !resolve(o.round_products,
                                              {elem::name, 0, 0, rounding_names},
                                              r2,
                                              "round-products",
                                              &p_round,
                                              why))
        return false;

    plan->n = n;
    plan->stages.assign(count, {});
    // The span is the size of a stage's groups. For n = 16 with radix 4 it runs 16, 4 in
    // frequency, where groups split, and 4, 16 in time, where they merge.
    std::int64_t span = dif ? n : 1;
    for (std::size_t s = 0; s < count; ++s) {
        dp_stage& st = plan->stages[s];
        st.radix = radices[s];
        st.radix2_of_4 = r2[s];
        if (dif) {
            st.span = span;
            span /= st.radix;
        } else {
            span *= st.radix;
            st.span = span;
        }
        st.width = static_cast<int>(widths[s].a);
        // A stage reads what the one before it stored, so its input width is that stage's width,
        // and the first stage reads the input registers.
        st.width_in = s == 0 ? o.width : plan->stages[s - 1].width;
        st.twiddle_width = static_cast<int>(tw_widths[s].a);
        st.exact = trivial[s].a == 1;
        // Groups of up to 4 points need only the twiddles 1, -1, i and -i, so in exact mode such a
        // stage needs no multiplier.
        st.multiplier = !(st.exact && st.span <= 4);
        st.input_shift = static_cast<int>(in_shift[s].a);
        st.input_multiply = in_scale[s].a == 1;
        st.level0 = static_cast<int>(level[s].a);
        st.levelk = static_cast<int>(level[s].b);
        st.output0 = static_cast<int>(out[s].a);
        st.outputk = static_cast<int>(out[s].b);
        st.round = static_cast<rounding>(round[s].a);
        st.products = static_cast<dp_products>(products[s].a);
        st.round_products = p_round.empty() ? st.round : static_cast<rounding>(p_round[s].a);
        // By default the shift removes the twiddles' fraction bits: 15 for 16-bit twiddles, or 14
        // at half scale.
        st.product_shift = p_shift.empty()
                               ? st.twiddle_width - (o.twiddle_scale == dp_scale_half ? 2 : 1)
                               : static_cast<int>(p_shift[s].a);
        const std::string at = "stage " + std::to_string(s + 1) + ": ";
        // Must come before kernel_of, which shifts right by this count and would have undefined
        // behaviour with a negative one.
        if (st.input_multiply && st.input_shift < 0) {
            *why = at + "--input-scale=multiply divides by 2^K: K cannot be negative";
            return false;
        }
        if (st.products == dp_fused && !dif && st.radix == 4 &&
            (st.level0 != 0 || st.levelk != 0)) {
            *why = at + "--products=fused keeps a radix-4 butterfly's sums at the products' "
                        "scale: its --level-shift must be 0";
            return false;
        }
        // The values must fit 127 bits whatever the twiddles are.
        const std::int64_t big = std::int64_t{1}
                                 << std::max(st.twiddle_width - 1, st.exact ? st.product_shift : 0);
        // kernel_of reads the stage back from the plan, so all of its fields have to be filled in
        // by now.
        if (kernel_lanes(kernel_of(o, *plan, s, big, 2 * big)).bits == 0) {
            *why = at + "its values need more than 127 bits";
            return false;
        }
    }
    // --final-shift: the bracket's value where there is a radix-2 stage of
    // a radix-4 transform, else the term's (or 0).
    parsed f;
    if (!parse_list(o.final_shift, shift_elem, &f) || f.star >= 0 || f.terms.size() > 1) {
        *why = "--final-shift=" + o.final_shift + ": not K, [K] or [K],K";
        return false;
    }
    // With "[1],2" and radix 4, n = 32 has a radix-2 stage and takes 1, while n = 16 has none and
    // takes 2. "[1]" alone gives 0 for n = 16.
    const bool has_r2 = std::find(r2.begin(), r2.end(), true) != r2.end();
    plan->final_shift = static_cast<int>(has_r2 && f.bracketed ? f.bracket.a
                                         : f.terms.empty()     ? 0
                                                               : f.terms[0].a);
    return true;
}

namespace {

// --- The run -------------------------------------------------------------------

// The threads of a transform of that many blocks: one a block, at most the
// processors there are and 8.
std::size_t worker_count(std::size_t blocks)
{
    const auto cpus = static_cast<std::size_t>(proc_processors());
    const std::size_t t = cpus > 8 ? 8 : cpus;
    return blocks < t ? blocks : t;
}

// fn(0) ... fn(count - 1), fn(0) on this thread and the others each on a
// thread of its own; where the system refuses a thread, on this one.
template <typename F> void in_threads(std::size_t count, F fn)
{
    std::vector<std::thread> running;
    std::vector<std::size_t> left;
    for (std::size_t t = 1; t < count; ++t) {
        try {
            running.emplace_back(fn, t);
        } catch (const std::system_error&) {
            // The share is remembered instead of being run at once, so the threads that did start
            // and fn(0) are not held up by it.
            left.push_back(t);
        }
    }
    fn(0);
    for (const std::size_t t : left)
        fn(t);
    // The callers' lambdas hold references to locals, and the counts are read right after this
    // returns, so the threads have to be finished here.
    for (std::thread& th : running)
        th.join();
}

// Where the datapath holds bin k (in frequency, at the end) or input k (in
// time, at the start), for the radices in execution order and the slots:
// the digits of k, the first stage's lowest in frequency (the last
// stage's in time), each put in its slot at its stage's place.  The
// places of the digits add: pos(k) is the sum of a table's entry for each
// of three groups of digits of k, the lowest (which go to the highest
// places), the middle ones and the highest (which go to the lowest).
class positions {
public:
    positions(std::size_t n, const std::vector<int>& radices, bool dif, bool bitrev_slots)
    {
        // Peels the digits of k from the lowest up, giving each the highest place still free. For
        // n = 8 with radices 4,2 in frequency the places are 2 and 1, so k = 5, with digits 1 and
        // 1, goes to 2 + 1 = 3.
        std::size_t mult = n;
        const std::size_t count = radices.size();
        for (std::size_t i = 0; i < count; ++i) {
            const int r = radices[dif ? i : count - 1 - i];
            mult /= static_cast<std::size_t>(r);
            digits_.push_back({r == 4 ? 2 : 1, mult, r == 4 && bitrev_slots});
        }
        // At least 4 bits in the outer groups where there are enough.
        std::size_t a = 0;
        // Whole digits are taken, so a group can end up with 5 bits when a radix-2 digit is among
        // them. A small n may leave the middle or the highest group empty.
        while (a < digits_.size() && low_bits_ < 4)
            low_bits_ += digits_[a++].bits;
        std::size_t b = digits_.size();
        while (b > a && high_bits_ < 4)
            high_bits_ += digits_[--b].bits;
        for (std::size_t i = a; i < b; ++i)
            mid_bits_ += digits_[i].bits;
        // Three small tables replace one of n entries: for n = 2^24 with radix 4 they hold 16,
        // 65536 and 16 entries. An empty group gives a table with the single entry 0, so apply
        // needs no special case.
        low_ = table(0, a, low_bits_);
        mid_ = table(a, b, mid_bits_);
        high_ = table(b, digits_.size(), high_bits_);
    }

    // to[pos(k)] = from[k] (scatter) or to[k] = from[pos(k)], tile by tile:
    // along k's lowest digits the reads (writes) are in order, along its
    // highest digits the writes (reads).
    void apply(const std::int32_t* from, std::int32_t* to, bool scatter) const
    {
        const std::size_t nl = low_.size();
        const std::size_t nm = mid_.size();
        const std::size_t nh = high_.size();
        // The middle digits are the outer loop, so the two inner loops stay within one tile of low
        // by high entries. from and to must not overlap, which is why permute copies the words
        // first.
        for (std::size_t m = 0; m < nm; ++m)
            for (std::size_t h = 0; h < nh; ++h) {
                const std::size_t base = (h * nm + m) * nl;
                const std::size_t place = std::size_t{high_[h]} + mid_[m];
                for (std::size_t l = 0; l < nl; ++l) {
                    const std::size_t pos = place + low_[l];
                    if (scatter)
                        to[pos] = from[base + l];
                    else
                        to[base + l] = from[pos];
                }
            }
    }

private:
    struct digit {
        int bits;
        std::size_t place;
        bool swap;  // a radix-4 digit whose slots 1 and 2 are exchanged
    };
    std::vector<digit> digits_;
    int low_bits_ = 0, mid_bits_ = 0, high_bits_ = 0;
    std::vector<std::uint32_t> low_, mid_, high_;

    // Tabulates the sum of the places for each value of the digits from to to - 1. The positions
    // lie below n, at most 2^24 by dp_plan_of, so 32 bits hold them.
    std::vector<std::uint32_t> table(std::size_t from, std::size_t to, int bits) const
    {
        std::vector<std::uint32_t> t(std::size_t{1} << bits);
        for (std::size_t k = 0; k < t.size(); ++k) {
            std::size_t pos = 0;
            std::size_t rest = k;
            for (std::size_t i = from; i < to; ++i) {
                std::size_t d = rest & ((std::size_t{1} << digits_[i].bits) - 1);
                rest >>= digits_[i].bits;
                if (digits_[i].swap && (d == 1 || d == 2))
                    d = 3 - d;
                pos += d * digits_[i].place;
            }
            t[k] = static_cast<std::uint32_t>(pos);
        }
        return t;
    }
};

void permute(std::vector<std::int32_t>* v, const positions& pos, bool scatter)
{
    const std::vector<std::int32_t> old(*v);
    pos.apply(old.data(), v->data(), scatter);
}

void add_counts(dp_counts* to, const kernel_counts& c)
{
    to->outputs += c.outer;
    to->inner += c.inner;
    to->adders += c.adder;
}

}  // namespace

// Transforms re and im in place; both must hold plan.n words. A false return with result->refused
// at 0 means that the observer stopped the run; otherwise refused is the 1-based stage that
// overflowed, or one past the last for the final shift. After a false return the words are left as
// they were at that point, not in bin order.
bool dp_run(const dp_options& o, const dp_plan& plan, const dp_twiddles& t,
            std::vector<std::int32_t>* re, std::vector<std::int32_t>* im, dp_result* result,
            const dp_observer* observer)
{
    const auto n = static_cast<std::size_t>(plan.n);
    const std::size_t stages = plan.stages.size();
    const bool dif = o.decimation == dp_in_frequency;
    result->stages.assign(stages, {});
    result->final_shift = {};
    result->refused = 0;
    std::vector<int> radices;
    for (const dp_stage& s : plan.stages)
        radices.push_back(s.radix);
    const bool radix2 = o.radix == 2 || n == 2;
    const bool bitrev_slots = o.memory_order == dp_memory_bitrev;

    // A transform of up to 2^15 points is one block and so runs on one thread; 2^20 points make 32
    // blocks.
    const std::size_t block = n < (std::size_t{1} << 15) ? n : std::size_t{1} << 15;
    const std::size_t blocks = n / block;
    const std::size_t threads = worker_count(blocks);
    // A reordering of the words, the real and the imaginary parts each on a
    // thread of its own where there are two: bit reversal (in place) or the
    // positions of the digits.
    const auto reorder = [&](const positions* pos, bool scatter) {
        in_threads(threads > 1 ? 2 : 1, [&](std::size_t part) {
            for (std::vector<std::int32_t>* v : {re, im}) {
                // With two parts, part 0 takes re and part 1 takes im. With one part the test is
                // switched off and both vectors are done in turn.
                if ((v == im) != (part == 1) && threads > 1)
                    continue;
                if (pos == nullptr)
                    bitrev_permute(v->data(), n);
                else
                    permute(v, *pos, scatter);
            }
        });
    };
    // The input as the datapath holds it.
    if (!dif) {
        // Exchanging slots 1 and 2 of a radix-4 digit reverses its two bits, so digit reversal
        // with bitrev slots is plain bit reversal, and the tables are not needed.
        if (radix2 || bitrev_slots) {
            reorder(nullptr, false);
        } else {
            const positions pos(n, radices, false, false);
            reorder(&pos, true);
        }
    }
    // The observer's step 0 is the input after reordering. It sees the words in the datapath's
    // order here and after each stage, before the final shift and the return to natural order.
    if (observer != nullptr && !(*observer)(0, o.width, *re, *im))
        return false;

    std::vector<kernel_stage> ks(stages);
    std::vector<int> lanes(stages);
    for (std::size_t s = 0; s < stages; ++s) {
        // The lane width is worked out again from the actual twiddles' largest values, which may
        // allow narrower lanes than the bound used in the plan.
        ks[s] = kernel_of(o, plan, s, t.stages[s].part, t.stages[s].sum);
        ks[s].tw = t.stages[s].entries();
        ks[s].tw_bytes = t.stages[s].bytes;
        const kernel_lanes_of l = kernel_lanes(ks[s]);
        lanes[s] = l.bits;
        ks[s].narrow = l.narrow;
    }
    // Stage s over the whole span, or the butterflies j0 to j1 of each group.
    const auto run =
        [&](std::size_t s, std::size_t first, std::size_t count, std::size_t j0, std::size_t j1) {
            return kernel_run(ks[s], lanes[s], re->data(), im->data(), first, count, j0, j1);
        };
    // The stages whose groups fit a block of 2^15 points, which stays in the
    // cache, run block by block (in time the first ones, in frequency the
    // last): each block taken through all of them before the next.  A
    // stage's values depend only on the earlier stages of the same block,
    // so the words and each stage's counts are those of stage after stage.
    // The blocks, and each other stage's butterflies, are shared out among
    // threads: they touch points of their own, and the counts are summed in
    // integers, so every thread count gives the same words and counts.  An
    // observer sees every stage whole.
    std::vector<bool> in_blocks(stages);
    for (std::size_t s = 0; s < stages; ++s)
        in_blocks[s] = static_cast<std::size_t>(plan.stages[s].span) <= block;
    // Each thread adds to a row of its own, so no locking is needed; settle sums the rows once the
    // threads have been joined.
    std::vector<std::vector<kernel_counts>> counts(threads, std::vector<kernel_counts>(stages));
    const auto whole = [&](std::size_t s) {
        const std::size_t h = ks[s].h;
        in_threads(threads, [&](std::size_t th) {
            kernel_counts c;
            if (in_blocks[s]) {
                // Blocks are dealt out in turn: with 4 threads, thread 1 takes blocks 1, 5, 9 and
                // so on.
                for (std::size_t b = th; b < blocks; b += threads) {
                    const kernel_counts d = run(s, b * block, block, 0, h);
                    c.outer += d.outer;
                    c.inner += d.inner;
                    c.adder += d.adder;
                    progress_add(block);
                }
            } else {
                // Consecutive threads share a boundary, so the ranges cover 0 to h without gap or
                // overlap even when h does not divide evenly: h = 16384 on 3 threads splits at
                // 5461 and 10922.
                const std::size_t j0 = h * th / threads;
                const std::size_t j1 = h * (th + 1) / threads;
                c = run(s, 0, n, j0, j1);
                // n / h is the number of points that share one butterfly index, so the threads'
                // amounts add up to n for the stage, the same total the block path reports.
                progress_add(n / h * (j1 - j0));
            }
            counts[th][s].outer += c.outer;
            counts[th][s].inner += c.inner;
            counts[th][s].adder += c.adder;
        });
    };
    const auto blockwise = [&](std::size_t from, std::size_t to) {
        in_threads(threads, [&](std::size_t th) {
            for (std::size_t b = th; b < blocks; b += threads)
                for (std::size_t s = from; s < to; ++s) {
                    const kernel_counts d = run(s, b * block, block, 0, ks[s].h);
                    counts[th][s].outer += d.outer;
                    counts[th][s].inner += d.inner;
                    counts[th][s].adder += d.adder;
                    progress_add(block);
                }
        });
    };
    // The stages that run in blocks: in time a prefix, in frequency a suffix.
    std::size_t early = 0;
    // Spans grow from stage to stage in time and shrink in frequency, so the stages that fit a
    // block are contiguous and a single index marks where they end or begin.
    while (!dif && early < stages && in_blocks[early])
        ++early;
    std::size_t late = stages;
    while (dif && late > 0 && in_blocks[late - 1])
        --late;
    // Stage s's counts, its refusal under --overflow=error, its observer.
    const auto settle = [&](std::size_t s) {
        // Must run once per stage and in stage order: it adds to the result, and the order makes
        // refused name the first stage that overflowed even when later stages have already run in
        // blocks.
        for (std::size_t th = 0; th < threads; ++th)
            add_counts(&result->stages[s], counts[th][s]);
        if (o.overflow == overflow_error && result->stages[s].outputs > 0) {
            result->refused = static_cast<int>(s) + 1;
            return false;
        }
        return observer == nullptr ||
               (*observer)(static_cast<int>(s) + 1, plan.stages[s].width, *re, *im);
    };
    if (observer != nullptr) {
        // The blockwise path would carry some blocks through later stages before others finish the
        // current one, so an observer gets the slower stage-by-stage order.
        for (std::size_t s = 0; s < stages; ++s) {
            whole(s);
            if (!settle(s))
                return false;
        }
    } else if (!dif) {
        blockwise(0, early);
        for (std::size_t s = 0; s < stages; ++s) {
            if (s >= early)
                whole(s);
            // The block stages are settled here as well, before the first larger stage runs, so an
            // overflow in one of them ends the run without the remaining work.
            if (!settle(s))
                return false;
        }
    } else {
        for (std::size_t s = 0; s < late; ++s) {
            whole(s);
            if (!settle(s))
                return false;
        }
        blockwise(late, stages);
        for (std::size_t s = late; s < stages; ++s)
            if (!settle(s))
                return false;
    }

    // The final shift, then the rule at the last stage's width.
    const dp_stage& last = plan.stages[stages - 1];
    if (plan.final_shift != 0) {
        const i128 lo = -(static_cast<i128>(1) << (last.width - 1));
        const i128 hi = (static_cast<i128>(1) << (last.width - 1)) - 1;
        const kernel_shift f = shift_of(plan.final_shift, last.round);
        for (std::vector<std::int32_t>* v : {re, im})
            for (std::int32_t& w : *v) {
                // The arithmetic is done in 128 bits, so a 32-bit word shifted left by up to 31
                // cannot overflow before it is compared with the register's range.
                i128 x = static_cast<i128>(w) << f.left;
                x = (x + f.add + ((x >> f.right) & f.odd)) >> f.right;
                if (x < lo || x > hi) {
                    ++result->final_shift.outputs;
                    if (o.overflow == overflow_wrap) {
                        // Measures the value from lo, keeps it modulo 2^width and moves it back.
                        // At 16 bits, 40000 becomes (72768 & 65535) - 32768 = -25536, which is
                        // 40000 - 65536.
                        const u128 mask = (static_cast<u128>(1) << last.width) - 1;
                        x = static_cast<i128>(
                            ((static_cast<u128>(x) - static_cast<u128>(lo)) & mask) +
                            static_cast<u128>(lo));
                    } else {
                        // Reached under overflow_error too: the words are clamped while the loop
                        // goes on counting, and the refusal follows when all of them are done.
                        x = x < lo ? lo : hi;
                    }
                }
                w = static_cast<std::int32_t>(x);
            }
        if (o.overflow == overflow_error && result->final_shift.outputs > 0) {
            result->refused = static_cast<int>(stages) + 1;
            return false;
        }
    }

    // The bins in natural order: in frequency from where they are.
    if (dif) {
        // The input in time was scattered to its positions before the stages; here the bins are
        // gathered from theirs, so bin k ends up at index k.
        if (radix2 || bitrev_slots) {
            reorder(nullptr, false);
        } else {
            const positions pos(n, radices, true, false);
            reorder(&pos, false);
        }
    }
    // Then in the order asked for: bin k at p(k).
    if (o.output_order == dp_bitrev) {
        reorder(nullptr, false);
    } else if (o.output_order == dp_digitrev) {
        // The positions are those of the frequency form whatever the decimation, so the same
        // radices give the same output order for both.
        const positions pos(n, radices, true, false);
        reorder(&pos, true);
    }
    return true;
}

namespace {

// --name=value, in single quotes where a shell would expand it.
void put(std::string* s, const char* name, const std::string& value)
{
    // Brackets, stars and question marks are shell patterns, so a value such as "[1],2*" has to be
    // quoted to reach the program unchanged.
    const bool quote = value.find_first_of("[]*?") != std::string::npos;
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

// Returns the i-th name of a '|'-separated list. i must be the index of a name in it, since the
// bars are stepped over without a check for the end.
const char* name_at(const char* names, int i)
{
    // The returned pointer is valid until the next call on the same thread. dp_command copies the
    // name into a string at once, so its successive calls do not disturb one another.
    static thread_local std::string one;
    const char* n = names;
    for (int k = 0; k < i; ++k)
        n = std::strchr(n, '|') + 1;
    const char* end = std::strchr(n, '|');
    one.assign(n, end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n));
    return one.c_str();
}

}  // namespace

// Writes the options as command-line text, leaving out those equal to a default-constructed
// dp_options. The width and the twiddle width are written regardless, so the text states them even
// when they are the defaults.
std::string dp_command(const dp_options& o)
{
    const dp_options d;
    std::string s;
    // Enumerators serve as indexes into the name lists, so each list must keep the order of its
    // enum.
    const auto choice = [&](const char* name, const char* names, int v, int dv) {
        if (v != dv)
            put(&s, name, name_at(names, v));
    };
    // Texts are compared as written, so a list that means the same as the default but is spelled
    // differently still appears.
    const auto text = [&](const char* name, const std::string& v, const std::string& dv) {
        if (v != dv)
            put(&s, name, v);
    };
    put(&s, "width", std::to_string(o.width));
    text("stage-widths", o.stage_widths, d.stage_widths);
    if (o.radix != d.radix)
        put(&s, "radix", std::to_string(o.radix));
    choice("radix2-stage", dp_place_names, o.radix2_stage, d.radix2_stage);
    choice("decimation", dp_decimation_names, o.decimation, d.decimation);
    choice("memory-order", dp_memory_names, o.memory_order, d.memory_order);
    if (o.adder_width != d.adder_width)
        put(&s, "adder-width", std::to_string(o.adder_width));
    choice("twiddles", dp_source_names, o.twiddles, d.twiddles);
    put(&s, "twiddle-width", o.twiddle_width);
    choice("twiddle-scale", dp_scale_names, o.twiddle_scale, d.twiddle_scale);
    choice("twiddle-round", dp_tw_round_names, o.twiddle_round, d.twiddle_round);
    // The numerator alone decides, because a bias of zero is no bias whatever its denominator.
    if (o.twiddle_bias.p != 0) {
        std::string bias = std::to_string(o.twiddle_bias.p);
        bias.push_back('/');
        bias.append(std::to_string(o.twiddle_bias.q));
        put(&s, "twiddle-bias", bias);
    }
    choice("twiddle-sine", dp_sine_names, o.twiddle_sine, d.twiddle_sine);
    choice("twiddle-tables", dp_tables_names, o.twiddle_tables, d.twiddle_tables);
    choice("twiddle-layout", dp_layout_names, o.twiddle_layout, d.twiddle_layout);
    if (o.twiddle_format != d.twiddle_format)
        put(&s, "twiddle-format", fmt_name(o.twiddle_format));
    if (o.word != d.word)
        put(&s, "word", std::to_string(o.word));
    text("trivial-twiddles", o.trivial_twiddles, d.trivial_twiddles);
    text("input-shift", o.input_shift, d.input_shift);
    text("input-scale", o.input_scale, d.input_scale);
    text("level-shift", o.level_shift, d.level_shift);
    text("output-shift", o.output_shift, d.output_shift);
    text("final-shift", o.final_shift, d.final_shift);
    text("round", o.round, d.round);
    text("products", o.products, d.products);
    text("product-shift", o.product_shift, d.product_shift);
    text("round-products", o.round_products, d.round_products);
    choice("overflow", overflow_names, o.overflow, d.overflow);
    choice("overflow-inner", dp_inner_names, o.overflow_inner, d.overflow_inner);
    choice("output-order", dp_order_names, o.output_order, d.output_order);
    if (o.inverse)
        s += " --inverse";
    return s;
}
