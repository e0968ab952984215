// The discrete Fourier transform in double precision, from pocketfft's
// passes (mixed radix), and a bound on its error; the one place that
// library is used.  A large transform is split in two (n = rows x cols,
// each part a pocketfft transform that stays in the cache), and one of a
// large prime factor goes through Bluestein's algorithm on such a split
// size in the caller's buffer: no buffer of the transform's size but the
// caller's, and half one for Bluestein's chirp.
#ifndef FFTDATA_FFT_H
#define FFTDATA_FFT_H

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

// Where a transform leaves its bins: X[k] at (k % rows) x cols + k / rows
// (rows = 1: in natural order).
struct fft_layout {
    std::size_t rows;
    std::size_t cols;
};

struct fft_parts;

// What a transform of n points needs besides its buffer, made once (for
// Bluestein's algorithm, the transform of its chirp: make the plan before
// the buffer, and the memory of the two never adds up to more than the
// buffer and the half of it that the plan keeps).
struct fft_plan {
    std::size_t n = 0;
    bool inverse = false;
    bool real = false;     // of a real signal: a transform of n / 2 points
    std::size_t rows = 0;  // the points of the transform made: n, or n / 2
    std::size_t room = 0;  // the entries of the buffer: n, or Bluestein's size
    fft_layout layout = {1, 0};
    std::shared_ptr<const fft_parts> parts;
};

// x[k] = sum over j of x[j] e^(-2 pi i jk / n), unscaled; with inverse
// e^(+2 pi i jk / n).  n from 1.
fft_plan fft_plan_of(std::size_t n, bool inverse);

// The same for a real signal of an even n: the transform of n / 2 complex
// points z[j] = x[2j] + i x[2j + 1], the bins of x taken from it by
// fft_real_bin.
fft_plan fft_plan_real(std::size_t n, bool inverse);

// The transform of x[0..n) in place (of a real plan, of z[0..n/2)), x holding plan.room entries
// (those beyond n are overwritten); the bins are left as plan.layout says, in x[0..n).
void fft_run(const fft_plan& plan, std::complex<double>* x);

// Bin k of a real plan, 0 <= k <= n / 2, from a = Z[k] and b = Z[h - k]
// of the transform that fft_run made (indices mod h = n / 2) and w = w^k:
// (a + conj b) / 2 + w (a - conj b) / 2i for w = e^(-+2 pi i / n); bin
// n - k is its conjugate.  w^k = row[k % rows] x col[k / rows] of
// fft_real_turns, for the layout's rows.
inline std::complex<double> fft_real_combine(std::complex<double> a, std::complex<double> b,
                                             std::complex<double> w)
{
    const double br = b.real();
    const double bi = -b.imag();
    const double er = 0.5 * (a.real() + br);
    const double ei = 0.5 * (a.imag() + bi);
    const double orr = 0.5 * (a.imag() - bi);  // (a - conj b) / 2i
    const double oi = -0.5 * (a.real() - br);
    return {er + (w.real() * orr - w.imag() * oi), ei + (w.real() * oi + w.imag() * orr)};
}

struct fft_real_turns {
    std::vector<std::complex<double>> row;  // w^r, r < rows
    std::vector<std::complex<double>> col;  // w^(rows c), c <= cols
};
fft_real_turns fft_real_turns_of(const fft_plan& plan);

// The position of bin k of the transform made in its layout.
inline std::size_t fft_place(fft_layout s, std::size_t k)
{
    return (k % s.rows) * s.cols + k / s.rows;
}

// The transform of x[0..n) in place, in natural order: the library's own,
// whole (its buffers, its Bluestein's algorithm), for fftcmp's expected
// values, whose bits stay as they were.
void fft_double(std::complex<double>* x, std::size_t n, bool inverse);

// A bound on every |X'[k] - X[k]| of fft_run, in units of sqrt(n) x
// ||x||2 (the 2-norm of the input, which the transform multiplies by
// sqrt(n)): the error of each bin is at most fft_plan_bound(n) x sqrt(n) x
// ||x||2.
double fft_plan_bound(std::size_t n);

// The same of fft_double.
double fft_double_bound(std::size_t n);

// The same for fft_real_combine: the bound of n / 2 points for each of the
// two bins of Z a bin takes, and the combination's own rounding.
double fft_real_bound(std::size_t n);

#endif
