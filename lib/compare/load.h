// The words of a comparison: a set of N complex values from two files (the
// real and the imaginary parts) or from one interlaced file, the actual
// set put back in natural order, and the ideal transform that may stand
// for the expected set.
#ifndef FFTCMP_LOAD_H
#define FFTCMP_LOAD_H

#include <cstdint>
#include <string>
#include <vector>

#include "ideal/shift.h"
#include "words/format.h"

// The real and imaginary words of a set, as read.
struct word_set {
    std::vector<std::int32_t> re;
    std::vector<std::int32_t> im;
};

// The most points compared: 2^24.
constexpr std::uint64_t cmp_most_points = std::uint64_t{1} << 24;

// Reads a set from names[0] and names[1] ("-": standard input), or from
// names[0] alone, interlaced (real, imaginary, real, ...) or packed (f's
// pairs); false, reported as "fftcmp: NAME..." when a file cannot be read,
// a line is not a word, a file holds more than cmp_most_points points (the
// reading stops at the first word past them), the two files' counts
// differ or an interlaced file holds an odd count.
// A word of more digits than the width's is refused naming the width they
// make and option ("--width=32"?).
bool load_set(const std::string* names, bool interlaced, const data_format& f, word_set* set,
              const char* option = "--width");

// The input of the ideal transform: names[0] (packed: both parts), and
// names[1] where it is not empty (otherwise zeros: im left empty); false,
// reported, as load_set.
bool load_input(const std::string* names, const data_format& f, word_set* in);

// The files of a set as messages name them: "a.dat, b.dat".
std::string set_names(const std::string* names, int count);

// The ideal transform of the input words x (re, im: zeros where im is
// empty) as the expected values, in LSB of the output: Y[k] = (1 / d) x
// sum of x[n] e^(-+2 pi i kn / N) in double precision, d the divisor of the
// shift schedule.
void ideal_of(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im, double d,
              bool inverse, std::vector<double>* yre, std::vector<double>* yim);

// A bound on how far an error |a - y| that fftcmp computes, a an actual
// word of width bits and y a value of ideal_of, lies from the exact one:
// the transform's own error (fft_double_bound), the quotient's rounding
// and the subtraction's, in LSB.
double ideal_error(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
                   double d, int width);

#endif
