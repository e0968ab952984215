// Real signals and their spectra: the layouts in which a real-input FFT
// writes the bins of N real points (and its inverse reads them), and the
// ideal real transform in both directions, every word correctly rounded.
//
// The spectrum X of N real points (N even) is Hermitian, X[N - k] =
// conj X[k], with X[0] and X[N/2] real: bins 0 ... N/2 hold it all.
//  - half: bins 0 ... N/2, N/2 + 1 complex words;
//  - full: bins 0 ... N - 1, the upper half the mirror of the lower;
//  - packed: bins 0 ... N/2 - 1, N/2 words, bin 0's imaginary part holding
//    the real part of bin N/2.
#ifndef FFTDATA_REAL_H
#define FFTDATA_REAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ideal/ideal.h"

enum real_layout { real_half, real_full, real_packed };

// The names of the layouts, in the order of real_layout.
constexpr const char real_layout_names[] = "half|full|packed";

// The layout's name, as --bins takes it; and why a spectrum of that many
// words is none of the layout: "5 words: no spectrum of a real signal in
// the packed layout (N/2 + 1 words for half, N for full, N/2 for packed;
// N even, from 2)".
const char* real_layout_name(real_layout layout);
std::string real_words_refused(real_layout layout, std::size_t words);

// The complex words of the spectrum of n real points in the layout.
std::size_t real_words(real_layout layout, std::size_t n);

// The n of a spectrum of that many words in the layout; false where there
// is none (n must be even, from 2).
bool real_points(real_layout layout, std::size_t words, std::size_t* n);

// The bins 0 ... n/2 of a spectrum in the layout, as the inverse reads
// them: the mirror of full is not read; the imaginary parts of bins 0 and
// n/2 are as the layout gives them (packed: 0).
void real_unpack(real_layout layout, std::size_t n, const std::vector<std::int32_t>& re,
                 const std::vector<std::int32_t>& im, std::vector<std::int32_t>* half_re,
                 std::vector<std::int32_t>* half_im);

// The ideal transform of n real points x (n even, from 2): Y[k] = (1 / D)
// sum over j of x[j] e^(-2 pi i jk / n), its words in the layout, each
// correctly rounded and saturated to width bits as ideal_fft's; stats of
// the words written.
void ideal_real(const std::vector<std::int32_t>& x, double divisor, int width, real_layout layout,
                std::vector<std::int32_t>* out_re, std::vector<std::int32_t>* out_im,
                ideal_stats* stats);

// The ideal inverse of the bins 0 ... n/2 of a real signal's spectrum
// (half_re, half_im: n/2 + 1 words): y[j] = (1 / D) sum over k < n of X[k]
// e^(+2 pi i jk / n), X extended by its mirror, the imaginary parts of
// bins 0 and n/2 taken as 0 (as a real signal's are); n real words, each
// correctly rounded and saturated to width bits.
void ideal_real_inverse(const std::vector<std::int32_t>& half_re,
                        const std::vector<std::int32_t>& half_im, double divisor, int width,
                        std::vector<std::int32_t>* out, ideal_stats* stats);

#endif
