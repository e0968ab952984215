// What the stimuli need of double-double arithmetic beyond common/dd.h:
// the exponential, the square root, and cos and sin of a fraction of a
// turn given as a double-double.  The same +, -, x of dd.h and IEEE sqrt
// (correctly rounded on every platform), nothing of the C library's
// transcendental functions, so the same bits everywhere.
#ifndef SAMPGEN_DDMATH_H
#define SAMPGEN_DDMATH_H

#include "dd.h"

// e^x for |x| below 700, within 2^-98 of it (relative).
dd dd_exp(dd x);

// 10^(db / 20) for db from -400 to 40 (a level in decibels as a factor of
// amplitude), within 2^-97 of it (relative).
dd dd_level(double db);

// The square root of x >= 0, within 2^-103 of it (relative).
dd dd_sqrt(dd x);

// cos and sin of 2 pi x for x in [0, 1] (a fraction of a turn), each
// within 2^-101 plus the effect of x's own error.
void dd_turn(dd x, dd* c, dd* s);

#endif
