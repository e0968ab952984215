// The fixed-point model: a radix-2 decimation-in-time FFT, exactly this
// datapath.
//
// Registers of W bits; the inputs sign-extended into them, in bit-reversed
// order.  R(v, k) is v shifted right by k bits with the rounding R (v
// itself for k = 0); O is the overflow rule that brings a value into W
// bits.  For stage s = 1 ... log2 N, m = 2^s, h = m / 2, every group
// g = 0, m, 2m, ... and j = 0 ... h - 1: (c, d) = the twiddle values stored
// at index j N / m (c from the real table, d from the imaginary one: cos
// and -sin; (c, -d) for the inverse); a = X[g + j], b = X[g + j + h];
// t = R((b.re c - b.im d, b.re d + b.im c), T - 1) for twiddle values of T
// bits, the sums exact and t kept whole; X[g + j] = O(R(a + t, sh_s)) and
// X[g + j + h] = O(R(a - t, sh_s)).  The output in natural order.
#ifndef FFTREF_FIXED_H
#define FFTREF_FIXED_H

#include <cstdint>
#include <vector>

#include "datapath.h"

struct fixed_setup {
    int width;                // W, of the registers
    int twiddle_width;        // T, of a twiddle value
    rounding round;           // of the stages' shifts
    rounding round_products;  // of the products' shift
    overflow_rule overflow;
    bool inverse;
    std::vector<int> stages;  // sh_s of each stage, first stage first
};

// Runs the datapath over re and im (the input, n a power of two from 2,
// sign-extended to the registers) in place, with the twiddle values c and
// d (n / 2 of each).  overflows[s - 1] is how many parts, real and
// imaginary counted apart, stage s brought into W bits by O.  With
// overflow_error the run stops at the end of the first stage that had one,
// and returns false.
bool fixed_fft(const fixed_setup& setup, const std::int32_t* c, const std::int32_t* d,
               std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
               std::vector<std::int64_t>* overflows);

#endif
