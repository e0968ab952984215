#include "synth.h"

#include <cmath>

namespace {

// The full circle of the phase: this decimal value as a double, not 2 pi.
constexpr double full_circle = 6.28318;

constexpr float full_scale = 32768.0f;
constexpr float top = 32767.0f;

}  // namespace

// Each operation of the sample loop is first tried in double precision,
// and taken the long way only where to_float cannot tell the result: the
// sum of a double and a float is within half a unit of its double result;
// the product of a rate and a float, and the quotient of a float by an
// integer, taken as products with the rate and the reciprocal rounded to
// double, within three.

float smp_t_max(float nsmp, float fsmp) { return static_cast<float>(x_div(x_sub(nsmp, 1), fsmp)); }

float smp_period(float fsmp) { return static_cast<float>(x_div(1, fsmp)); }

long double smp_end(float t_max, float t_smp) { return x_add(t_max, t_smp); }

float smp_step(float t, float t_smp)
{
    float f = 0.0f;
    if (to_float(static_cast<double>(t) + static_cast<double>(t_smp), 1, &f))
        return f;
    return static_cast<float>(x_add(t, t_smp));
}

smp_rate smp_rate_of(float fwv)
{
    const long double ext = x_mul(fwv, full_circle);
    return {ext, static_cast<double>(ext)};
}

float smp_phase_at(const smp_rate& rate, float t)
{
    float f = 0.0f;
    if (to_float(rate.near * static_cast<double>(t), 3, &f))
        return f;
    return static_cast<float>(x_mul(rate.ext, t));
}

int16_t smp_word(int16_t j, const smp_rate rate[], float t, std::int32_t d, double d_inv)
{
    if (j <= 0)
        return 0;
    float csum = 0.0f;
    for (int i = 0; i < j; ++i) {
        const double c = std::cos(static_cast<double>(smp_phase_at(rate[i], t)));
        float sum = 0.0f;
        if (!to_float(c + static_cast<double>(csum), 1, &sum))
            sum = static_cast<float>(x_add(c, csum));
        csum = sum;
    }
    // csum x 32768 is exact in any format.
    const double scaled = static_cast<double>(csum) * static_cast<double>(full_scale);
    float q = 0.0f;
    if (!to_float(scaled * d_inv, 3, &q))
        q = static_cast<float>(x_div(scaled, d));
    csum = q;
    if (csum > top)
        csum = top;
    // csum lies in [-32768, 32767]: each cosine is at least -1.
    return static_cast<int16_t>(static_cast<std::int32_t>(csum));
}

smp_plan smp_check(float fsmp, int16_t j, const float fwv[], float nsmp, std::uint64_t* count,
                   int* wave)
{
    const float t_max = smp_t_max(nsmp, fsmp);
    const float t_smp = smp_period(fsmp);
    const long double t_end = smp_end(t_max, t_smp);
    float t_last = 0.0f;
    *count = 0;
    // The time would leap from 0 to infinity after the first sample.
    if (!std::isfinite(t_smp) && nsmp > 1.0f)
        return smp_no_period;
    for (float t = 0.0f; t_end > t;) {
        ++*count;
        t_last = t;
        const float next = smp_step(t, t_smp);
        if (!(next > t))
            return smp_endless;
        t = next;
    }
    // The magnitude of a phase never falls as the time grows.
    for (int i = 0; *count > 0 && i < j; ++i) {
        if (!std::isfinite(smp_phase_at(smp_rate_of(fwv[i]), t_last))) {
            *wave = i + 1;
            return smp_phase;
        }
    }
    return smp_ends;
}
