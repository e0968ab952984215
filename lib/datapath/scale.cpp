/*
 * Works out by what power of two, and what leftover factor, a plan scales its data, and words the
 * result as a fixed-point format. Each stage and the prescale yield a shift and a factor; dp_gain
 * sums the shifts and multiplies the factors over the whole plan. dp_scale_of turns such a gain
 * into the fields that dp_scale_text prints. The shifts count right shifts, so a positive one
 * makes the output smaller.
 */
#include "datapath/scale.h"

#include <cmath>
#include <cstdio>

#include "datapath/split.h"

namespace {

// m (not 0) as 2^k times the rest, 2^k the power of two nearest |m|:
// 2^(2k-1) <= m^2 < 2^(2k+1).
void nearest(std::int64_t m, int* k, double* rest)
{
    // Negated in 128 bits, since the lowest 64-bit value has no positive counterpart in its own
    // type.
    const auto a = static_cast<u128>(m < 0 ? -static_cast<i128>(m) : m);
    int e = 0;
    // For m = 3, 9 >= 2 and 9 >= 8 but 9 < 32, so k = 2 and the rest is 0.75. An m of 0 would give
    // k = 0 and rest 0.
    while (a * a >= static_cast<u128>(1) << (2 * e + 1))
        ++e;
    *k = e;
    *rest = std::ldexp(static_cast<double>(m), -e);
}

// A gain of factor 2^-shift with its factor's own power of two, if it is
// one, taken into the shift.
dp_gain_of normal(int shift, double factor)
{
    int e = 0;
    // frexp gives exactly 0.5 for a positive power of two: 0.25 has e = -1, so the shift grows by
    // 2. A factor of 0 passes through unchanged.
    if (std::frexp(factor, &e) == 0.5)
        return {shift - (e - 1), 1.0};
    return {shift, factor};
}

}  // namespace

dp_stage_gain dp_stage_gain_of(const dp_stage& s)
{
    dp_stage_gain g;
    // The shifts that dp_run can take back when the data decides the scaling; here they count as
    // taken.
    g.gated = s.input_shift + (s.radix == 4 ? s.level0 : 0) + s.output0;
    g.fixed = s.other_shift;
    int k = 0;
    double rest = 1.0;
    // A division by the radix: floor((2^(w-1) - 1) / r) counted as 1 / r.
    if (s.input_by_radix) {
        nearest(s.radix, &k, &rest);
        g.fixed += k;
        g.factor /= rest;
    }
    // The untwiddled operand of a fused sum times C, the sum shifted by P
    // more (2^P: none).
    if (s.kernel.other_scaled) {
        nearest(s.kernel.other_scale, &k, &rest);
        g.fixed += s.product_shift - k;
        g.factor *= rest;
    }
    return g;
}

dp_stage_gain dp_prescale_gain(const dp_prescale& p)
{
    dp_stage_gain g;
    if (!p.active)
        return g;
    // Caught before nearest, which needs a value other than 0.
    if (p.c == 0) {
        g.factor = 0.0;
        return g;
    }
    int k = 0;
    nearest(p.c, &k, &g.factor);
    g.fixed = p.s - k;
    return g;
}

dp_gain_of dp_gain(const dp_plan& plan)
{
    const dp_stage_gain pre = dp_prescale_gain(plan.prescale);
    int shift = pre.fixed + plan.final_shift;
    double factor = pre.factor;
    for (const dp_stage& s : plan.stages) {
        const dp_stage_gain g = dp_stage_gain_of(s);
        shift += g.gated + g.fixed;
        factor *= g.factor;
    }
    if (plan.real)
        shift += split_shift(plan.real->stage);
    return normal(shift, factor);
}

dp_gain_of dp_divided_by(std::int64_t d)
{
    int k = 0;
    double rest = 1.0;
    nearest(d, &k, &rest);
    return normal(k, 1.0 / rest);
}

dp_scale_said dp_scale_of(const dp_gain_of& gain, std::int64_t n, bool inverse, int input_width,
                          int output_width)
{
    dp_scale_said s;
    s.input_width = input_width;
    const dp_gain_of g = normal(gain.shift, gain.factor);
    s.shift = g.shift;
    s.factor = g.factor;
    s.pow2 = g.factor == 1.0;
    if (!s.pow2) {
        // A constant of 0 on the path (--prescale=0,S): no divisor.
        s.divisor = g.factor == 0.0 ? HUGE_VAL : std::ldexp(1.0 / g.factor, g.shift);
        return s;
    }
    // Ends at the base-2 logarithm of n, rounded up: 12 gives 4, and an inverse of that length is
    // then not normal.
    int log = 0;
    while ((std::int64_t{1} << log) < n)
        ++log;
    s.normal = !inverse || (std::int64_t{1} << log) == n;
    s.upscale = inverse ? s.shift - log : s.shift;
    // With 16-bit input and output and a shift of 10, 5 fraction bits and 11 integer bits remain;
    // a shift above 15 makes the fraction negative, printed as an LSB weight.
    s.fraction = input_width - 1 - s.shift;
    s.integer = output_width - s.fraction;
    return s;
}

std::string dp_scale_text(const dp_scale_said& s, bool inverse)
{
    const std::string what = inverse ? "the inverse's sum" : "the transform";
    if (!s.pow2 && s.factor == 0.0)
        return "output: 0 times " + what + " (a constant on its path is 0: no fixed-point format)";
    if (!s.pow2) {
        char d[80];
        std::snprintf(d, sizeof d, "%.17g, %.5g times ", s.divisor, s.factor);
        return "output: " + what + " / " + d + what + " / 2^" + std::to_string(s.shift) +
               " (no power of two: no fixed-point format)";
    }
    std::string line = "output ";
    if (s.fraction >= 0)
        line += std::to_string(s.integer) + "." + std::to_string(s.fraction);
    else
        line += "of LSB 2^" + std::to_string(-s.fraction);
    line += " (input 1." + std::to_string(s.input_width - 1) + "): " + what + " / 2^" +
            std::to_string(s.shift);
    if (!inverse)
        return line + ", " + std::to_string(s.upscale) + " bits to upscale";
    if (!s.normal)
        return line;
    return line + ", " + std::to_string(s.upscale) +
           " bits to upscale to the inverse transform (the sum / N)";
}
