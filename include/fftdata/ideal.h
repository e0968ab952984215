// The ideal transform: Y[k] = 2^-S sum over n of x[n] e^(-+2 pi i kn / N),
// S of the shift schedule (N and 1 for "all" and "none" where N is no power
// of two), for any N from 1 to 2^24: as words, every part the correctly
// rounded value of the exact sum (halves away from zero) saturated to the
// width, the words of fftref --model=ideal; or as doubles, in double
// precision, what fftcmp --ideal compares with.  A real-input transform
// (fftref --real): forward, N real words in and their spectrum's bins
// out in a layout (words.h); inverse, the bins in the layout in and N
// real words out, the spectrum extended by its mirror and the imaginary
// parts of bins 0 and N/2 taken as 0.
#ifndef FFTDATA_PUBLIC_IDEAL_H
#define FFTDATA_PUBLIC_IDEAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "fftdata/error.h"
#include "fftdata/words.h"

namespace fftdata {

struct ideal_options {
    bool inverse = false;       // e^(+2 pi i kn / N)
    std::string shift = "all";  // all, none, a digit 0 to 3 a stage, or total:S
    int width = 16;             // bits of an output word, 2 to 32
    // A real-input transform (forward: x.im empty or zeros; inverse: the
    // words' im empty) and the layout of its spectrum: the forward's
    // output, the inverse's input.
    bool real = false;
    real_layout layout = real_layout::half;
};

struct ideal_result {
    frame words;
    std::int64_t saturated = 0;  // parts brought to the ends of the width
    std::int64_t ties = 0;       // parts on a half, rounded away from zero
    // What fftref says on standard error ("3 words saturated to 16 bits").
    std::vector<std::string> notes;
};

// The words; error where the schedule does not fit N or x is empty (a
// real-input transform: where x holds no real signal of an even N, or no
// spectrum of one in the layout).
FFTDATA_API ideal_result ideal(const frame& x, const ideal_options& o = {});

// The values in double precision (o.width not used), in LSB of the output
// (of a real inverse, im empty).
struct ideal_values {
    std::vector<double> re;
    std::vector<double> im;
};
FFTDATA_API ideal_values ideal_doubles(const frame& x, const ideal_options& o = {});

// The points N of a transform whose input holds words words: words, or of
// the inverse of a real-input transform the N of a spectrum of that many
// words in the layout; error where there is none.
FFTDATA_API std::size_t ideal_points(std::size_t words, const ideal_options& o = {});

}  // namespace fftdata

#endif
