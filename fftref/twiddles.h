// The twiddle tables that a fixed-point model reads, as coefgen writes
// them: twid_real.dat and twid_imag.dat, or twids.dat interlaced.
#ifndef FFTREF_TWIDDLES_H
#define FFTREF_TWIDDLES_H

#include <cstdint>
#include <vector>

#include "format.h"

// How the tables are written: their layout, the format of their words, the
// bits of a value and of a word (the value in its upper bits).
struct twiddle_files {
    bool interlaced;
    fmt_kind format;
    int width;
    int word;
};

// The twiddle values of an n-point transform, n / 2 of each: c the cosines
// and d the negated sines.  false, reported, when a file cannot be read or
// parsed, holds a count other than n / 2 entries, or a word has bits set
// below its value.
bool read_twiddles(const twiddle_files& t, std::int64_t n, std::vector<std::int32_t>* c,
                   std::vector<std::int32_t>* d);

#endif
