// The ideal transform: Y[k] = 2^-S sum over n of x[n] e^(-+2 pi i kn / N),
// S of the shift schedule (N and 1 for "all" and "none" where N is no power
// of two), for any N from 1 to 2^24: as words, every part the correctly
// rounded value of the exact sum (halves away from zero) saturated to the
// width, the words of fftref --model=ideal; or as doubles, in double
// precision, what fftcmp --ideal compares with.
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
};

struct ideal_result {
    frame words;
    std::int64_t saturated = 0;  // parts brought to the ends of the width
    std::int64_t ties = 0;       // parts on a half, rounded away from zero
    // What fftref says on standard error ("3 words saturated to 16 bits").
    std::vector<std::string> notes;
};

// The words; error where the schedule does not fit N or x is empty.
FFTDATA_API ideal_result ideal(const frame& x, const ideal_options& o = {});

// The values in double precision (o.width not used), in LSB of the output.
struct ideal_values {
    std::vector<double> re;
    std::vector<double> im;
};
FFTDATA_API ideal_values ideal_doubles(const frame& x, const ideal_options& o = {});

}  // namespace fftdata

#endif
