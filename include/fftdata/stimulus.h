// Test signals: the words sampgen writes, from the options sampgen takes,
// as a struct.  Without exact, the default mode's sum of up to ten cosines
// of equal amplitude (single-precision time, truncation; the count of
// samples is the time base's); with exact, the exact signal of exactly N
// samples; and with any stimulus (a tone of its own, coherent, complex,
// noise, an impulse, a constant), the stimuli of sampgen --exact.  The
// words are sampgen's, bit for bit.
#ifndef FFTDATA_PUBLIC_STIMULUS_H
#define FFTDATA_PUBLIC_STIMULUS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    std::string window = "none";  // --window: none, hann, hamming, blackman-harris, flat-top
    // The values of sampgen's dialogue (run without options): its messages
    // name its questions ("number of samples: ..."), any count of waves
    // from 0 is taken, and no note is told.
    bool dialogue = false;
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
    // With a window: its coherent gain and noise bandwidth (in bins) over
    // the samples, each correctly rounded (none of no samples; no
    // bandwidth where the window sums to 0).
    std::optional<double> window_gain;
    std::optional<double> window_bandwidth;
    // What sampgen says on standard error of such a run, each line without
    // "sampgen: " (the bins of --coherent, the words clamped, a count
    // other than the one asked for, the waves that alias).
    std::vector<std::string> notes;
};

// The signal; error, with sampgen's message, where sampgen refuses the
// options ("--rate: 0 is not greater than 0").
FFTDATA_API stimulus_result stimulus(const stimulus_options& o);

// A stream of frames of the signal, sampgen --stream=M: frame f the same
// signal with the noise of seed o.seed + f, its samples numbered from 0
// (a window over each frame), made frame after frame, or whole as the
// lines of the files sampgen writes.
class FFTDATA_API stimulus_stream {
public:
    // M frames (more than one needs exact); error as stimulus()'s, before
    // any word is made.
    explicit stimulus_stream(const stimulus_options& o, std::uint64_t frames = 1);

    std::uint64_t frames() const;
    std::uint64_t samples() const;  // of a frame
    bool complex() const;           // the words have imaginary parts
    // The signal's figures (frequencies, cycles, the window's); its notes,
    // and clamped over the frames, once the last frame is made.
    const stimulus_result& about() const;

    // The next frame's words; error past the last.
    frame next();

    // Every frame not yet made, back to back, as the lines of a file of
    // the format (the words of a file of frames() x samples() words, f.width
    // their width), computed block by block on jobs threads (1: the
    // calling thread alone; the bytes are the same for any count) and
    // handed in order to put(part, text, bytes, words): part 0 the real
    // parts (packed: the pairs), 1 the imaginary parts of a complex signal
    // (not packed).  false where put returned false (the rest not made).
    using line_sink =
        std::function<bool(int part, const char* text, std::size_t bytes, std::size_t words)>;
    bool lines(const word_format& f, int jobs, const line_sink& put);

    struct state;  // the library's own

private:
    std::shared_ptr<state> state_;
};

}  // namespace fftdata

#endif
