// Twiddle factors of an N-point FFT, e^(-j theta) for theta = k x 6.2831852 / N,
// quantised to 16 bits (scale 32767, halves away from zero), and the words
// that hold a quantised value: its bits in the upper part of a wider word,
// zero below (the default: 16 bits in a 24-bit word).
#ifndef COEFGEN_TWIDDLE_H
#define COEFGEN_TWIDDLE_H

#include <cstdint>

constexpr int tw_default_width = 16;  // bits of a value in the default arithmetic
constexpr int tw_default_word = 24;   // bits of a word, unless the value is wider

// The angle between successive entries: 6.2831852 / npts (npts not 0).
double ang_step(int16_t npts);

// value x 32767 rounded to the nearest integer, halves away from zero.
int tw_quant(double value);

// The word of a quantised value of width bits in a word of word bits: its
// low width bits shifted left by word - width, as a word-bit two's
// complement value.
std::int32_t tw_word(std::int32_t q, int width, int word);

// The quantised real value (cosine) and imaginary value (negated sine) of
// entry k.
void tw_entry(int16_t k, double step, std::int32_t* qc, std::int32_t* qs);

#endif
