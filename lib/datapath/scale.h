// The scale of a datapath's output: what its words are of the unscaled
// transform, as the libraries' documentation tabulates it (CMSIS-DSP's
// "input 1.15, output 9.7, 8 bits to upscale" at 256 points).
//
// The gain is the nominal one of the path of bin 0, every butterfly's
// output 0 from its untwiddled input: --prescale's C / 2^S, each stage's
// input scaling (2^-K; a multiplication by floor((2^(w-1) - 1) / 2^K)
// counted as 2^-K, one by floor((2^(w-1) - 1) / r) as 1 / r), its
// level and output shifts for output 0, the final shift; a real-input
// transform's split of bins 1 ... N/2 - 1, (a + b) at 2^-KT times its
// input scaling, where the butterfly form's (a + b) is twice the bin
// (direct form: the coefficients' 1.0 over 2^P), and its inverse's halving
// of the complex inverse's sum (z of N/2 points is N/2 times the signal of
// N) and --real-final-shift.  A consistent datapath gives every bin that
// gain; rounding moves a word by a few LSB of it.
#ifndef FFTDATA_SCALE_H
#define FFTDATA_SCALE_H

#include <cstdint>
#include <string>

#include "datapath/datapath.h"

// The output over the unscaled transform, sum over j of x[j] e^(-+2 pi i
// jk / N): a power of two or a fraction, exactly as a double.
double dp_gain(const dp_plan& plan);

// What the output is, said as the libraries' tables say it: for a gain of
// 2^-E, the shift E back to the unscaled transform (the inverse's: to the
// inverse transform, the sum / N, so E - log2 N), and the output's format
// I.F for an input of 1.(input_width - 1), F = input_width - 1 - E and I =
// the output's width - F.
struct dp_scale_said {
    bool pow2 = true;   // the gain is 2^-E
    int shift = 0;      // E of the sum
    int upscale = 0;    // the bits to shift up: E, or E - log2 N for the inverse
    int integer = 1;    // I
    int fraction = 15;  // F
    int input_width = 16;
    bool normal = true;  // the inverse's upscale is to the sum / N (n a power of two)
    double divisor = 1;  // the sum / divisor, where no power of two
};

dp_scale_said dp_scale_of(double gain, std::int64_t n, bool inverse, int input_width,
                          int output_width);

// The line --show-scale prints: "output 9.7 (input 1.15): the transform /
// 2^8, 8 bits to upscale".
std::string dp_scale_text(const dp_scale_said& s, bool inverse);

#endif
