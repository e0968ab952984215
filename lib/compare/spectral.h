// The spectral figures of a tone, as IEEE 1241 measures a converter, for
// the expected output and the actual one side by side: the tone's bins
// (the largest of the expected spectrum, and its mirror), its harmonics,
// SFDR, THD, SINAD, ENOB from SINAD and the noise floor.  A tone that is
// not coherent is measured through the window its input carries (one of
// arith/window.h): each component is the sum of its main lobe's bins, and
// the noise floor is taken per bin of the window's noise bandwidth.  Where
// the input carries none and the tone leaks into the bins beside it (it is
// not coherent), both spectra are measured through a Blackman-Harris
// window applied to them here: a window that is a sum of cosines is, on
// the bins, the sum of the spectrum shifted by a bin or more.
#ifndef FFTCMP_SPECTRAL_H
#define FFTCMP_SPECTRAL_H

#include <cstddef>
#include <vector>

#include "arith/window.h"
#include "compare/hints.h"

// The harmonics measured: the 2nd to the 6th.
constexpr int spectral_harmonics = 6;

// The figures of one spectrum.
struct spectral_side {
    double sfdr = 0.0;      // dBc: the tone's largest bin over the largest other one
    std::size_t spur = 0;   // that other bin
    double thd = 0.0;       // dBc: the harmonics' power over the tone's
    double sinad = 0.0;     // dB: the tone's power over all the rest but DC
    double enob = 0.0;      // bits: (SINAD - 1.76) / 6.02
    double floor_db = 0.0;  // dBFS: the mean power of a noise bin, per bin of noise bandwidth
};

struct spectral_result {
    bool tone = false;  // whether the expected spectrum holds a tone (the rest is then unset)
    window_kind window = window_none;
    bool applied = false;                // the window applied here, the tone leaking without one
    std::size_t bin = 0;                 // the tone's bin
    std::size_t mirror = 0;              // its mirror, (N - bin) mod N
    std::vector<std::size_t> harmonics;  // the 2nd to the 6th, h bin mod N, those apart
    spectral_side expected;
    spectral_side actual;
};

// The bins on either side of a component's centre that are its: 0 without
// a window, the window's count of terms with one (its main lobe's
// half-width).
int spectral_lobe(window_kind w);

// The figures of v's expected and actual spectra (v as the hints take it;
// width the words' bits, whose full scale is 2^(W-1)), where the expected
// one holds a tone: its lobes half the power off DC or more, in 8 bins or
// more.
void spectral_of(const hint_input& v, window_kind w, spectral_result* r);

#endif
