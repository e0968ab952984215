#include "arith/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using cplx = std::complex<double>;

// The transform by direct sums in long double, with angles reduced
// exactly (jk mod n): far closer to the truth than the bound.
std::vector<std::complex<long double>> direct(const std::vector<cplx>& x, bool inverse)
{
    const std::size_t n = x.size();
    std::vector<std::complex<long double>> y(n);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const long double a = 2 * pi * static_cast<long double>((j * k) % n) /
                                  static_cast<long double>(n) * (inverse ? 1 : -1);
            sum += std::complex<long double>(x[j]) * std::complex<long double>(cosl(a), sinl(a));
        }
        y[k] = sum;
    }
    return y;
}

}  // namespace

TEST(FftTest, EveryBinWithinItsBound)
{
    std::mt19937 gen(5);
    // Powers of two, mixed radix, a generic pass, and primes that go to
    // Bluestein's algorithm.
    for (const std::size_t n :
         {1u, 2u, 3u, 8u, 12u, 60u, 64u, 97u, 210u, 256u, 331u, 509u, 1000u, 1021u, 1024u}) {
        std::vector<cplx> x(n);
        double norm = 0.0;
        for (cplx& v : x) {
            v = {static_cast<double>(static_cast<int>(gen() % 65536) - 32768),
                 static_cast<double>(static_cast<int>(gen() % 65536) - 32768)};
            norm += std::norm(v);
        }
        for (const bool inverse : {false, true}) {
            std::vector<cplx> y = x;
            fft_double(y.data(), n, inverse);
            const auto want = direct(x, inverse);
            const double bound =
                fft_double_bound(n) * std::sqrt(static_cast<double>(n)) * std::sqrt(norm);
            double worst = 0.0;
            for (std::size_t k = 0; k < n; ++k)
                worst = std::max(
                    worst,
                    static_cast<double>(std::abs(std::complex<long double>(y[k]) - want[k])));
            EXPECT_LE(worst, bound) << n;
            // The bound is safe, not loose beyond use: far below an LSB.
            EXPECT_LT(bound, 1e-3) << n;
        }
    }
}

// The large transforms: split in two (a power of two, mixed radix, a prime
// number of columns) and Bluestein's algorithm of our own (a prime, twice
// a prime), forward and inverse, a sample of bins against direct sums.
TEST(FftTest, LargeTransformsWithinTheirBound)
{
    std::mt19937 gen(7);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (const std::size_t n : {65536u, 107520u, 65584u, 65537u, 131074u}) {
        std::vector<cplx> x(n);
        double norm = 0.0;
        for (cplx& v : x) {
            v = {static_cast<double>(static_cast<int>(gen() % 65536) - 32768),
                 static_cast<double>(static_cast<int>(gen() % 65536) - 32768)};
            norm += std::norm(v);
        }
        const double bound =
            fft_plan_bound(n) * std::sqrt(static_cast<double>(n)) * std::sqrt(norm);
        EXPECT_LT(bound, 1e-2) << n;
        for (const bool inverse : {false, true}) {
            const fft_plan plan = fft_plan_of(n, inverse);
            std::vector<cplx> laid(plan.room);
            std::copy(x.begin(), x.end(), laid.begin());
            fft_run(plan, laid.data());
            std::vector<cplx> y(n);
            for (std::size_t k = 0; k < n; ++k)
                y[k] = laid[fft_place(plan.layout, k)];
            for (const std::size_t k : {std::size_t{0}, std::size_t{1}, n / 3, n / 2 + 1, n - 1}) {
                std::complex<long double> sum = 0;
                for (std::size_t j = 0; j < n; ++j) {
                    const long double a = 2 * pi * static_cast<long double>((j * k) % n) /
                                          static_cast<long double>(n) * (inverse ? 1 : -1);
                    sum += std::complex<long double>(x[j]) *
                           std::complex<long double>(cosl(a), sinl(a));
                }
                EXPECT_LE(static_cast<double>(std::abs(std::complex<long double>(y[k]) - sum)),
                          bound)
                    << n << " " << k;
                // Far within it: the bound is safe, the transform right.
                EXPECT_LT(static_cast<double>(std::abs(std::complex<long double>(y[k]) - sum)),
                          1e-3 * bound + 1e-6)
                    << n << " " << k;
            }
        }
    }
}
