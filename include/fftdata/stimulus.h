// Test signals: the words sampgen writes, from the options sampgen takes,
// as a struct.  Without exact, the default mode's sum of up to ten cosines
// of equal amplitude (single-precision time, truncation; the count of
// samples is the time base's); with exact, the exact signal of exactly N
// samples; and with any stimulus (a tone of its own, coherent, complex,
// noise, an impulse, a constant), the stimuli of sampgen --exact.  The
// words are sampgen's, bit for bit.
#ifndef FFTDATA_PUBLIC_STIMULUS_H
#define FFTDATA_PUBLIC_STIMULUS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fftdata/error.h"
#include "fftdata/words.h"

namespace fftdata {

// One wave, in the order given: -f HZ (tone false), or --tone=HZ[,DBFS[,DEG]]
// (tone true: a stimulus, with its level in dB of full scale and its
// phase in degrees, where given).  Values are held as floats, as sampgen
// holds them.
struct wave {
    float hz = 0.0f;
    bool tone = false;
    std::optional<float> dbfs;
    std::optional<float> degrees;
};

struct stimulus_options {
    float rate = 0.0f;           // -r: hertz, above 0
    std::vector<wave> waves;     // -f and --tone, in order
    double samples = 0.0;        // -n: a real (default mode), or with exact a whole number
    int guard = 0;               // -g
    bool exact = false;          // --exact
    int width = 16;              // --width: 4 to 32, with exact
    bool coherent = false;       // --coherent
    bool complex = false;        // --complex
    std::optional<float> noise;  // --noise=DBFS
    std::uint64_t seed = 1;      // --seed
    std::optional<std::uint32_t> impulse;  // --impulse=K
    std::optional<float> dc;               // --dc=VALUE
};

struct stimulus_result {
    // The words: the real parts, and the imaginary parts of a complex
    // signal (zeros for a real one).
    frame words;
    std::uint64_t clamped = 0;  // words clamped to the width
    // With coherent: each wave's frequency as the signal has it, and its
    // cycles in the record.
    std::vector<double> frequencies;
    std::vector<std::int64_t> cycles;
    // What sampgen says on standard error of such a run, each line without
    // "sampgen: " (the bins of --coherent, the words clamped, a count
    // other than the one asked for).
    std::vector<std::string> notes;
};

// The signal; error, with sampgen's message, where sampgen refuses the
// options ("--rate: 0 is not greater than 0").
FFTDATA_API stimulus_result stimulus(const stimulus_options& o);

}  // namespace fftdata

#endif
