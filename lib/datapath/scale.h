// The scale of a datapath's output: what its words are of the unscaled
// transform, as the libraries' documentation tabulates it (CMSIS-DSP's
// "input 1.15, output 9.7, 8 bits to upscale" at 256 points), and the
// block exponent of a run counted the same way.
//
// The gain is the nominal one of the path of bin 0, every butterfly's
// output 0 from its untwiddled input, 2^-E c: E counts every right shift
// on that path, --prescale's S, each stage's input shift (2^-K; a
// multiplication by floor((2^(w-1) - 1) / 2^K) counted as 2^-K), its
// --other-shift, its level and output shifts of output 0, the final shift;
// and each constant on it that is no power of two by the power of two
// nearest it (2^(k-1/2) <= m < 2^(k+1/2)): --prescale's C, a division by
// the radix (--input-scale=radix: floor((2^(w-1) - 1) / r) counted as 1 /
// r; 1/3 as 2^-2), a fused sum's --other-scale C over 2^P.  c is what
// those constants are beyond their powers of two (1 where every one is a
// power of two).  A real-input transform adds its split of bins 1 ... N/2
// - 1, (a + b) at 2^-KT times its input scaling, where the butterfly
// form's (a + b) is twice the bin (direct form: the coefficients' 1.0 over
// 2^P), and its inverse's halving of the complex inverse's sum (z of N/2
// points is N/2 times the signal of N) and --real-final-shift.  The
// twiddled inputs' shifts (--twiddled-shift, --twiddle-shift) are not on
// the path: a consistent datapath gives its twiddled inputs the gain of
// its untwiddled one (floor(a/2) +- b floor(w/2): --other-shift=1
// --twiddle-shift=1, one bit), and then every bin that gain; rounding
// moves a word by a few LSB of it.
#ifndef FFTDATA_SCALE_H
#define FFTDATA_SCALE_H

#include <cstdint>
#include <string>

#include "datapath/datapath.h"

// A scale 2^-shift factor (factor 1, or no power of two).
struct dp_gain_of {
    int shift = 0;
    double factor = 1.0;
};

// One stage's, along the path: its shifts that scaling by the data acts
// on (gated: the input shift, the level shift and the output shift of
// output 0), the others (--other-shift and the constants' powers of two)
// and their factor.
struct dp_stage_gain {
    int gated = 0;
    int fixed = 0;
    double factor = 1.0;
};
dp_stage_gain dp_stage_gain_of(const dp_stage& s);

// The prescale's (gated 0).
dp_stage_gain dp_prescale_gain(const dp_prescale& p);

// The output over the unscaled transform, sum over j of x[j] e^(-+2 pi i
// jk / N), of the plan's shifts as given.
dp_gain_of dp_gain(const dp_plan& plan);

// 1 / d (d > 0) as 2^-k times the rest, 2^k the power of two nearest d.
dp_gain_of dp_divided_by(std::int64_t d);

// What the output is, said as the libraries' tables say it: for a gain of
// 2^-E, the shift E back to the unscaled transform (the inverse's: to the
// inverse transform, the sum / N, so E - log2 N), and the output's format
// I.F for an input of 1.(input_width - 1), F = input_width - 1 - E and I =
// the output's width - F.
struct dp_scale_said {
    bool pow2 = true;  // the gain is 2^-E
    int shift = 0;     // E of the sum (where no power of two, the gain is 2^-E factor)
    double factor = 1;
    int upscale = 0;    // the bits to shift up: E, or E - log2 N for the inverse
    int integer = 1;    // I
    int fraction = 15;  // F
    int input_width = 16;
    bool normal = true;  // the inverse's upscale is to the sum / N (n a power of two)
    double divisor = 1;  // the sum / divisor, where no power of two
};

dp_scale_said dp_scale_of(const dp_gain_of& gain, std::int64_t n, bool inverse, int input_width,
                          int output_width);

// The line --show-scale prints: "output 9.7 (input 1.15): the transform /
// 2^8, 8 bits to upscale"; where no power of two, "output: the transform
// / 12, 1.3333 times the transform / 2^4 (no power of two: no fixed-point
// format)".
std::string dp_scale_text(const dp_scale_said& s, bool inverse);

#endif
