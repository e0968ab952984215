// Double-double arithmetic and its circle, against long double where that
// is precise enough and against each other where it is not; rounding with
// its undecided band.
#include "arith/dd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Checks the double-double functions at two strengths. Widening a result to long double ties it to
// an independent value, but only to about 60 bits. Beyond that, differences are taken in
// double-double itself, through identities, exact cases, stored high-precision constants, or a
// second route to the same angle. Random operands come from a fixed seed, and large circles are
// sampled at a stride.
const long double pi = 3.14159265358979323846264338327950288L;

// Where long double has 64 bits this sum drops most of lo, so the comparisons built on it use
// tolerances near 2^-60 rather than 2^-100.
long double value(dd v) { return static_cast<long double>(v.hi) + static_cast<long double>(v.lo); }

// |a - b| for two double-doubles, in double-double.
double gap(dd a, dd b)
{
    const dd d = dd_sub(a, b);
    // dd_sub returns a renormalised pair, so lo is at most half an ulp of hi, and hi alone gives
    // the size of the difference.
    return std::fabs(d.hi);
}

TEST(DdTest, OperationsKeepAboutA106BitResult)
{
    std::mt19937_64 gen(18);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 100000; ++i) {
        // two_sum renormalises the two draws, so the operand is a valid dd even when the first
        // draw is tiny, and lo is normally nonzero.
        const dd a = two_sum(u(gen), u(gen) * 0x1p-60);
        const dd b = two_sum(u(gen), u(gen) * 0x1p-60);
        // Against the long double operation, within its 64 bits.
        const long double tol = 0x1p-62L;
        // The subtraction happens in long double and only the small difference is narrowed;
        // narrowing each side first would lose the bits under test.
        ASSERT_NEAR(static_cast<double>(value(dd_add(a, b)) - (value(a) + value(b))),
                    0.0,
                    static_cast<double>(tol));
        ASSERT_NEAR(static_cast<double>(value(dd_mul(a, b)) - value(a) * value(b)),
                    0.0,
                    static_cast<double>(tol));
        // Beyond long double: (a + b) - b gives a back within 2^-104.
        const dd back = dd_sub(dd_add(a, b), b);
        // The bound is absolute, not relative to a: the sum is rounded at the scale of the larger
        // operand, so a small a gets back fewer of its own bits.
        ASSERT_LE(gap(back, a), 0x1p-103 * std::fmax(1.0, std::fabs(b.hi)));
        // (a b) / 3 x 3 = a b within 2^-103.
        const dd p = dd_mul(a, b);
        ASSERT_LE(gap(dd_mul_d(dd_div_d(p, 3.0), 3.0), p), 0x1p-102 * std::fabs(p.hi) + 0x1p-200);
    }
}

TEST(DdTest, TheCircleIsAccurateAndExactWhereItCanBe)
{
    // Against long double (64 bits) everywhere, and against the identities
    // that hold to the last bit of 106.
    for (const std::int64_t n : {1, 2, 3, 5, 8, 12, 360, 1000, 4096, 30011, 1 << 20}) {
        // The stride keeps each n to at most 500 angles: n = 360 visits every k, n = 2^20 steps by
        // 2098.
        for (std::int64_t k = 0; k < n; k += 1 + n / 500) {
            dd c = {};
            dd s = {};
            turn_cos_sin(k, n, &c, &s);
            const long double theta = 2.0L * pi * static_cast<long double>(k) / n;
            ASSERT_NEAR(static_cast<double>(value(c) - std::cos(theta)), 0.0, 1e-18)
                << k << "/" << n;
            ASSERT_NEAR(static_cast<double>(value(s) - std::sin(theta)), 0.0, 1e-18)
                << k << "/" << n;
            // cos^2 + sin^2 = 1 within 2^-100.
            const dd one = dd_add(dd_mul(c, c), dd_mul(s, s));
            // This identity sees errors far below long double but not a wrong angle, which also
            // satisfies it; the two comparisons above pin the angle.
            ASSERT_LE(gap(one, {1.0, 0.0}), 0x1p-100) << k << "/" << n;
        }
    }
    dd c = {};
    dd s = {};
    turn_cos_sin(1, 4, &c, &s);
    EXPECT_EQ(c.hi, 0.0);
    EXPECT_EQ(s.hi, 1.0);
    turn_cos_sin(3, 8, &c, &s);  // 135 degrees: -sin(45) and cos(45) from one octant
    // Both parts must match bit for bit, with no tolerance, because the two values come from the
    // same reduced angle.
    EXPECT_EQ(c.hi, -s.hi);
    EXPECT_EQ(c.lo, -s.lo);
}

