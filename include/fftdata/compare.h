// The comparison of an FFT's output, the actual words, with the expected
// ones or with the ideal transform of its input: fftcmp's report as
// values (the words that differ, the largest and rms error, SNR, ENOB, the
// words listed, the hints, the verdict) and as fftcmp prints it, in text
// or as its --json line.  Streams: M frames compared frame by frame (the
// figures over all and of each frame, the first frame, word and bin that
// differ).  Real-input transforms against their ideal.
//
// The order of the arguments is (actual, expected), as a testbench's
// check reads; fftcmp's operands are expected, then actual.
#ifndef FFTDATA_PUBLIC_COMPARE_H
#define FFTDATA_PUBLIC_COMPARE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fftdata/error.h"
#include "fftdata/words.h"

namespace fftdata {

struct compare_options {
    int width = 16;                   // bits of an actual word (and an expected one)
    std::optional<double> tolerance;  // LSB; default 0 (bit-exact), with the ideal half an LSB
    std::optional<double> min_snr;    // dB
    bool actual_bitrev = false;       // the actual words in bit-reversed order
    // Against the ideal transform of the input: its direction and shift
    // schedule (as fftcmp's --inverse and --shift).
    bool inverse = false;
    std::string shift = "all";
    // The window the input of a tone carries, for the spectral figures:
    // none, hann, hamming, blackman-harris or flat-top (fftcmp's --window).
    std::string window = "none";
    // The files the words came from, as the report names them (--json's
    // "files"); none by default.
    std::vector<std::string> files;
    // Against the ideal of a real-input transform (fftcmp --real): forward,
    // the input N real words and the actual words its bins in the layout;
    // inverse, the input the bins in the layout and the actual words the N
    // real ones (an empty im: zeros).
    bool real = false;
    real_layout layout = real_layout::half;
    // A stream (fftcmp --frames, --points): the actual words (and the
    // expected ones, or the input) frames of points words each, back to
    // back, compared frame by frame; 0: one frame.
    std::size_t points = 0;
    // Against the ideal / 2^E (fftcmp --exponent, as shift "total:E"): one
    // E for every frame, or one a frame; empty: shift.
    std::vector<int> exponents;
    // How the messages name the sets ("a.dat, b.dat"): the input's files,
    // the expected set's and the actual set's; empty: unnamed.
    std::string input_names, expected_names, actual_names;
    // Keep the values compared of the frame shown (comparison::values).
    bool values = false;
};

// One word and its error.
struct word_error {
    double lsb = 0.0;  // |actual - expected|
    std::size_t bin = 0;
    int part = 0;  // 0 the real part, 1 the imaginary part
    double expected = 0.0;
    std::int32_t actual = 0;
    std::size_t frame = 0;  // of a stream
};

// Of a stream: one frame's figures and verdict.
struct frame_figures {
    std::uint64_t differ = 0;  // against words
    word_error max_error;
    double rms_error = 0.0;
    double snr_db = 0.0;
    double enob = 0.0;
    bool pass = false;
};

// Of a stream: the first word that differs (against words), its frame,
// its place among the frame's 2 N words (re, im in turn), its bin.
struct stream_word {
    std::size_t frame = 0;
    std::size_t word = 0;
    std::size_t bin = 0;
    int part = 0;
};

// The values compared of one frame: the expected words (against words) or
// the ideal in LSB of the output (against the ideal), and the actual
// words in natural order.
struct compared_values {
    frame expected;
    std::vector<double> ideal_re, ideal_im;
    frame actual;
};

// The spectral figures of a tone (IEEE 1241) of one spectrum.
struct spectral_side {
    double sfdr_dbc = 0.0;  // the tone's largest bin over the largest other one
    std::size_t spur_bin = 0;
    double thd_dbc = 0.0;           // the harmonics' power over the tone's
    double sinad_db = 0.0;          // the tone's power over all the rest but DC
    double enob = 0.0;              // (SINAD - 1.76) / 6.02
    double noise_floor_dbfs = 0.0;  // a noise bin's mean power, per bin of noise bandwidth
};

// Where the expected spectrum holds a tone: its bins, the window, and the
// figures of the expected output and the actual one.
struct spectral_figures {
    std::string window;
    // The window applied here to both spectra (blackman-harris): the tone
    // leaks into the bins beside it and the input carries no window.
    bool applied = false;
    double coherent_gain = 1.0;
    double noise_bandwidth = 1.0;  // in bins
    std::size_t tone_bin = 0;
    std::size_t mirror_bin = 0;
    std::vector<std::size_t> harmonics;  // the 2nd to the 6th, those apart
    spectral_side expected;
    spectral_side actual;
};

// The report, with the keys of fftcmp --json.
struct comparison {
    bool ideal = false;        // against the ideal transform
    std::size_t points = 0;    // of a frame
    std::size_t words = 0;     // 2 points, of every frame
    std::uint64_t differ = 0;  // words that differ (against words)
    double share = 0.0;        // of the words, in percent
    word_error max_error;
    double rms_error = 0.0;  // LSB
    double snr_db = 0.0;     // infinite where bit-exact
    double enob = 0.0;
    std::vector<word_error> first;   // the first differing words; with the ideal the largest errors
    std::vector<std::string> hints;  // the mistakes that fit
    std::optional<spectral_figures> spectral;  // where the expected output holds a tone
    bool pass = false;                         // the verdict
    std::vector<std::string> files;
    // A stream (o.points given; frames 0 where not): its frames, those that
    // fail, the first differing word, each frame's figures; the hints and
    // the spectral figures are those of the frame shown, the first that
    // fails (or the first).
    std::size_t frames = 0;
    std::size_t frames_failed = 0;
    std::optional<stream_word> first_difference;
    std::vector<frame_figures> per_frame;
    std::size_t shown = 0;
    std::optional<compared_values> values;  // of the frame shown, where o.values
};

// Actual words against expected ones (as many points); error where the
// counts differ or a frame is empty.  Frames given as rvalues are
// compared without a copy.
FFTDATA_API comparison compare(const frame& actual, const frame& expected,
                               const compare_options& o = {});
FFTDATA_API comparison compare(frame&& actual, frame&& expected, const compare_options& o = {});
// Actual words against the ideal transform of input (of a stream, each
// frame against that of its own frame of the input).
FFTDATA_API comparison compare_ideal(const frame& actual, const frame& input,
                                     const compare_options& o = {});
FFTDATA_API comparison compare_ideal(frame&& actual, const frame& input,
                                     const compare_options& o = {});

// The report as fftcmp prints it: its lines, and its one --json line (each
// ended by a line feed).
FFTDATA_API std::string text(const comparison& c);
FFTDATA_API std::string json(const comparison& c);

}  // namespace fftdata

#endif
