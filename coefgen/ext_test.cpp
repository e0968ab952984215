// The rounding used where long double is wider than the model's 64 bits,
// checked one size down: long double rounded to 53 bits must give exactly
// what double arithmetic gives, double rounding cases included.
#include "ext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

using ld = long double;

double random_double(std::mt19937_64& gen)
{
    std::uint64_t m = gen() >> 11;
    if (gen() % 2 != 0)  // few bits set: exact ties become common
    {
        const std::uint64_t a = gen();
        const std::uint64_t b = gen();
        m &= a & b;
    }
    m |= std::uint64_t{1} << 52;
    const double v = std::ldexp(static_cast<double>(m), static_cast<int>(gen() % 81) - 40 - 52);
    return gen() % 2 != 0 ? -v : v;
}

TEST(ExtTest, ProductsAndQuotientsMatchDoubleArithmetic)
{
    std::mt19937_64 gen(8);
    for (int i = 0; i < 300000; ++i) {
        const double a = random_double(gen);
        const double b =
            i % 2 != 0 ? random_double(gen) : static_cast<double>(gen() % 65536) - 32768;
        ASSERT_EQ(mul_sig<53>(ld(a), ld(b)), ld(a * b)) << a << " * " << b;
        if (b != 0) {
            ASSERT_EQ(div_sig<53>(ld(a), ld(b)), ld(a / b)) << a << " / " << b;
        }
    }
}

TEST(ExtTest, ModelOperationsAreOneRoundingTo64Bits)
{
    // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits; the 1 is a tie, to even.
    const long double v = std::ldexp(1.0L, 32) + 1;
    EXPECT_EQ(x_mul(v, v), std::ldexp(1.0L, 64) + std::ldexp(1.0L, 33));
    EXPECT_EQ(x_div(1.0L, 3.0L), std::ldexp(static_cast<long double>(0xAAAAAAAAAAAAAAABull), -65));
}

}  // namespace
