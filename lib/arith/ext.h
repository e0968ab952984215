// Extended-precision arithmetic, of the default mode of sampgen and coefgen.
//
// Every expression of the sample loop and of the twiddle computation is
// evaluated with a 64-bit significand and rounded once, when its result is
// stored (as a float in the sample loop, as a double in the twiddles).
// x_add, x_sub, x_mul and x_div are one such operation each: they return the
// exact result rounded to a 64-bit significand, ties to even, held in a long
// double.
//
// Where long double is the x87 format the hardware does exactly that.  Where
// it is wider (binary128, 113 bits) the operation is done in long double, its
// rounding error is recovered exactly, and both are rounded to 64 bits by
// round_sig; the error term decides the cases where the wide result sits
// exactly on a halfway point of the 64-bit grid.
#ifndef FFTDATA_EXT_H
#define FFTDATA_EXT_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::is_iec559 &&
                  std::numeric_limits<long double>::digits >= 64,
              "long double must be an IEEE format of at least 64 bits");

// s + e rounded to p significant bits, ties to even, where s is a result of
// type T and e its exact rounding error (|e| at most half an ulp of s in T).
template <int p, class T> T round_sig(T s, T e)
{
    if (s == 0 || !std::isfinite(s))
        return s;
    int ex = 0;
    T m = std::frexp(s, &ex);  // s = m * 2^ex, 0.5 <= |m| < 1
    T y = std::ldexp(m, p);    // p bits before the point, the rest after
    T n = std::trunc(y);
    T f = std::fabs(y - n);  // exact
    bool away = false;
    if (f > T(0.5))
        away = true;
    else if (f == T(0.5))
        away = e == 0 ? std::fmod(n, T(2)) != 0 : (e > 0) == (s > 0);
    if (away)
        n += s > 0 ? 1 : -1;
    return std::ldexp(n, ex - p);
}

// The exact sum, product and quotient of a and b, rounded to p bits.
template <int p, class T> T add_sig(T a, T b)
{
    T s = a + b;
    if constexpr (std::numeric_limits<T>::digits == p)
        return s;
    T bb = s - a;
    T e = (a - (s - bb)) + (b - bb);
    return std::isfinite(e) ? round_sig<p>(s, e) : s;
}

template <int p, class T> T mul_sig(T a, T b)
{
    T s = a * b;
    if constexpr (std::numeric_limits<T>::digits == p)
        return s;
    T e = std::fma(a, b, -s);
    return std::isfinite(e) ? round_sig<p>(s, e) : s;
}

template <int p, class T> T div_sig(T a, T b)
{
    T q = a / b;
    if constexpr (std::numeric_limits<T>::digits == p)
        return q;
    T r = std::fma(-q, b, a);  // a - q b, exact
    return std::isfinite(r) ? round_sig<p>(q, r / b) : q;
}

inline long double x_add(long double a, long double b) { return add_sig<64>(a, b); }
inline long double x_sub(long double a, long double b) { return add_sig<64>(a, -b); }
inline long double x_mul(long double a, long double b) { return mul_sig<64>(a, b); }
inline long double x_div(long double a, long double b) { return div_sig<64>(a, b); }

// Rounding to float without the extended step.  A double s within slack
// units in its last place of an exact value v gives the float of the model,
// the float nearest to v rounded to 64 bits, as (float)s whenever s is more
// than slack units away from every halfway point between two floats (and
// within the normal range of floats): then v, its 64-bit rounding and s all
// lie on the same side of that halfway point.  to_float returns false in
// the rare case where it cannot tell; the caller then takes the long way.
// float_clear is its test alone, without branches, for loops that run it
// over many values and settle the few it refuses afterwards.
inline bool float_clear(double s, std::uint64_t slack)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &s, sizeof bits);
    // |s| from 2^-126 up to 2^128: the magnitude's bits within [low, low + span).
    constexpr std::uint64_t low = std::uint64_t{1023 - 126} << 52;
    constexpr std::uint64_t span = std::uint64_t{128 + 126} << 52;
    // The 29 bits under float precision within slack of 100...0.
    constexpr std::uint64_t below = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t half = std::uint64_t{1} << 28;
    const bool normal = (bits & 0x7FFFFFFFFFFFFFFFu) - low < span;
    const bool clear = (bits & below) - (half - slack) > 2 * slack;
    return normal && clear;
}

inline bool to_float(double s, std::uint64_t slack, float* f)
{
    if (!float_clear(s, slack))
        return false;
    *f = static_cast<float>(s);
    return true;
}

// Sets the x87 unit to a 64-bit significand and rounding to nearest, which
// not every C runtime leaves it at; elsewhere there is nothing to set.
void x_init();

#endif
