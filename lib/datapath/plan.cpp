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
kernel_stage kernel_of(const dp_plan& p, const dp_stage& s, const rounding& in_round,
                       const rounding& level_round, const rounding& out_round, std::int64_t part,
                       std::int64_t sum)
{
    kernel_stage k;
    k.radix = s.radix;
    k.dif = p.dif;
    k.inverse = p.inverse;
    k.span = static_cast<std::size_t>(s.span);
    k.h = k.span / static_cast<std::size_t>(s.radix);
    k.width_in = s.width_in;
    k.swap = s.radix == 4 && p.bitrev_slots;
    // A multiplication scales at K = 0 too: by 2^(w-1) - 1, then w - 1 bits.
    k.in_active = s.input_shift != 0 || s.input_multiply;
    k.in_multiply = s.input_multiply;
    if (s.input_multiply) {
        k.in_mul = ((std::int64_t{1} << (s.width_in - 1)) - 1) >> s.input_shift;
        k.in = shift_terms_of(s.width_in - 1, in_round);
    } else {
        k.in = shift_terms_of(s.input_shift, in_round);
    }
    k.level0 = shift_terms_of(s.radix == 4 ? s.level0 : 0, level_round);
    k.levelk = shift_terms_of(s.radix == 4 ? s.levelk : 0, level_round);
    const int g = (p.convention.sine == dp_sine_minus) != p.inverse ? 1 : -1;
    k.each = s.products == dp_each || s.products == dp_each_term;
    if (s.products == dp_each) {
        k.sa = -g;
        k.sc = g;
    } else if (s.products == dp_each_term) {
        k.sb = -1;
    }
    k.multiplier = s.multiplier;
    const bool fused = s.products == dp_fused && s.multiplier;
    const int p_shift = s.multiplier && !fused ? s.product_shift : 0;
    const int extra = fused ? s.product_shift : 0;
    k.product = shift_terms_of(p_shift, s.round_products);
    k.scaled = shift_terms_of(k.dif ? 0 : -extra, s.round);
    // In frequency output 0 is a sum, never a product: no extra bits.
    k.out0 = shift_terms_of(s.output0 + (k.dif ? 0 : extra), out_round);
    k.outk = shift_terms_of(s.outputk + extra, out_round);
    k.outer = rule_of(true, overflow_rules[p.overflow].wraps, s.width);
    k.inner = rule_of(p.inner != dp_inner_none, p.inner == dp_inner_wrap, s.width);
    k.adder = rule_of(p.adder_width > 0, true, p.adder_width > 0 ? p.adder_width : 32);
    k.tw_part = part;
    k.tw_sum = sum;
    return k;
}

// A term's own rounding, or the default.
rounding own(const dp_term& t, const rounding& d) { return t.rounded ? t.round : d; }

}  // namespace

bool dp_plan_of(const dp_options& o, std::int64_t n, dp_plan* plan, std::string* why)
{
    if (o.width < 2 || o.width > 32 || (o.radix != 2 && o.radix != 4) || o.adder_width < 0 ||
        o.adder_width > 64) {
        *why = "the registers take 2 to 32 bits, the radix 2 or 4, the adders 1 to 64 bits";
        return false;
    }
    if (n < 2 || !is_pow2(n) || n > dp_most_points) {
        *why = "the fixed model takes a power of two from 2 to " + std::to_string(dp_most_points);
        return false;
    }
    const int log = log2_of(n);
    std::vector<int> radices;
    if (o.radix == 2) {
        radices.assign(static_cast<std::size_t>(log), 2);
    } else {
        radices.assign(static_cast<std::size_t>(log / 2), 4);
        if (log % 2 != 0)
            radices.insert(o.radix2_stage == dp_radix2_first ? radices.begin() : radices.end(), 2);
    }
    const std::size_t count = radices.size();
    std::vector<bool> r2(count);
    for (std::size_t s = 0; s < count; ++s)
        r2[s] = o.radix == 4 && radices[s] == 2;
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
    if (!o.product_shift.empty() &&
        !dp_resolve(o.product_shift, dp_list_product_shifts, r2, "product-shift", &p_shift, why))
        return false;
    if (!o.round_products.empty() &&
        !dp_resolve(o.round_products, dp_list_roundings, r2, "round-products", &p_round, why))
        return false;

    plan->n = n;
    plan->width = o.width;
    plan->dif = dif;
    plan->inverse = o.inverse;
    plan->bitrev_slots = o.memory_order == dp_memory_bitrev;
    plan->radix2 = o.radix == 2 || n == 2;
    plan->output_order = o.output_order;
    plan->overflow = o.overflow;
    plan->adder_width = o.adder_width;
    plan->inner = o.overflow_inner;
    plan->convention = {o.twiddles,
                        o.twiddle_scale,
                        round_with(o.twiddle_round),
                        o.twiddle_bias,
                        o.twiddle_sine,
                        o.twiddle_tables,
                        o.twiddle_layout,
                        o.twiddle_format,
                        o.word};
    plan->stages.assign(count, {});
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
        st.width_in = s == 0 ? o.width : plan->stages[s - 1].width;
        st.twiddle_width = static_cast<int>(tw_widths[s].a);
        st.exact = trivial[s].a == 1;
        st.multiplier = !(st.exact && st.span <= 4);
        st.input_shift = static_cast<int>(in_shift[s].a);
        st.input_multiply = in_scale[s].a == 1;
        st.level0 = static_cast<int>(level[s].a);
        st.levelk = static_cast<int>(level[s].b);
        st.output0 = static_cast<int>(out[s].a);
        st.outputk = static_cast<int>(out[s].b);
        st.round = round[s].round;
        st.products = static_cast<dp_products>(products[s].a);
        st.round_products = p_round.empty() ? st.round : p_round[s].round;
        st.product_shift = p_shift.empty()
                               ? st.twiddle_width - (o.twiddle_scale == dp_scale_half ? 2 : 1)
                               : static_cast<int>(p_shift[s].a);
        if (!p_shift.empty() && p_shift[s].rounded)
            st.round_products = p_shift[s].round;
        const std::string at = "stage " + std::to_string(s + 1) + ": ";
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
        const rounding in_round = own(in_shift[s], st.round);
        const rounding level_round = own(level[s], st.round);
        const rounding out_round = own(out[s], st.round);
        // The values must fit 127 bits whatever the twiddles are (an exact
        // trivial twiddle is 2^P only where the stage multiplies at all).
        const std::int64_t big = std::int64_t{1}
                                 << std::max(st.twiddle_width - 1,
                                             st.exact && st.multiplier ? st.product_shift : 0);
        st.kernel = kernel_of(*plan, st, in_round, level_round, out_round, big, 2 * big);
        if (kernel_lanes(st.kernel).bits == 0) {
            *why = at + "its values need more than 127 bits";
            return false;
        }
    }
    // --final-shift: the bracket's value where there is a radix-2 stage of
    // a radix-4 transform, else the term's (or 0).
    dp_parsed f;
    if (!dp_parse_list(o.final_shift, dp_elem_of(dp_list_final, true), &f) || f.star >= 0 ||
        f.terms.size() > 1) {
        *why = "--final-shift=" + o.final_shift + ": not K, [K] or [K],K";
        return false;
    }
    const bool has_r2 = std::find(r2.begin(), r2.end(), true) != r2.end();
    const dp_term none{};
    const dp_term& final = has_r2 && f.bracketed ? f.bracket : f.terms.empty() ? none : f.terms[0];
    plan->final_shift = static_cast<int>(final.a);
    plan->final_round = own(final, plan->stages.back().round);
    return true;
}
