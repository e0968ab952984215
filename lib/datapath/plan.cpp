// The plan of a transform (datapath.h): the options' LISTs resolved stage
// by stage, and each stage's kernel (kernels.h) made from them.
#include <algorithm>

#include "arith/bits.h"
#include "datapath/datapath.h"
#include "datapath/list.h"

namespace {

kernel_rule rule_of(bool active, bool wrap, int width)
{
    kernel_rule r;
    r.active = active;
    r.wrap = wrap;
    r.width = width;
    return r;
}

// The kernel of a stage of the plan; its twiddles' largest values given.
// The shifts of a stage before its sums and its multiplier.
struct placed {
    shift_terms twiddled, other;
    bool other_scaled = false;
    std::int64_t other_scale = 1;
};

// Reads the plan's dif, inverse, own_table, bitrev_slots, convention, overflow, inner and
// adder_width, so dp_plan_of fills those before its stage loop. The stage itself must have its
// shifts, products and multiplier settled too; a field changed in s afterwards does not reach the
// kernel.
kernel_stage kernel_of(const dp_plan& p, const dp_stage& s, const rounding& in_round,
                       const rounding& level_round, const rounding& out_round, const placed& at,
                       std::int64_t part, std::int64_t sum)
{
    kernel_stage k;
    k.radix = s.radix;
    k.dif = p.dif;
    k.inverse = p.inverse;
    k.span = static_cast<std::size_t>(s.span);
    // The distance between a butterfly's legs: a radix-4 stage of span 32 has h = 8.
    k.h = k.span / static_cast<std::size_t>(s.radix);
    k.width_in = s.width_in;
    // Two-bit reversal exchanges slots 1 and 2 (01 and 10) of a radix-4 butterfly; the two slots
    // of radix 2 stay put, so no other radix sets this.
    k.swap = s.radix == 4 && p.bitrev_slots;
    // A multiplication scales at K = 0 too: by 2^(w-1) - 1, then w - 1 bits.
    k.in_active = s.input_shift != 0 || s.input_multiply;
    k.in_multiply = s.input_multiply;
    if (s.input_multiply) {
        const std::int64_t one = (std::int64_t{1} << (s.width_in - 1)) - 1;
        // With width_in = 16, radix 4, input_by_radix and K = 1: one = 32767, 32767 / 4 = 8191,
        // 8191 >> 1 = 4095, and the product then drops 15 bits. K must not be negative here, as
        // the right shift would be undefined; dp_plan_of refuses that first.
        k.in_mul = (s.input_by_radix ? one / s.radix : one) >> s.input_shift;
        k.in = shift_terms_of(s.width_in - 1, in_round);
    } else {
        k.in = shift_terms_of(s.input_shift, in_round);
    }
    // The level shifts belong to radix 4 alone. A list may give them to every stage of a mixed
    // plan, so the other radices get 0 here.
    k.level0 = shift_terms_of(s.radix == 4 ? s.level0 : 0, level_round);
    k.levelk = shift_terms_of(s.radix == 4 ? s.levelk : 0, level_round);
    // The sign follows the table's sine and the direction together: minus sine forward gives 1,
    // minus sine inverse gives -1. An inverse with its own table leaves the sign alone, since the
    // direction is already in the table and would otherwise be applied twice.
    const int g = (p.convention.sine == dp_sine_minus) != (p.inverse && !p.own_table) ? 1 : -1;
    k.each = s.products == dp_each || s.products == dp_each_term;
    if (s.products == dp_each) {
        k.sa = -g;
        k.sc = g;
    } else if (s.products == dp_each_term) {
        k.sb = -1;
    }
    k.multiplier = s.multiplier;
    // A stage without a multiplier has no products to keep at full scale, so it is never treated
    // as fused even where the option says so.
    const bool fused = s.products == dp_fused && s.multiplier;
    // The product shift P is spent once: on each product when not fused, or moved to the outputs
    // when fused. With P = 15 and outputk = 1, the unfused stage shifts products by 15 and outputs
    // by 1; the fused one shifts products by 0 and outputs by 16.
    const int p_shift = s.multiplier && !fused ? s.product_shift : 0;
    const int extra = fused ? s.product_shift : 0;
    // For the marked case below, take P = 15 and a constant of 32768: an exact 1 would turn x into
    // x + 1. With the usual half, 16384, x comes back unchanged and no mark is needed.
    k.product = shift_terms_of(p_shift, s.round_products);
    // (x 2^P + C) >> P is x + floor(C / 2^P): an exact trivial product
    // bypasses such a rounding (P is 62 at most where exact).
    k.marked = s.exact && s.multiplier && p_shift > 0 && s.round_products.kind == round_add &&
               s.round_products.add >= std::int64_t{1} << p_shift;
    // The negative count is a left shift: in a fused sum in time, the operand without a twiddle is
    // raised by P bits to meet products that still carry them. In frequency the sums come before
    // the multiplier, so nothing is raised.
    k.scaled = shift_terms_of(k.dif ? 0 : -extra, s.round);
    // In frequency output 0 is a sum, never a product: no extra bits.
    k.out0 = shift_terms_of(s.output0 + (k.dif ? 0 : extra), out_round);
    k.outk = shift_terms_of(s.outputk + extra, out_round);
    k.outer = rule_of(true, overflow_rules[p.overflow].wraps, s.width);
    k.inner = rule_of(p.inner != dp_inner_none, p.inner == dp_inner_wrap, s.width);
    // An adder width of 0 means no adder limit: the rule is inactive and its 32 is only a filler.
    // An active one always wraps.
    k.adder = rule_of(p.adder_width > 0, true, p.adder_width > 0 ? p.adder_width : 32);
    k.twiddled = at.twiddled;
    k.other = at.other;
    // The factor counts only in a fused sum in time; elsewhere it falls back to 1, including
    // stages whose trivial twiddles removed the multiplier.
    k.other_scaled = at.other_scaled && fused && !k.dif;
    k.other_scale = k.other_scaled ? at.other_scale : 1;
    k.tw_part = part;
    k.tw_sum = sum;
    return k;
}

// A term's own rounding, or the default.
rounding own(const dp_term& t, const rounding& d) { return t.rounded ? t.round : d; }

// The radices of --radices for n points; false, with why, where they do
// not make n.
bool radices_of(const std::string& text, std::int64_t n, std::vector<int>* radices,
                std::string* why)
{
    radices->clear();
    // The word is tested before parsing, because the list parser would refuse it.
    if (text == "kissfft") {
        *radices = dp_kiss_radices(n);
        return true;
    }
    dp_parsed p;
    if (!dp_parse_list(text, dp_elem_of(dp_list_radices, true), &p) || p.bracketed) {
        *why = "--radices=" + text + ": not a LIST of radices from 2, or kissfft";
        return false;
    }
    std::int64_t fixed = 1;
    // Multiplies the terms that occur exactly once and leaves out the starred one, whose count
    // depends on n. Stopping as soon as the product passes n keeps a long list from overflowing
    // it.
    for (std::size_t i = 0; i < p.terms.size(); ++i)
        if (static_cast<int>(i) != p.star) {
            fixed *= p.terms[i].a;
            if (fixed > n)
                break;
        }
    // What the starred radix has to supply, or 0 where the fixed part does not divide n. For n =
    // 48 with a fixed 3 and a starred 4, rest is 16, two divisions bring it to 1 and repeat is 2.
    std::int64_t rest = fixed <= n && n % fixed == 0 ? n / fixed : 0;
    std::size_t repeat = 0;
    if (p.star >= 0 && rest > 0)
        for (const std::int64_t r = p.terms[static_cast<std::size_t>(p.star)].a;
             rest > 1 && rest % r == 0;
             rest /= r)
            ++repeat;
    // Catches both failures at once: 0 from a fixed part that does not divide n, and a remainder
    // above 1 that the star could not use up. A star repeated zero times is accepted when the
    // fixed part alone makes n.
    if (rest != 1) {
        *why = "--radices=" + text + ": the radices do not make " + std::to_string(n) + " points";
        return false;
    }
    // Expands in the order of the list, with the starred radix repeated in its own place, so the
    // text's order is the order of the stages.
    for (std::size_t i = 0; i < p.terms.size(); ++i) {
        const std::size_t times = static_cast<int>(i) == p.star ? repeat : 1;
        for (std::size_t t = 0; t < times; ++t)
            radices->push_back(static_cast<int>(p.terms[i].a));
    }
    return true;
}

}  // namespace

