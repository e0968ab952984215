// The ideal model: Y[k] = (1 / D) sum over j of x[j] e^(-+2 pi i jk / n),
// every part rounded to the nearest integer, halves away from zero, and
// saturated to words of W bits; each the correctly rounded value of the
// exact sum, the same on every platform.
#ifndef FFTREF_IDEAL_H
#define FFTREF_IDEAL_H

#include <cstddef>
#include <cstdint>
#include <vector>

// What it took to decide the words.
struct ideal_stats {
    std::int64_t undecided = 0;  // parts that double precision left open
    bool whole = false;          // recomputed by a whole transform, not bin by bin
    std::int64_t ties = 0;       // parts on a half, rounded away from zero
    std::int64_t saturated = 0;  // parts beyond the range of a word, brought to its end
};

// The words of Y into out_re and out_im; divisor is D (a power of two, or n
// for other n), width is W.  The input's words are std::int32_t, or
// std::int64_t of magnitude at most 2^31 (a spectrum extended by its
// mirror).  stats->saturated counts the parts of the bins below counted.
template <typename W>
void ideal_fft(const std::vector<W>& re, const std::vector<W>& im, bool inverse, double divisor,
               int width, std::vector<std::int32_t>* out_re, std::vector<std::int32_t>* out_im,
               ideal_stats* stats, std::size_t counted = SIZE_MAX);

#endif
