#include "datapath/scale.h"

#include <cmath>
#include <cstdio>

#include "datapath/split.h"

namespace {

// 2^-k, exactly.
double down(int k) { return std::ldexp(1.0, -k); }

// A stage's input scaling of output 0's path.
double input_gain(int shift) { return down(shift); }

double split_gain(const split_stage& st)
{
    const double in = input_gain(st.input_shift);
    if (st.form == split_butterfly)
        return 2.0 * in * down(st.outputk);
    const int one = st.twiddle_width - (st.twiddle_scale == dp_scale_half ? 2 : 1);
    return in * std::ldexp(1.0, one - st.product_shift) * down(st.outputk);
}

}  // namespace

double dp_gain(const dp_plan& plan)
{
    double g = 1.0;
    if (plan.prescale.active)
        g *= static_cast<double>(plan.prescale.c) * down(plan.prescale.s);
    for (const dp_stage& s : plan.stages) {
        // A division by the radix (--input-scale=radix) counts as 1 / r.
        const double in = s.input_by_radix ? 1.0 / s.radix : input_gain(s.input_shift);
        g *= in * down(s.radix == 4 ? s.level0 : 0) * down(s.output0);
    }
    g *= down(plan.final_shift);
    if (!plan.real)
        return g;
    const split_stage& st = plan.real->stage;
    const double split = split_gain(st);
    // The inverse: Z of N/2 points sums to N/2 times z, z the signal of N
    // over N: the sum of N points is twice the complex inverse's.
    return st.inverse ? g * split / 2.0 * down(st.final_shift) : g * split;
}

dp_scale_said dp_scale_of(double gain, std::int64_t n, bool inverse, int input_width,
                          int output_width)
{
    dp_scale_said s;
    s.input_width = input_width;
    int e = 0;
    const double m = std::frexp(gain, &e);  // gain = m 2^e, m in [1/2, 1)
    s.pow2 = m == 0.5;
    if (!s.pow2) {
        s.divisor = 1.0 / gain;
        return s;
    }
    s.shift = 1 - e;
    int log = 0;
    while ((std::int64_t{1} << log) < n)
        ++log;
    s.normal = !inverse || (std::int64_t{1} << log) == n;
    s.upscale = inverse ? s.shift - log : s.shift;
    s.fraction = input_width - 1 - s.shift;
    s.integer = output_width - s.fraction;
    return s;
}

std::string dp_scale_text(const dp_scale_said& s, bool inverse)
{
    const std::string what = inverse ? "the inverse's sum" : "the transform";
    if (!s.pow2) {
        char d[40];
        std::snprintf(d, sizeof d, "%.17g", s.divisor);
        return "output: " + what + " / " + d + " (no power of two: no fixed-point format)";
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
