// Coherent sampling: each frequency moved to the nearest M fs / N, M a
// whole number of cycles in the record of N samples, coprime with N, 1 <=
// M < N / 2, and every tone's M its own.
#ifndef SAMPGEN_COHERENT_H
#define SAMPGEN_COHERENT_H

#include <cstdint>

// The M of the frequencies f[0..tones) at fs over n samples, in the order
// given, into m[] (with the sign of f: a negative frequency gets -M).  Of
// two equally near M the smaller; a tone whose nearest M is taken gets the
// nearest free one.  Taken means used by an earlier tone: the same M, or,
// in a real signal (not complex), the same |M|.  false when tone *bad has
// no such M left.
bool coherent_bins(const float f[], int tones, float fs, std::uint32_t n, bool complex,
                   std::int64_t m[], int* bad);

// M fs / N in hertz, rounded to a double.
double coherent_freq(std::int64_t m, float fs, std::uint32_t n);

#endif