// For n = 12 the root is 3: 4 divides and leaves 3, then 2 fails and 3 divides, giving 4, 3 and
// the result {3, 4}. An n of 1 or less gives an empty list.
std::vector<int> dp_kiss_radices(std::int64_t n)
{
    // The factors from the outermost: 4s, then 2, then odd candidates; a
    // candidate past floor(sqrt(n)) of the whole n takes the rest.
    std::vector<int> f;
    // Taken before the loop below divides n down, as the bound is that of the whole n. Counting up
    // in integers avoids a rounded square root.
    std::int64_t root = 1;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    std::int64_t p = 4;
    while (n > 1) {
        while (n % p != 0) {
            // Once past the root, the candidate becomes what is left of n, which divides itself,
            // so the inner loop ends. For n = 14 the root is 3: after 2, the 7 left fails at 3,
            // and 5 is replaced by 7.
            p = p == 4 ? 2 : p == 2 ? 3 : p + 2;
            if (p > root)
                p = n;
        }
        n /= p;
        f.push_back(static_cast<int>(p));
    }
    // Factors were found from the outermost, while the plan's stages in time start at the smallest
    // span, hence the reversal.
    return {f.rbegin(), f.rend()};
}

// Checks the options, picks the radices, resolves each list to one term per stage, then builds the
// stages in order. On false *why holds the first refusal, and *plan may already be partly filled,
// so it must not be used.
bool dp_plan_of(const dp_options& o, std::int64_t n, dp_plan* plan, std::string* why)
{
    if (o.width < 2 || o.width > 32 || (o.radix != 2 && o.radix != 4) || o.adder_width < 0 ||
        o.adder_width > 64) {
        *why = "the registers take 2 to 32 bits, the radix 2 or 4, the adders 1 to 64 bits";
        return false;
    }
    const bool any_size = !o.radices.empty();
    // Explicit radices lift the power-of-two rule. The lower bound of 2 guarantees at least one
    // stage, which the use of stages.back() further down relies on.
    if (n < 2 || (!any_size && !is_pow2(n)) || n > dp_most_points) {
        *why = any_size ? "the fixed model takes 2 to " + std::to_string(dp_most_points) + " points"
                        : "the fixed model takes a power of two from 2 to " +
                              std::to_string(dp_most_points);
        return false;
    }
    std::vector<int> radices;
    if (any_size) {
        if (!radices_of(o.radices, n, &radices, why))
            return false;
    } else {
        const int log = log2_of(n);
        if (o.radix == 2) {
            radices.assign(static_cast<std::size_t>(log), 2);
        } else {
            // For 32 points log is 5: two 4s and one 2, as {2, 4, 4} with dp_radix2_first and {4,
            // 4, 2} otherwise. For 2 points only the 2 remains.
            radices.assign(static_cast<std::size_t>(log / 2), 4);
            if (log % 2 != 0)
                radices.insert(o.radix2_stage == dp_radix2_first ? radices.begin() : radices.end(),
                               2);
        }
    }
    const std::size_t count = radices.size();
    const bool all2 = std::all_of(radices.begin(), radices.end(), [](int r) { return r == 2; });
    // The bracketed terms: of the radix-2 stages among others (or of a
    // radix-4 transform of 2 points).
    const bool among = !all2 || (!any_size && o.radix == 4);
    std::vector<bool> r2(count);
    // In a plain radix-2 transform no stage is marked, so bracketed terms apply nowhere; in {4, 4,
    // 2} only the last is.
    for (std::size_t s = 0; s < count; ++s)
        r2[s] = among && radices[s] == 2;
    const bool dif = o.decimation == dp_in_frequency;

    std::vector<dp_term> widths;
    std::vector<dp_term> tw_widths;
    std::vector<dp_term> trivial;
    std::vector<dp_term> in_shift;
    std::vector<dp_term> in_scale;
    std::vector<dp_term> level;
    std::vector<dp_term> out;
    std::vector<dp_term> round;
    std::vector<dp_term> products;
    std::vector<dp_term> p_shift;
    std::vector<dp_term> p_round;
    std::vector<dp_term> tw_shift;
    std::vector<dp_term> twiddled;
    std::vector<dp_term> other;
    std::vector<dp_term> other_scale;
    std::vector<dp_term> scaling;
    // Without stage widths the one register width stands as a list of a single term, so both cases
    // take the same path.
    const std::string w_text = o.stage_widths.empty() ? std::to_string(o.width) : o.stage_widths;
    if (!dp_resolve(w_text, dp_list_widths, r2, "stage-widths", &widths, why) ||
        !dp_resolve(o.twiddle_width, dp_list_widths, r2, "twiddle-width", &tw_widths, why) ||
        !dp_resolve(o.trivial_twiddles, dp_list_trivial, r2, "trivial-twiddles", &trivial, why) ||
        !dp_resolve(o.input_shift, dp_list_shifts, r2, "input-shift", &in_shift, why) ||
        !dp_resolve(o.input_scale, dp_list_scales, r2, "input-scale", &in_scale, why) ||
        !dp_resolve(o.level_shift, dp_list_pairs, r2, "level-shift", &level, why) ||
        !dp_resolve(o.output_shift, dp_list_pairs, r2, "output-shift", &out, why) ||
        !dp_resolve(o.round, dp_list_roundings, r2, "round", &round, why) ||
        !dp_resolve(o.products, dp_list_products, r2, "products", &products, why))
        return false;
    // An empty vector is kept as the sign that the option was not given; the stage loop then
    // derives the shift from the twiddle width and the rounding from the stage's own.
    if (!o.product_shift.empty() &&
        !dp_resolve(o.product_shift, dp_list_product_shifts, r2, "product-shift", &p_shift, why))
        return false;
    if (!o.round_products.empty() &&
        !dp_resolve(o.round_products, dp_list_roundings, r2, "round-products", &p_round, why))
        return false;
    if (!dp_resolve(o.twiddle_shift, dp_list_shifts, r2, "twiddle-shift", &tw_shift, why) ||
        !dp_resolve(o.twiddled_shift, dp_list_shifts, r2, "twiddled-shift", &twiddled, why) ||
        !dp_resolve(o.other_shift, dp_list_shifts, r2, "other-shift", &other, why))
        return false;
    if (!dp_resolve(o.scaling, dp_list_scalings, r2, "scaling", &scaling, why))
        return false;
    if (!o.other_scale.empty() &&
        !dp_resolve(o.other_scale, dp_list_constants, r2, "other-scale", &other_scale, why))
        return false;
    if (!o.prescale.empty() && !dp_parse_prescale(o.prescale.c_str(), &plan->prescale)) {
        *why = "--prescale=" + o.prescale + ": not C,S[,RULE]";
        return false;
    }
    if (o.prescale.empty())
        plan->prescale = {};

    plan->n = n;
    plan->width = o.width;
    plan->dif = dif;
    // Conjugating or swapping is done around a forward transform, so the stages must not be
    // inverted as well: inverse stays false and around records the method. A forward transform
    // leaves all three fields neutral.
    const bool around = o.inverse_by == dp_by_conjugate || o.inverse_by == dp_by_swap;
    plan->inverse = o.inverse && !around;
    plan->own_table = o.inverse && o.inverse_by == dp_by_table;
    plan->around = o.inverse && around ? o.inverse_by : dp_by_twiddles;
    plan->twiddle_length = o.twiddle_length != 0 ? o.twiddle_length : n;
    // A stride of L / n must be whole for each twiddle to fall on a table entry: 64 points read a
    // table of 256 at stride 4.
    if (plan->twiddle_length % n != 0 || plan->twiddle_length > dp_most_points) {
        *why = "--twiddle-length=" + std::to_string(o.twiddle_length) +
               ": a table of L points "
               "read at a stride needs L a multiple of " +
               std::to_string(n) + " up to " + std::to_string(dp_most_points);
        return false;
    }
    plan->bitrev_slots = o.memory_order == dp_memory_bitrev;
    plan->radix2 = all2;
    plan->output_order = o.output_order;
    plan->overflow = o.overflow;
    plan->adder_width = o.adder_width;
    plan->inner = o.overflow_inner;
    plan->convention = {o.twiddles,
                        o.twiddle_scale,
                        round_with(o.twiddle_round),
                        o.twiddle_bias,
                        o.twiddle_sine,
                        o.twiddle_math,
                        o.twiddle_tables,
                        o.twiddle_layout,
                        o.twiddle_format,
                        o.word};
    plan->stages.assign(count, {});
    // For radices {2, 4, 4} the spans are 2, 8, 32 in time and 32, 16, 4 in frequency: time
    // multiplies before storing, frequency stores before dividing.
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
        // A stage reads what the one before wrote, so its input width is that stage's; the first
        // reads registers of the plan's width, whatever its own stage width is.
        st.width_in = s == 0 ? o.width : plan->stages[s - 1].width;
        st.twiddle_width = static_cast<int>(tw_widths[s].a);
        st.exact = trivial[s].a == 1;
        // Up to span 4 the twiddles are only 1, -1, i and -i, which need no multiplication when
        // held exactly.
        st.multiplier = !(st.exact && st.span <= 4);
        st.input_shift = static_cast<int>(in_shift[s].a);
        st.input_multiply = in_scale[s].a >= 1;
        st.input_by_radix = in_scale[s].a == 2;
        st.level0 = static_cast<int>(level[s].a);
        st.levelk = static_cast<int>(level[s].b);
        st.output0 = static_cast<int>(out[s].a);
        st.outputk = static_cast<int>(out[s].b);
        st.round = round[s].round;
        st.products = static_cast<dp_products>(products[s].a);
        st.round_products = p_round.empty() ? st.round : p_round[s].round;
        // A 16-bit twiddle gives a default shift of 15, or 14 under dp_scale_half.
        st.product_shift = p_shift.empty()
                               ? st.twiddle_width - (o.twiddle_scale == dp_scale_half ? 2 : 1)
                               : static_cast<int>(p_shift[s].a);
        // A rounding written with the product shift itself wins over --round-products, which in
        // turn wins over the stage's rounding.
        if (!p_shift.empty() && p_shift[s].rounded)
            st.round_products = p_shift[s].round;
        const std::string at = "stage " + std::to_string(s + 1) + ": ";
        if (st.radix != 2 && st.radix != 4) {
            // A multiplier whatever the trivial twiddles (the butterfly's
            // own constants); radix 3, 5 and the generic butterfly (KISS
            // FFT's forms) in time.
            st.multiplier = true;
            if ((dif && st.radix != 8) || st.products == dp_fused) {
                *why = at + "the butterflies of radix " + std::to_string(st.radix) +
                       " are in time, their products not fused";
                return false;
            }
        }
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
        // An exact trivial twiddle is 2^P, held in 63 bits.
        if (st.exact && st.multiplier && st.product_shift > 62) {
            *why = at + "--trivial-twiddles=exact holds 1 as 2^P: --product-shift must be 62 "
                        "or less";
            return false;
        }
        // As with the other shifts, a rounding given in the term is used first, then the stage's.
        st.twiddle_shift = static_cast<int>(tw_shift[s].a);
        st.twiddle_shift_round = own(tw_shift[s], st.round);
        if (st.twiddle_shift < 0) {
            *why = at + "--twiddle-shift is a right shift: K cannot be negative";
            return false;
        }
        if (!other_scale.empty() && (st.products != dp_fused || dif)) {
            *why = at + "--other-scale is the factor of a fused sum's untwiddled operand, in time "
                        "(--products=fused)";
            return false;
        }
        st.other_shift = static_cast<int>(other[s].a);
        placed pl;
        pl.twiddled = shift_terms_of(static_cast<int>(twiddled[s].a), own(twiddled[s], st.round));
        pl.other = shift_terms_of(static_cast<int>(other[s].a), own(other[s], st.round));
        pl.other_scaled = !other_scale.empty();
        pl.other_scale = other_scale.empty() ? 1 : other_scale[s].a;
        const rounding in_round = own(in_shift[s], st.round);
        const rounding level_round = own(level[s], st.round);
        const rounding out_round = own(out[s], st.round);
        // The values must fit 127 bits whatever the twiddles are: parts of
        // T bits, an exact trivial one 2^P (62 at most), |c| + |u| twice
        // the larger of the two, or 2^P; marked (kernel_stage::marked),
        // each doubled.
        const int t_bits = st.twiddle_width - 1;
        const int p_bits = st.exact && st.multiplier ? st.product_shift : 0;
        // With 16-bit twiddles and no exact ones, big is 32768 and sum 65536. An exact 1 held at P
        // = 30 outgrows both, and each becomes 2^30.
        const std::int64_t big = std::int64_t{1} << std::max(t_bits, p_bits);
        const std::int64_t sum = std::max(std::int64_t{2} << t_bits, std::int64_t{1} << p_bits);
        st.kernel = kernel_of(*plan, st, in_round, level_round, out_round, pl, big, sum);
        // The kernel decides whether it is marked, so the bounds are widened only after it is
        // made, and before kernel_lanes measures it. With 16-bit twiddles and P = 15 they become
        // 65536 and 131072.
        if (st.kernel.marked) {
            st.kernel.tw_part = std::max(std::int64_t{2} << t_bits, std::int64_t{1} << p_bits);
            st.kernel.tw_sum = std::max(std::int64_t{4} << t_bits, std::int64_t{1} << p_bits);
        }
        st.scaling = static_cast<dp_scaling>(scaling[s].a);
        st.threshold = scaling[s].b;
        if (st.scaling != dp_scaling_fixed) {
            // A copy with its input, level and output shifts cleared, for stages whose scaling is
            // not fixed. Fused product bits are not among those shifts: kernel_of still adds them
            // to the outputs, and output_extrak and output_extra0 record the same amounts, none
            // for output 0 in frequency.
            dp_stage bare = st;
            bare.input_shift = 0;
            bare.level0 = bare.levelk = bare.output0 = bare.outputk = 0;
            st.unshifted = kernel_of(*plan, bare, in_round, level_round, out_round, pl, big, sum);
            st.output_round = out_round;
            const bool fused = st.products == dp_fused && st.multiplier;
            st.output_extrak = fused ? st.product_shift : 0;
            st.output_extra0 = fused && !dif ? st.product_shift : 0;
        }
        if (kernel_lanes(st.kernel).bits == 0) {
            *why = at + "its values need more than 127 bits";
            return false;
        }
    }
    // --final-shift: the bracket's value where there is a radix-2 stage of
    // a radix-4 transform, else the term's (or 0).
    dp_parsed f;
    // One value for the whole transform, so a star or a second plain term has no meaning and is
    // refused.
    if (!dp_parse_list(o.final_shift, dp_elem_of(dp_list_final, true), &f) || f.star >= 0 ||
        f.terms.size() > 1) {
        *why = "--final-shift=" + o.final_shift + ": not K, [K] or [K],K";
        return false;
    }
    const bool has_r2 = std::find(r2.begin(), r2.end(), true) != r2.end();
    const dp_term none{};
    // Given [1],0 a radix-4 plan of 32 points, which has a radix-2 stage, takes 1, and one of 64
    // points takes 0. A lone [1] at 64 points leaves no plain term and falls to the default.
    const dp_term& final = has_r2 && f.bracketed ? f.bracket : f.terms.empty() ? none : f.terms[0];
    plan->final_shift = static_cast<int>(final.a);
    plan->final_round = own(final, plan->stages.back().round);
    // Can refuse only with explicit radices, since any other n was already held to a power of two.
    if (o.output_order == dp_bitrev && !is_pow2(n)) {
        *why = "--output-order=bitrev takes a power of two";
        return false;
    }
    if (!is_pow2(n) && o.twiddles == dp_from_files && o.twiddle_tables == dp_table_per_stage) {
        *why = "--twiddle-tables=per-stage takes a power of two";
        return false;
    }
    return true;
}
