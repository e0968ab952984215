// The exact signal (--exact): sample n at time n / fs exactly.  The phase of
// each wave is 2 pi times the fractional part of n f / fs, kept as an exact
// fraction r / d of a turn that steps by integer addition, so it neither
// drifts nor grows; the cosine comes from a polynomial of the first octant
// in double precision, the same bytes on every platform; the sum is scaled
// by 2^(width - 1) / (waves x 2^guard bits), rounded to nearest with
// halves away from zero and clamped to the range of the word.
#ifndef SAMPGEN_EXACT_H
#define SAMPGEN_EXACT_H

#include <cstdint>

#include "arith/circle.h"
#include "stimuli/phase.h"
#include "stimuli/synth.h"

constexpr std::uint32_t max_exact_count = 2147483647;

// The Taylor series of the first octant, highest term first, as Horner's
// rule takes them: sin a = a + a z S(z) and cos a = 1 - z C(z), z = a^2,
// to a^19 and a^18, whose first omitted terms are below 1e-20 there.
constexpr int taylor_terms = 9;
constexpr double sin_taylor[taylor_terms] = {-1.0 / 121645100408832000.0,
                                             1.0 / 355687428096000.0,
                                             -1.0 / 1307674368000.0,
                                             1.0 / 6227020800.0,
                                             -1.0 / 39916800.0,
                                             1.0 / 362880.0,
                                             -1.0 / 5040.0,
                                             1.0 / 120.0,
                                             -1.0 / 6.0};
constexpr double cos_taylor[taylor_terms] = {1.0 / 6402373705728000.0,
                                             -1.0 / 20922789888000.0,
                                             1.0 / 87178291200.0,
                                             -1.0 / 479001600.0,
                                             1.0 / 3628800.0,
                                             -1.0 / 40320.0,
                                             1.0 / 720.0,
                                             -1.0 / 24.0,
                                             0.5};

// cos(2 pi x) for x in [0, 1], within 2^-50.  8x and y are exact, u
// within 2^-54 of 1 - y (exact where y is a multiple of 2^-53), and a
// within 2^-52.4 of u pi / 4 (pi / 4 within 2^-54, the product rounded
// once): at most that moves the value, whose slope is at most 1.  Of the
// evaluation at a: z is within 2^-53 of a^2 (relative), each Horner step
// within about an ulp of its result, damped by z < 0.62 in the steps
// after it; 1 - z p (cos, z p < 0.31) and a + a z p (sin, |a z p| < 0.081)
// within 2^-52 in all, and the terms left out below 1e-20.
inline double turn_cos(double x)
{
    const double t = x * 8.0;  // exact
    const auto o = static_cast<unsigned>(t);
    const double y = t - static_cast<double>(o);  // exact, in [0, 1)
    const octant oct = octant_of(o);
    const double u = oct.far_end ? 1.0 - y : y;  // exact: y is then a multiple of 2^-52
    const double a = u * 0.78539816339744830962;
    const double z = a * a;
    const double* k = oct.cos_from_sin ? sin_taylor : cos_taylor;
    double p = k[0];
    for (int i = 1; i < taylor_terms; ++i)
        p = p * z + k[i];
    const double v = oct.cos_from_sin ? a + a * (z * p) : 1.0 - z * p;
    return oct.cos_neg ? -v : v;
}

// The word of width bits of a sum of cosines: sum x 2^(width - 1) /
// (waves x 2^guard) (guard below 0 as 0), rounded to nearest with halves
// away from zero, clamped to -2^(width - 1) ... 2^(width - 1) - 1.
std::int32_t exact_word(double sum, int16_t waves, int16_t guard, int width);

// The words of samples n0 to n0 + n - 1 into words[0..n): exact_loop's
// words, a block of sample times at a time, with AVX2 where the processor
// has it (the same operations on each value, so the same bytes).
void exact_block(float fs, int16_t waves, const float fwv[], int16_t guard, int width,
                 std::uint32_t n0, int n, bool avx2, std::int32_t* words);

// The waves of fwv at sampling frequency fs: hands the words of samples
// n0, n0 + 1, ... n1 - 1 in order to emit, which returns false to stop.
template <class F>
void exact_loop(float fs, int16_t waves, const float fwv[], int16_t guard, int width,
                std::uint32_t n0, std::uint32_t n1, F&& emit)
{
    exact_phase ph[max_waves] = {};
    for (int i = 0; i < waves; ++i)
        ph[i] = exact_phase_at(fwv[i], fs, n0);
    for (std::uint32_t n = n0; n < n1; ++n) {
        double sum = 0.0;
        for (int i = 0; i < waves; ++i) {
            sum += turn_cos(static_cast<double>(static_cast<std::int64_t>(ph[i].r)) * ph[i].inv);
            ph[i].r += ph[i].step;
            if (ph[i].r >= ph[i].d)
                ph[i].r -= ph[i].d;
        }
        if (!emit(exact_word(sum, waves, guard, width)))
            return;
    }
}

#endif
