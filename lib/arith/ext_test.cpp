// The rounding of the extended-precision model where long double is wider
// than the model's 64 bits is checked here one size down: long double
// (64 bits, or more) rounded to 53 and to 24 bits must give exactly what
// double and float arithmetic give, double rounding cases included.
#include "arith/ext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

using ld = long double;

// Two doubles whose exact sum, rounded first to 64 bits and then to 53,
// would land on the wrong side: the wide result sits on a halfway point
// of the 53-bit grid that the exact one has passed.
TEST(ExtTest, HalfwayAfterWideRoundingGoesTheExactWay)
{
    const double a = 1.0;
    const double up = std::ldexp(1.0, -53) + std::ldexp(1.0, -80);
    const double down = std::ldexp(1.0, -53) - std::ldexp(1.0, -80);
    EXPECT_EQ(add_sig<53>(ld(a), ld(up)), ld(a + up));
    EXPECT_EQ(add_sig<53>(ld(a), ld(up)), ld(1.0 + std::ldexp(1.0, -52)));
    EXPECT_EQ(add_sig<53>(ld(a), ld(down)), ld(a + down));
    EXPECT_EQ(add_sig<53>(ld(a), ld(-up)), ld(a - up));
    // An exact halfway point still goes to even.
    EXPECT_EQ(add_sig<53>(ld(a), ld(std::ldexp(1.0, -53))), ld(1.0));
    EXPECT_EQ(add_sig<53>(ld(1.0 + std::ldexp(1.0, -52)), ld(std::ldexp(1.0, -53))),
              ld(1.0 + std::ldexp(1.0, -51)));
}

TEST(ExtTest, ZeroInfinityAndNanPassThrough)
{
    const ld inf = INFINITY;
    EXPECT_EQ(add_sig<53>(ld(1), ld(-1)), ld(0));
    EXPECT_EQ(mul_sig<53>(inf, ld(2)), inf);
    EXPECT_EQ(add_sig<53>(inf, ld(1)), inf);
    EXPECT_TRUE(std::isnan(add_sig<53>(inf, -inf)));
    EXPECT_EQ(div_sig<53>(ld(1), inf), ld(0));
}

// Random operands, dense or with few bits set (which makes exact ties
// common), over a wide range of exponents.
template <class F> F random_value(std::mt19937_64& gen)
{
    constexpr int bits = std::numeric_limits<F>::digits;
    std::uint64_t m = gen() >> (64 - bits);
    if (gen() % 2 != 0) {
        const std::uint64_t a = gen();
        const std::uint64_t b = gen();
        m &= a & b;
    }
    m |= std::uint64_t{1} << (bits - 1);
    const int e = static_cast<int>(gen() % 121) - 60;
    const F v = std::ldexp(static_cast<F>(m), e - bits);
    return gen() % 2 != 0 ? -v : v;
}

template <class F> void check_random(int rounds)
{
    constexpr int p = std::numeric_limits<F>::digits;
    std::mt19937_64 gen(20261222);
    for (int i = 0; i < rounds; ++i) {
        const F a = random_value<F>(gen);
        F b = random_value<F>(gen);
        if (i % 3 == 0)  // close exponents, where sums cancel and tie
            b = std::ldexp(b, std::ilogb(a) - std::ilogb(b) - static_cast<int>(gen() % 4));
        ASSERT_EQ(add_sig<p>(ld(a), ld(b)), ld(F(a + b))) << a << " + " << b;
        ASSERT_EQ(mul_sig<p>(ld(a), ld(b)), ld(F(a * b))) << a << " * " << b;
        ASSERT_EQ(div_sig<p>(ld(a), ld(b)), ld(F(a / b))) << a << " / " << b;
    }
}

TEST(ExtTest, MatchesDoubleArithmetic) { check_random<double>(200000); }

TEST(ExtTest, MatchesFloatArithmetic) { check_random<float>(200000); }

TEST(ExtTest, ModelOperationsAreOneRoundingTo64Bits)
{
    // 1 + 2^-64 is halfway between two 64-bit values: ties to even.
    EXPECT_EQ(x_add(1.0L, std::ldexp(1.0L, -64)), 1.0L);
    // 1 + 2^-64 + 2^-70 is past it.
    EXPECT_EQ(x_add(1.0L, std::ldexp(1.0L, -64) + std::ldexp(1.0L, -70)),
              1.0L + std::ldexp(1.0L, -63));
    // 1 - 2^-65 is halfway below 1.
    EXPECT_EQ(x_sub(1.0L, std::ldexp(1.0L, -65)), 1.0L);
    // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits.
    const long double v = std::ldexp(1.0L, 32) + 1;
    EXPECT_EQ(x_mul(v, v), std::ldexp(1.0L, 64) + std::ldexp(1.0L, 33));
    EXPECT_EQ(x_div(1.0L, 3.0L), std::ldexp(static_cast<long double>(0xAAAAAAAAAAAAAAABull), -65));
}

}  // namespace

namespace {

// Products and quotients with a 16-bit integer operand, as the twiddles
// have them, over dense and sparse significands.
double random_double(std::mt19937_64& gen)
{
    std::uint64_t m = gen() >> 11;
    if (gen() % 2 != 0) {
        const std::uint64_t a = gen();
        const std::uint64_t b = gen();
        m &= a & b;
    }
    m |= std::uint64_t{1} << 52;
    const double v = std::ldexp(static_cast<double>(m), static_cast<int>(gen() % 81) - 40 - 52);
    return gen() % 2 != 0 ? -v : v;
}

TEST(ExtTest, ProductsAndQuotientsWithIntegersMatchDoubleArithmetic)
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

}  // namespace
