// The scale of a transform's output: what its words are of the unscaled
// transform, sum over j of x[j] e^(-+2 pi i jk / N), said as the
// libraries' documentation tabulates it (CMSIS-DSP's "input 1.15, output
// 9.7, 8 bits to upscale" at 256 points): fftref --show-scale and the
// "scale" of its --json.
#ifndef FFTDATA_PUBLIC_SCALE_H
#define FFTDATA_PUBLIC_SCALE_H

#include <cstddef>
#include <string>

#include "fftdata/error.h"
#include "fftdata/ideal.h"

namespace fftdata {

struct output_scale {
    double gain = 1.0;  // the output over the unscaled transform (exact)
    // Where the gain is 2^-shift: the shift back to the unscaled transform
    // (E of the transform / 2^E), the bits to shift up (the inverse's: to
    // the inverse transform, the sum / N, E - log2 N) and the output's
    // format I.F for an input of 1.(input width - 1).
    bool pow2 = true;
    int shift = 0;
    int upscale = 0;
    int integer = 1;
    int fraction = 15;
    // Where no power of two: the sum / divisor, the gain 2^-shift factor
    // (each constant on bin 0's path that is no power of two counted by the
    // power of two nearest it, its rest in factor; a constant of 0 on the
    // path: factor 0, divisor infinite).
    double divisor = 1.0;
    double factor = 1.0;
    // fftref --show-scale's line: "output 9.7 (input 1.15): the transform
    // / 2^8, 8 bits to upscale".
    std::string text;
};

// The scale of the datapath of the option text (as fftdata::datapath
// takes it) at points, its plan made without its twiddles (no file is
// read); error as the datapath's.
FFTDATA_API output_scale scale_of(const std::string& options, std::size_t points);

// The scale of the ideal transform of o at points, its input words of
// input_width bits.
FFTDATA_API output_scale ideal_scale(const ideal_options& o, std::size_t points,
                                     int input_width = 16);

}  // namespace fftdata

#endif
