#include "stimuli/synth.h"

#include <cfloat>
#include <cmath>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be done in float");

namespace {

// The full circle of the phase: this decimal value as a double, not 2 pi.
constexpr double full_circle = 6.28318;

}  // namespace

float smp_t_max(float nsmp, float fsmp) { return static_cast<float>(x_div(x_sub(nsmp, 1), fsmp)); }

float smp_period(float fsmp) { return static_cast<float>(x_div(1, fsmp)); }

long double smp_end(float t_max, float t_smp) { return x_add(t_max, t_smp); }

float smp_stop(long double t_end)
{
    if (std::isnan(t_end))
        return -INFINITY;
    auto f = static_cast<float>(t_end);
    if (static_cast<long double>(f) < t_end)
        f = std::nextafter(f, INFINITY);
    return f;
}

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

int16_t smp_word(int16_t waves, const smp_rate rate[], float t, std::int32_t d, double d_inv)
{
    if (waves <= 0)
        return 0;
    float csum = 0.0f;
    for (int i = 0; i < waves; ++i)
        csum = smp_add(std::cos(static_cast<double>(smp_phase_at(rate[i], t))), csum);
    return smp_scale(csum, d, d_inv);
}

smp_plan smp_check(float fsmp, int16_t waves, const float fwv[], float nsmp, std::uint64_t* count,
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
    // The time base as the blocks step it (see smp_advance): a plain float
    // add, and the loop test against the float at which it first fails.
    const float t_stop = smp_stop(t_end);
    for (float t = 0.0f; t < t_stop;) {
        ++*count;
        t_last = t;
        const float next = t + t_smp;
        if (!(next > t))
            return smp_endless;
        t = next;
    }
    // The magnitude of a phase never falls as the time grows.
    for (int i = 0; *count > 0 && i < waves; ++i) {
        if (!std::isfinite(smp_phase_at(smp_rate_of(fwv[i]), t_last))) {
            *wave = i + 1;
            return smp_phase;
        }
    }
    return smp_ends;
}
