// The comparison itself, in one pass over the 2N words (the real and the
// imaginary part of each bin, real first): the words that differ, the
// largest error, the error and signal powers, SNR and ENOB.
#ifndef FFTCMP_COMPARE_H
#define FFTCMP_COMPARE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compare/load.h"

constexpr std::size_t listed = 10;  // words a report lists

// One word and its error.
struct word_error {
    double lsb = 0.0;  // |actual - expected|
    std::size_t bin = 0;
    int part = 0;  // 0 real, 1 imaginary
    double expected = 0.0;
    std::int32_t actual = 0;
};

struct cmp_result {
    std::size_t points = 0;
    std::uint64_t differ = 0;       // words that differ (against words)
    word_error max;                 // the largest error, the first of equal ones
    std::vector<word_error> first;  // the first differing words, or the largest errors
    double signal = 0.0;            // the expected power, sum of squares
    double noise = 0.0;             // the error power, sum of squares
    double rms = 0.0;               // LSB
    double snr = 0.0;               // dB; inf when bit-exact, -inf when no signal
    double enob = 0.0;              // bits
};

// Expected words against actual ones: counts equal.
void compare_words(const word_set& x, const word_set& a, cmp_result* r);

// The ideal transform (yre, yim) against actual words: the largest errors
// listed in first, largest first.
void compare_ideal(const std::vector<double>& yre, const std::vector<double>& yim,
                   const word_set& a, cmp_result* r);

// Whether the run passes: every error within tolerance, and the SNR at
// least min_snr when has_min_snr.
bool cmp_passes(const cmp_result& r, double tolerance, bool has_min_snr, double min_snr);

#endif
