#include "twiddle.h"

#include <cmath>

#include "ext.h"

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
    if (f >= 0.0) {
        if (f >= 0.5)
            adj = 1;
    } else if (f <= -0.5) {
        adj = -1;
    }
    return static_cast<int>(n) + adj;  // |x| <= 32767
}

std::uint32_t tw_word(int q) { return (static_cast<std::uint32_t>(q) & 0xFFFFu) << 8; }

void tw_entry(int16_t k, double step, std::uint32_t* re, std::uint32_t* im)
{
    const auto theta = static_cast<double>(x_mul(k, step));
    *re = tw_word(tw_quant(std::cos(theta)));
    *im = tw_word(tw_quant(-std::sin(theta)));
}
