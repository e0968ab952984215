// The phase of a wave as an exact fraction of a turn: sample n of a wave
// of frequency f sampled at fs is at n f / fs turns, and f / fs, a ratio
// of two floats, is a fraction whose numerator and denominator are small
// integers times powers of two.  Stepped by integer addition, the phase
// neither drifts nor grows.
#ifndef SAMPGEN_PHASE_H
#define SAMPGEN_PHASE_H

#include <cstdint>

// |f| / fs = m 2^k / s exactly, m and s odd (or m = 0), both below 2^24.
struct float_ratio {
    std::uint64_t m;
    std::uint64_t s;
    int k;
};

float_ratio ratio_of(float f, float fs);

// The phase of one wave as a fraction r / d of a turn, r < d, stepping by
// step a sample.  d of UINT64_MAX stands for a fraction that cannot wrap
// within 2^31 samples; inv is 1 / d as a double.
struct exact_phase {
    std::uint64_t r;
    std::uint64_t step;
    std::uint64_t d;
    double inv;
};

// The phase of a wave of frequency f at sample n of a sampling frequency
// fs (> 0): the exact fractional part of n f / fs.
exact_phase exact_phase_at(float f, float fs, std::uint32_t n);

#endif
