// The mistakes users most often make, tried where the words differ: the
// actual output in bit-reversed order, scaled by a power of two, negated,
// its real and imaginary parts swapped, conjugated, mirrored, one bin off;
// and, where none fits, what the size and the shape of the error say: a
// dead output, saturation, an overflow that wrapped, one wrong value of a
// stage, a gain that is no power of two, truncation, rounding, or a line
// that says no known mistake fits.
#ifndef FFTCMP_HINTS_H
#define FFTCMP_HINTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The expected values, words (xw) or the ideal transform (xre, xim; then
// xw null), and the actual words as compared (already in natural order
// when bitrev_given).
struct hint_input {
    const double* xre;
    const double* xim;
    const std::int32_t* xwre;
    const std::int32_t* xwim;
    const std::int32_t* are;
    const std::int32_t* aim;
    std::size_t n;
    bool bitrev_given;  // --actual-order=bitrev
    int width;          // bits of an actual word
};

// The hint lines that fit, in a fixed order; none when the error is 0,
// and otherwise at least one.  A mistake undone fits when undoing it
// leaves at most a hundredth of the error power (20 dB less); a model of
// the error (saturation, a gain, ...) fits when it accounts for that much,
// or for at least half of it with only errors of rounding's size left.
std::vector<std::string> find_hints(const hint_input& in);

#endif
