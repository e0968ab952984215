// The discrete Fourier transform in double precision, from pocketfft
// (mixed radix, Bluestein's algorithm for large prime factors), and a
// bound on its error; the one place that library is used.
#ifndef FFTDATA_FFT_H
#define FFTDATA_FFT_H

#include <complex>
#include <cstddef>

// x[k] = sum over j of x[j] e^(-2 pi i jk / n) in place, unscaled; with
// inverse e^(+2 pi i jk / n).  n from 1.
void fft_double(std::complex<double>* x, std::size_t n, bool inverse);

// A bound on every |X'[k] - X[k]| of fft_double, in units of sqrt(n) x
// ||x||2 (the 2-norm of the input, which the transform multiplies by
// sqrt(n)): the error of each bin is at most fft_double_bound(n) x
// sqrt(n) x ||x||2.
double fft_double_bound(std::size_t n);

#endif
