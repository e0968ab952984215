// The exact twiddles (--exact): angles 2 pi k / N with pi itself, each
// entry S cos theta and -S sin theta correctly rounded to the nearest
// integer, halves away from zero, S the scale of 1.0: 2^(width - 1) - 1
// (the default), 2^(width - 1) (its +1 kept as 2^(width - 1) - 1) or
// 2^(width - 2).  The
// cosines and sines come from the double-double circle of the library
// (about 100 bits, with ordinary double operations only, so the same on
// every platform), and the only exact halves, at cos or sin = +-1/2, are
// told by integer tests.
#ifndef COEFGEN_EXACT_H
#define COEFGEN_EXACT_H

#include <cstdint>

#include "arith/dd.h"

// The value of 1.0, as --scale names it.
enum tw_scale { tw_scale_max, tw_scale_full, tw_scale_half };
constexpr const char tw_scale_names[] = "max|full|half";

// What every entry of one table needs.
struct tw_exact {
    std::int32_t npts;
    int width;     // bits of a value
    tw_scale kind;
    double scale;  // S
    turn_table circle;
};

tw_exact tw_exact_of(std::int32_t npts, int width, tw_scale kind = tw_scale_max);

// The quantised real value (cosine) and imaginary value (negated sine) of
// entry k; false where the rounding cannot be decided at this precision,
// which no table has been found to need.
bool tw_exact_entry(const tw_exact& t, std::int32_t k, std::int32_t* qc, std::int32_t* qs);

#endif
