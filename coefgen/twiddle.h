// Twiddle factors of an N-point FFT, e^(-j theta) for theta = k x 6.2831852 / N,
// quantised to 16 bits (scale 32767, halves away from zero) and packed into
// 24-bit words: the 16-bit pattern in bits 23..8, zero below.
#ifndef COEFGEN_TWIDDLE_H
#define COEFGEN_TWIDDLE_H

#include <cstdint>

// The words of the entry for angle 0: cos 0 and -sin 0.
constexpr std::uint32_t tw_real0 = 0x7FFF00;
constexpr std::uint32_t tw_imag0 = 0x000000;

// The angle between successive entries: 6.2831852 / npts (npts not 0).
double ang_step(int16_t npts);

// value x 32767 rounded to the nearest integer, halves away from zero.
int tw_quant(double value);

// The 24-bit word of a quantised value: its low 16 bits shifted left by 8.
std::uint32_t tw_word(int q);

// The real word (cosine) and imaginary word (negated sine) of entry k.
void tw_entry(int16_t k, double step, std::uint32_t* re, std::uint32_t* im);

#endif
