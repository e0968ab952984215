/*
 * Turns an entry number into the two quantised halves of a twiddle. ang_step gives the angle of
 * one step, tw_entry multiplies it by k and passes the cosine and the negated sine through
 * tw_quant, and the caller packs each result with tw_word.
 */
#include "twiddle.h"

#include <cmath>

#include "arith/ext.h"
#include "words/format.h"

namespace {

// The full circle: this decimal value as a double, not 2 pi.
constexpr double full_circle = 6.2831852;
constexpr double scale = 32767.0;

}  // namespace

double ang_step(int16_t npts) { return static_cast<double>(x_div(full_circle, npts)); }

int tw_quant(double value)
{
    const auto x = static_cast<double>(x_mul(value, scale));
    const double n = std::trunc(x);
    const double f = x - n;  // exact, with the sign of x
    int adj = 0;
    // For -0.25 the product is -8191.75: n is -8191, f is -0.75, and adj = -1 gives -8192.
    if (f >= 0.0) {
        if (f >= 0.5)
            adj = 1;
    } else if (f <= -0.5) {
        adj = -1;
    }
    return static_cast<int>(n) + adj;  // |x| <= 32767
}

std::int32_t tw_word(std::int32_t q, int width, int word)
{
    // Shifting a 32-bit value by 32 is undefined, so a width of 32 gets its mask directly.
    const std::uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
    return sign_extend((static_cast<std::uint32_t>(q) & mask) << (word - width), word);
}

void tw_entry(int16_t k, double step, std::int32_t* qc, std::int32_t* qs)
{
    const auto theta = static_cast<double>(x_mul(k, step));
    *qc = tw_quant(std::cos(theta));
    *qs = tw_quant(-std::sin(theta));
}
