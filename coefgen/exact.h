// The exact twiddles (--exact): angles 2 pi k / N with pi itself, each
// entry 32767 cos theta and -32767 sin theta correctly rounded to the
// nearest integer, halves away from zero.  The angle is reduced to the
// first octant with integer arithmetic, its cosine and sine are evaluated
// in double-double arithmetic (about 104 bits, with ordinary double
// operations only, so the same on every platform), and the only exact
// halves, at cos or sin = +-1/2, are told by integer tests.
#ifndef COEFGEN_EXACT_H
#define COEFGEN_EXACT_H

#include <cstdint>

// A double-double value hi + lo, |lo| at most half an ulp of hi.
struct dd {
    double hi;
    double lo;
};

// cos and sin of 2 pi k / n (n > 0, 0 <= k < n), each within 1e-30.
void turn_cos_sin(std::int32_t k, std::int32_t n, dd* c, dd* s);

// v rounded to the nearest integer, halves away from zero, from its
// double-double value (exact unless v lies within its error of a half).
int dd_round(dd v);

// The real word and the imaginary word of entry k of an npts-point table.
void tw_exact_entry(std::int32_t k, std::int32_t npts, std::uint32_t* re, std::uint32_t* im);

#endif
