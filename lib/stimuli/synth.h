// The composite-cosine sample loop: the sum of up to ten cosines of equal
// amplitude, scaled to the 16-bit full scale over the wave count and the
// guard-bit factor, clamped at the top and truncated toward zero.
#ifndef SAMPGEN_SYNTH_H
#define SAMPGEN_SYNTH_H

#include <cstdint>

#include "arith/ext.h"

constexpr int max_waves = 10;
constexpr int max_guard = 16;  // from 16 guard bits on every sample is 0

// The time base.  t_max is the time of the last requested sample and t_smp
// the sampling period, both stored as floats; the loop goes on while
// their sum t_end, not rounded to float, exceeds the accumulated time t.
float smp_t_max(float nsmp, float fsmp);
float smp_period(float fsmp);
long double smp_end(float t_max, float t_smp);
// The least float not below t_end: for a float t, t_end > t exactly when
// t < smp_stop(t_end).
float smp_stop(long double t_end);
float smp_step(float t, float t_smp);

// Phase per second of a wave of frequency fwv: fwv x 6.28318, the first
// product of its phase, which does not change from sample to sample; held
// as the model has it and as the nearest double.
struct smp_rate {
    long double ext;
    double near;
};
smp_rate smp_rate_of(float fwv);

// Each operation of the sample loop is first tried in double precision,
// and taken the long way only where to_float cannot tell the result: the
// sum of a double and a float is within half a unit of its double result;
// the product of a rate and a float, and the quotient of a float by an
// integer, taken as products with the rate and the reciprocal rounded to
// double, within three.

// The phase of a wave at time t: rate x t, stored as a float.
inline float smp_phase_at(const smp_rate& rate, float t)
{
    float f = 0.0f;
    if (to_float(rate.near * static_cast<double>(t), 3, &f))
        return f;
    return static_cast<float>(x_mul(rate.ext, t));
}

// The running sum of the cosines: c + csum, stored as a float.
inline float smp_add(double c, float csum)
{
    float sum = 0.0f;
    if (to_float(c + static_cast<double>(csum), 1, &sum))
        return sum;
    return static_cast<float>(x_add(c, csum));
}

// The word of a sum of cosines: csum x 32768 / d, stored as a float,
// clamped at the top and truncated toward zero; d_inv is 1 / d rounded to
// double.
inline int16_t smp_scale(float csum, std::int32_t d, double d_inv)
{
    // csum x 32768 is exact in any format.
    const double scaled = static_cast<double>(csum) * 32768.0;
    float q = 0.0f;
    if (!to_float(scaled * d_inv, 3, &q))
        q = static_cast<float>(x_div(scaled, d));
    if (q > 32767.0f)
        q = 32767.0f;
    // q lies in [-32768, 32767]: each cosine is at least -1.
    return static_cast<int16_t>(static_cast<std::int32_t>(q));
}

// The sample word at time t of the waves whose rates are rate[0..waves-1],
// for the divisor d = waves x div_mod, whose reciprocal rounded to double
// is d_inv.  With no waves it is 0.
int16_t smp_word(int16_t waves, const smp_rate rate[], float t, std::int32_t d, double d_inv);

enum smp_plan {
    smp_ends,       // the loop ends after *count samples
    smp_endless,    // the time stops advancing before the loop test fails
    smp_no_period,  // 1/fs is beyond a float, and more than one sample is asked for
    smp_phase,      // the phase of wave *wave is not a finite float
};

// What the loop would do with these answers, found without computing a
// sample: whether it ends and after how many samples, and whether every
// phase stays finite up to the last sample.
smp_plan smp_check(float fsmp, int16_t waves, const float fwv[], float nsmp, std::uint64_t* count,
                   int* wave);

// Runs the loop one sample at a time, handing each sample word in time
// order to emit, which returns false to stop it: the definition of the
// words, which the blocks of block.h give faster.  The answers must have
// passed smp_check, waves must not exceed max_waves, and div_mod must be 2
// to the guard bits (at most max_guard of them).
template <class F>
void smp_loop(float fsmp, int16_t waves, const float fwv[], float nsmp, std::int32_t div_mod,
              F&& emit)
{
    smp_rate rate[max_waves] = {};
    for (int i = 0; i < waves; ++i)
        rate[i] = smp_rate_of(fwv[i]);
    const std::int32_t d = waves * div_mod;
    const double d_inv = waves > 0 ? 1.0 / d : 0.0;
    const float t_max = smp_t_max(nsmp, fsmp);
    const float t_smp = smp_period(fsmp);
    const long double t_end = smp_end(t_max, t_smp);
    for (float t = 0.0f; t_end > t; t = smp_step(t, t_smp))
        if (!emit(smp_word(waves, rate, t, d, d_inv)))
            return;
}

#endif