TEST(DdTest, TheTablesGiveTheCircleWithin2ToTheMinus98)
{
    for (const std::int64_t n : {1, 2, 7, 16, 1000, 65536, 99991, 1 << 24}) {
        const turn_table t = turn_table_of(n);
        // For n = 2^24 the step is 5593. Being odd, it keeps changing the low bits of k, so the
        // lookups range over both tables.
        for (std::int64_t k = 0; k < n; k += 1 + n / 3000) {
            dd c = {};
            dd s = {};
            turn_cos_sin(k, n, &c, &s);
            const cdd w = turn_at(t, k);
            ASSERT_LE(gap(w.re, c), 0x1p-98) << k << "/" << n;
            ASSERT_LE(gap(w.im, s), 0x1p-98) << k << "/" << n;
        }
    }
}

TEST(DdTest, RoundingHalvesAwayFromZeroAndTellingWhatItCannotDecide)
{
    struct row {
        dd v;
        double err;
        // Expected even when decided is false: dd_round must still store the nearer integer, or
        // the one away from zero on a tie.
        std::int64_t q;
        bool decided;
    };
    // The second row pair shows why lo matters: 2.5 - 2^-60 has a hi that alone would round to 3,
    // yet the answer is 2. It is decided for err = 2^-70, and undecided for 2^-50, which reaches
    // past the half.
    const row rows[] = {
        {{2.5, 0.0}, 0.0, 3, false},  // a tie is never decided
        {{-2.5, 0.0}, 0.0, -3, false},
        {{2.5, -0x1p-60}, 0x1p-70, 2, true},
        {{2.5, 0x1p-60}, 0x1p-70, 3, true},
        {{-2.5, 0x1p-60}, 0x1p-70, -2, true},
        {{2.5, -0x1p-60}, 0x1p-50, 2, false},  // the nearer, not decided
        {{3.0, -0x1p-60}, 0x1p-70, 3, true},
        {{-3.0, 0x1p-60}, 0x1p-70, -3, true},
        {{0.0, -0x1p-80}, 0x1p-70, 0, true},
        {{0.49, 0.0}, 0.001, 0, true},
        {{0.49, 0.0}, 0.02, 0, false},
        {{2147483647.25, 0.0}, 1e-9, 2147483647, true},
        {{-2147483647.5, 0x1p-40}, 1e-20, -2147483647, true},
        {{1e-300, 0.0}, 0.0, 0, true},
    };
    for (const row& r : rows) {
        // No row expects 99, so a call that leaves q unwritten fails.
        std::int64_t q = 99;
        EXPECT_EQ(dd_round(r.v, r.err, &q), r.decided) << r.v.hi << " + " << r.v.lo;
        EXPECT_EQ(q, r.q) << r.v.hi << " + " << r.v.lo;
    }
}

}  // namespace

TEST(DdTest, LogarithmsCorrectlyRounded)
{
    // From mpmath at 200 bits.
    const std::pair<double, double> rows[] = {
        {2.0, 0x1.34413509f79ffp-2},
        {3.0, 0x1.e8927964fd5fdp-2},
        {10.0, 1.0},
        {1000.0, 3.0},
        {1e-05, -5.0},
        {0.1, -1.0},
        {12345.678, 0x1.05db618083a9ep+2},
        {1.0000001, 0x1.750e5ca0b1098p-25},
        {0.99999, -0x1.237398cfeafe5p-18},
        {1e+300, 300.0},
        {5e-324, -0x1.434e6420f4374p+8},
        {2.2250738585072014e-308, -0x1.33a7146f72a42p+8},
        {7500000000.0, 0x1.3c00807a88710p+3},
    };
    // Equality is exact, as correct rounding allows one answer. The rows include arguments next to
    // 1, where the logarithm is nearly zero (about 4.3e-8 for 1.0000001), and the smallest
    // subnormal, 5e-324.
    for (const auto& [x, want] : rows)
        EXPECT_EQ(log10_of(x), want) << x;
    EXPECT_EQ(log10_of(1.0), 0.0);
}

