// The input of fftref: the signal's words and the twiddle tables, read
// through the format layer and checked.
#ifndef FFTREF_TABLES_H
#define FFTREF_TABLES_H

#include <cstdint>
#include <vector>

#include "options.h"

// The signal: re from a.input, im from a.imag or zeros; false, reported,
// when a file cannot be read or parsed, holds no word, more than
// max_points, not a.npts words (where given), or the two differ in count.
bool read_signal(const ref_answers& a, std::vector<std::int32_t>* re,
                 std::vector<std::int32_t>* im);

// The twiddle values of an n-point transform, n / 2 of each: c the cosines
// and d the negated sines, from twid_real.dat and twid_imag.dat or from
// twids.dat interlaced; each word of a.twiddle_word bits, its value in the
// upper a.twiddle_width bits.  false, reported, when a file cannot be read
// or parsed, holds a count other than n / 2 entries, or a word has bits set
// below its value.
bool read_twiddles(const ref_answers& a, std::int64_t n, std::vector<std::int32_t>* c,
                   std::vector<std::int32_t>* d);

#endif
