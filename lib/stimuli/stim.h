// The stimuli of the exact signal: tones of their own amplitude and phase,
// coherent frequencies, a complex (I/Q) signal, seeded Gaussian noise, an
// impulse, a constant and a window over them all.  Sample n, of full scale
// F = 2^(width - 1 - guard bits), is
//
//   w(n) (sum over the tones of A_i e^(i (2 pi f_i n / fs + phi_i))
//         + dc F + sigma g(n) + (n = K ? F : 0))
//
// with A_i = F 10^(dBFS_i / 20) (or F / tones), g(n) the noise of noise.h
// (g1 + i g2), sigma = F 10^(noise dBFS / 20) and w(n) the window of
// arith/window.h over the N samples (1 without one); the real part, and in a
// complex signal the imaginary part too (of the tones and the noise
// alone), each rounded to nearest, halves away from zero, and clamped to
// the word.  The value is defined in double-double from exact fractions
// of a turn: the error of a sum is below 2^-50, and a value within that
// band around a half, where the rounding cannot be decided, is taken as
// that half (exact halves, such as cos 60 degrees, lie there; a value that
// is not one lies that near a half once in 2^49 samples).
//
// It is computed in two passes.  The first, in double precision, walks
// each tone's phase by angle addition, e^(i theta(c + k)) = e^(i
// theta(c)) e^(i theta(k)) (the phase is an exact fraction of a turn, so
// the identity is exact), from the double-double value at the first
// sample c of each stretch of stim_stretch samples and a table of the
// tone's first stim_stretch steps; the noise in double precision too
// (gauss_pair_d).  Its error has a bound (stim_signal::band), and a word
// whose first value lies further from a half than that bound is the
// double-double value's word: it is taken.  Only the rare sample within
// the band (exact halves among them) is computed again in double-double,
// as the definition above says.  So every word is the same as that of the
// double-double value alone, on every platform, at a fraction of its
// cost.
#ifndef SAMPGEN_STIM_H
#define SAMPGEN_STIM_H

#include <cstdint>

#include "arith/dd.h"
#include "arith/window.h"

constexpr int max_tones = 64;
constexpr int stim_stretch = 256;  // samples of the first pass from one value of the phase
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
    window_kind window;
};

// One tone as it is computed: its fraction of a turn at sample n is r / den
// x 2^e2, with r that of exact_phase_at (or n M mod N when coherent).
struct stim_wave {
    float f;         // |frequency|, when not coherent
    std::int64_t m;  // coherent: the cycles in the record, with the sign of f
    bool neg;        // below zero: the sine negated
    double den;
    int e2;
    std::uint64_t step;  // r steps by step a sample, modulo d (UINT64_MAX: never wraps)
    std::uint64_t d;
    dd ca;        // A cos phi
    dd sa;        // A sin phi
    double used;  // the frequency in hertz that the signal has
    // e^(i theta(k)) of the first pass, k < stim_stretch, in double
    // precision: each part within 2^-53 + 2^-98 of it.
    double step_re[stim_stretch];
    double step_im[stim_stretch];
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
    turn_table circle;  // coherent or windowed: e^(2 pi i k / N), for every tone alike
    double band;        // the first pass's error bound, and the margin to the definition's
    // The window: its terms c_h cos(2 pi h n / N), h < terms, with c_h the
    // signed coefficient, in double-double (within 2^-106 of it, relative)
    // and rounded to double; for the first pass e^(2 pi i h k / N), k <
    // stim_stretch, each part within 2^-53 + 2^-98 of it.
    int terms;  // 0: no window
    dd coef[5];
    double coef_d[5];
    double wstep_re[5][stim_stretch];
    double wstep_im[5][stim_stretch];
};

// The signal of req at fs over count samples of width bits with guard
// bits into *sig; false, reported, when a coherent tone has no M.
bool stim_prepare(const stim_request& req, float fs, std::int16_t guard, int width,
                  std::uint32_t count, stim_signal* sig);

// The words of width bits of samples n0 .. n0 + n - 1: the real parts into
// re[0..n) and, in a complex signal, the imaginary parts into im[0..n); each
// word whose rounded value lies beyond -2^(width - 1) ... 2^(width - 1) adds
// 1 to *clamped.  The samples computed again in double-double are added to
// *again where it is not null.
void stim_block(const stim_signal& sig, int width, std::uint32_t n0, int n, std::int32_t* re,
                std::int32_t* im, std::uint64_t* clamped, std::uint64_t* again = nullptr);

// The value of sample n as the definition computes it, in double-double:
// the real part into *re and, in a complex signal, the imaginary part into
// *im.
void stim_sample(const stim_signal& sig, std::uint32_t n, dd* re, dd* im);

// v rounded to nearest, halves away from zero (within 2^-50 of a half
// taken as that half), and clamped to width bits; a value rounded beyond
// -2^(width - 1) ... 2^(width - 1) adds 1 to *clamped.
std::int32_t stim_word(dd v, int width, std::uint64_t* clamped);

#endif
