#include "synth.h"

#include <cmath>

namespace {

// The full circle of the phase: this decimal value as a double, not 2 pi.
constexpr double full_circle = 6.28318;

constexpr float full_scale = 32768.0f;
constexpr float top = 32767.0f;

float phase(long double rate, float t) { return static_cast<float>(x_mul(rate, t)); }

}  // namespace

float smp_t_max(float nsmp, float fsmp) { return static_cast<float>(x_div(x_sub(nsmp, 1), fsmp)); }

float smp_period(float fsmp) { return static_cast<float>(x_div(1, fsmp)); }

bool smp_more(float t_max, float t_smp, float t) { return x_add(t_max, t_smp) > t; }

float smp_step(float t, float t_smp) { return static_cast<float>(x_add(t, t_smp)); }

long double smp_rate(float fwv) { return x_mul(fwv, full_circle); }

int16_t smp_word(int16_t j, const long double rate[], float t, long double d)
{
    if (j <= 0)
        return 0;
    float csum = 0.0f;
    for (int i = 0; i < j; ++i) {
        const float rad = phase(rate[i], t);
        csum = static_cast<float>(x_add(std::cos(static_cast<double>(rad)), csum));
    }
    csum = static_cast<float>(x_div(x_mul(csum, full_scale), d));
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
    float t_last = 0.0f;
    *count = 0;
    for (float t = 0.0f; smp_more(t_max, t_smp, t);) {
        ++*count;
        t_last = t;
        const float next = smp_step(t, t_smp);
        if (!(next > t))
            return smp_endless;
        t = next;
    }
    // The magnitude of a phase never falls as the time grows.
    for (int i = 0; *count > 0 && i < j; ++i) {
        if (!std::isfinite(phase(smp_rate(fwv[i]), t_last))) {
            *wave = i + 1;
            return smp_phase;
        }
    }
    return smp_ends;
}