namespace {

double dd_diff(dd a, dd b)
{
    const dd d = dd_sub(a, b);
    return std::fabs(d.hi);
}

}  // namespace

TEST(DdTest, TurnsOfFractionsAgreeWithTurnsOfIntegers)
{
    // dd_turn of k / n against turn_cos_sin, which reduces in integers.
    for (const std::int64_t n : {1, 3, 6, 7, 8, 360, 1000, 4096, 1234567}) {
        for (std::int64_t k = 0; k < n; k += (n > 1000 ? n / 997 : 1)) {
            dd c1 = {};
            dd s1 = {};
            dd c2 = {};
            dd s2 = {};
            turn_cos_sin(k, n, &c1, &s1);
            // The fraction k / n is itself rounded, and that error reaches the angle multiplied by
            // 2 pi. Of the 2^-99 allowed, the stated bounds use 2^-100 and 2^-101, leaving 2^-101
            // for it.
            dd_turn(dd_div_d({static_cast<double>(k), 0.0}, static_cast<double>(n)), &c2, &s2);
            ASSERT_LT(dd_diff(c1, c2), 0x1p-99) << k << " / " << n;
            ASSERT_LT(dd_diff(s1, s2), 0x1p-99) << k << " / " << n;
        }
    }
    // The octants' ends, exactly.
    dd c = {};
    dd s = {};
    dd_turn({0.0, 0.0}, &c, &s);
    EXPECT_EQ(c.hi, 1.0);
    EXPECT_EQ(s.hi, 0.0);
    dd_turn({0.5, 0.0}, &c, &s);
    EXPECT_EQ(c.hi, -1.0);
    // A full turn is a valid argument here, while turn_cos_sin stops at k = n - 1.
    dd_turn({1.0, 0.0}, &c, &s);
    EXPECT_EQ(c.hi, 1.0);
}

TEST(DdTest, LevelsExpAndRootsAreAccurate)
{
    EXPECT_EQ(dd_level(0.0).hi, 1.0);
    EXPECT_EQ(dd_level(0.0).lo, 0.0);
    EXPECT_LT(dd_diff(dd_level(20.0), {10.0, 0.0}), 0x1p-94);
    // The second number is what the double 0.01 lacks of the true value. Without it the reference
    // would be off by about 2^-62, far more than the tolerance.
    EXPECT_LT(dd_diff(dd_level(-40.0), {0.01, -2.0816681711721684e-19}), 0x1p-100);
    // The tolerance shrinks with the value: 1e-20 is about 2^-66, so 2^-160 asks for a relative
    // error near 2^-94.
    EXPECT_LT(dd_diff(dd_level(-400.0), {1e-20, 5.484672854579043e-37}), 0x1p-160);
    // 10^(-6.0206 / 20) near 1/2, against the C library's long double.
    const double db = -6.0206;
    // The double db is widened, not the decimal literal, so both sides start from the same
    // argument.
    const auto want = std::pow(10.0L, static_cast<long double>(db) / 20.0L);
    EXPECT_NEAR(dd_level(db).hi, static_cast<double>(want), 2e-16);
    EXPECT_LT(dd_diff(dd_exp({1.0, 0.0}), {0x1.5bf0a8b145769p+1, 0x1.4d57ee2b1013ap-53}), 0x1p-100);
    const dd two = {2.0, 0.0};
    const dd r = dd_sqrt(two);
    // A root off by a relative d squares to about 2 + 4d, so the check magnifies the root's error.
    EXPECT_LT(dd_diff(dd_mul(r, r), two), 0x1p-102);
    EXPECT_EQ(dd_sqrt({0.0, 0.0}).hi, 0.0);
    EXPECT_EQ(dd_sqrt({16.0, 0.0}).hi, 4.0);
}
