// The stimuli of the exact signal: tones of their own amplitude and phase,
// coherent frequencies, a complex (I/Q) signal, seeded Gaussian noise, an
// impulse and a constant.  Sample n, of full scale F = 2^(width - 1 -
// guard bits), is
//
//   sum over the tones of A_i e^(i (2 pi f_i n / fs + phi_i))
//     + dc F + sigma g(n) + (n = K ? F : 0)
//
// with A_i = F 10^(dBFS_i / 20) (or F / tones), g(n) the noise of noise.h
// (g1 + i g2) and sigma = F 10^(noise dBFS / 20); the real part, and in a
// complex signal the imaginary part too (of the tones and the noise
// alone), each rounded to nearest, halves away from zero, and clamped to
// the word.  Everything is computed in double-double from exact fractions
// of a turn: the error of a sum is below 2^-50, and a value within that
// band around a half, where the rounding cannot be decided, is taken as
// that half (exact halves, such as cos 60 degrees, lie there; a value that
// is not one lies that near a half once in 2^49 samples).
#ifndef SAMPGEN_STIM_H
#define SAMPGEN_STIM_H

#include <cstdint>

#include "dd.h"

constexpr int max_tones = 64;
constexpr float min_dbfs = -400.0f;
constexpr float max_dbfs = 40.0f;

// What the command line gives.
struct stim_tone {
    float f;  // hertz, as held
    bool level_given;
    float dbfs;
    bool phase_given;
    float deg;  // -360 to 360
};

struct stim_request {
    int tones;
    stim_tone tone[max_tones];
    bool coherent;
    bool complex;
    bool noise_given;
    float noise_dbfs;
    std::uint64_t seed;
    bool impulse_given;
    std::uint32_t impulse;  // the sample of the impulse
    bool dc_given;
    float dc;  // of full scale, -1 to 1
};

// One tone as it is computed: its fraction of a turn at sample n is r / den
// x 2^e2, with r that of exact_phase_at (or n M mod N when coherent).
struct stim_wave {
    float f;         // |frequency|, when not coherent
    std::int64_t m;  // coherent: the cycles in the record, with the sign of f
    bool neg;        // below zero: the sine negated
    double den;
    int e2;
    dd ca;        // A cos phi
    dd sa;        // A sin phi
    double used;  // the frequency in hertz that the signal has
};

struct stim_signal {
    int waves;
    stim_wave wave[max_tones];
    float fs;
    std::uint32_t count;
    bool complex;
    bool noise;
    dd sigma;
    std::uint64_t seed;
    bool impulse;
    std::uint32_t at;
    double full;  // F, the impulse's height
    dd dc;
    turn_table circle;  // coherent: e^(2 pi i k / N), for every tone alike
};

// The signal of req at fs over count samples of width bits with guard
// bits into *sig; false, reported, when a coherent tone has no M.
bool stim_prepare(const stim_request& req, float fs, std::int16_t guard, int width,
                  std::uint32_t count, stim_signal* sig);

// The words of width bits of samples n0 .. n0 + n - 1: the real parts into
// re[0..n) and, in a complex signal, the imaginary parts into im[0..n); each
// word whose rounded value lies beyond -2^(width - 1) ... 2^(width - 1) adds
// 1 to *clamped.
void stim_block(const stim_signal& sig, int width, std::uint32_t n0, int n, std::int32_t* re,
                std::int32_t* im, std::uint64_t* clamped);

// v rounded to nearest, halves away from zero (within 2^-50 of a half
// taken as that half), and clamped to width bits; a value rounded beyond
// -2^(width - 1) ... 2^(width - 1) adds 1 to *clamped.
std::int32_t stim_word(dd v, int width, std::uint64_t* clamped);

#endif
