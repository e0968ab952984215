#include "fft.h"

#include <cmath>
#include <cstdint>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#elif defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wconversion"
#pragma clang diagnostic ignored "-Wsign-conversion"
#pragma clang diagnostic ignored "-Wshadow"
#pragma clang diagnostic ignored "-Wcast-qual"
#endif
#include <pocketfft_hdronly.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#elif defined(__clang__)
#pragma clang diagnostic pop
#endif

void fft_double(std::complex<double>* x, std::size_t n, bool inverse)
{
    if (n <= 1)
        return;
    const pocketfft::shape_t shape{n};
    const pocketfft::stride_t stride{static_cast<std::ptrdiff_t>(sizeof(std::complex<double>))};
    pocketfft::c2c(shape, stride, stride, {0}, !inverse, x, x, 1.0);
}

namespace {

using pocketfft::detail::util;

constexpr double unit = 0x1p-53;  // the unit roundoff of double

// The sum of the prime factors of n, with multiplicity.
double factor_sum(std::size_t n)
{
    double sum = 0.0;
    for (std::size_t p = 2; p * p <= n; ++p)
        while (n % p == 0) {
            sum += static_cast<double>(p);
            n /= p;
        }
    if (n > 1)
        sum += static_cast<double>(n);
    return sum;
}

// The bound of the library's passes of n points, mixed radix.  Higham
// (Accuracy and Stability of Numerical Algorithms, 2nd ed., thm 24.2): a
// radix-2 Cooley-Tukey FFT of n = 2^t points computed with twiddles of
// relative error mu has ||X' - X||2 <= t eta / (1 - t eta) ||X||2, where
// eta = mu + gamma_4 (sqrt 2 + mu) is about 9u for twiddles of a few ulps
// (the library's are products of two tables of C library cosines, within
// 3u).  ||X||2 = sqrt(n) ||x||2, and each bin's error is at most the norm
// of all of them.  A pass of radix p (the library's 8, 4, 2, 3, 5, 7, 11 and
// generic passes) sums p terms of the same kind, so its error is that of
// about log2 p radix-2 stages, and of at most p - 1 additions for the
// generic ones: weighting each prime factor p by 16u x p covers both with a
// safety factor of 3 or more (radix 2: 32u against 9u), and 4 more such
// units cover the twiddles' own error and the final division of 1 - t eta.
double passes_bound(std::size_t n) { return 16.0 * unit * (factor_sum(n) + 4.0); }

}  // namespace

double fft_double_bound(std::size_t n)
{
    if (n <= 1)
        return 0.0;
    // The library takes Bluestein's algorithm, exactly when this holds (its
    // own test, in its own functions): a chirp multiply, a transform of m
    // points, a product with the chirp's transform, an inverse transform of
    // m points and a chirp multiply.  With ||chirp||oo = 1 and m < 4n, each
    // transform's error is at most passes_bound(m) of sqrt(m) ||x||2 <=
    // 2 sqrt(n) ||x||2, the chirp's transform (computed the same way) adds
    // as much, and the three chirp products 3u each: 32 x passes_bound(m)
    // and 64u leave a margin of more than 4.
    const std::size_t lpf = n < 50 ? 0 : util::largest_prime_factor(n);
    if (lpf * lpf > n) {
        const double comp1 = util::cost_guess(n);
        double comp2 = 2 * util::cost_guess(util::good_size_cmplx(2 * n - 1));
        comp2 *= 1.5;
        if (comp2 < comp1)
            return 32.0 * passes_bound(util::good_size_cmplx(2 * n - 1)) + 64.0 * unit;
    }
    return passes_bound(n);
}
