// The fixed-point datapath of an FFT, bit for bit: the words of fftref
// --model=fixed, from a preset's name (a library's datapath), from the
// option text fftref takes ("--radix=4 --decimation=frequency ..."), or
// from the options as a struct.  The plan of an N-point transform (its
// stages and twiddles) is built once, when the datapath is made; run()
// then transforms one frame after another with it.
//
//     fftdata::datapath dp("--preset=cmsis-cfft-q15", 1024);
//     for (const fftdata::frame& x : frames) {
//         const fftdata::run_result r = dp.run(x);   // r.words: the output
//         ...
//     }
//
// The generic options, the presets and the LIST grammar are fftref's
// (docs/datapath.md, fftref(1)).  Twiddles from files (--twiddles=files,
// the textbook default) are read from the current folder when the
// datapath is made, as fftref reads them.
#ifndef FFTDATA_PUBLIC_DATAPATH_H
#define FFTDATA_PUBLIC_DATAPATH_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fftdata/error.h"
#include "fftdata/scale.h"
#include "fftdata/words.h"

namespace fftdata {

// fftref's options of the datapath, each field the value of the option of
// its name as fftref takes it ("" : not given): radix "4", round
// "half-up", output_shift "[1],2", ...  The field more holds any further
// option text, for options newer than these fields.
struct datapath_options {
    std::string preset;
    int input_width = 0;  // 0: 16, or the preset's
    int width = 0;        // 0: the input width, or the preset's
    bool inverse = false;
    bool interlaced = false;  // -i: the twiddle files interlaced (twids.dat)
    std::string shift;
    std::string radix, radices, radix2_stage, decimation, memory_order, output_order;
    std::string stage_widths, adder_width;
    std::string twiddles, twiddle_format, twiddle_width, word, twiddle_scale, twiddle_round,
        twiddle_bias, twiddle_sine, twiddle_tables, twiddle_layout, twiddle_length,
        trivial_twiddles;
    std::string input_shift, input_scale, level_shift, output_shift, final_shift;
    std::string twiddle_shift, twiddled_shift, other_shift, other_scale, prescale, scaling;
    std::string products, product_shift, round, round_products;
    std::string overflow, overflow_inner, inverse_by;
    // A real-input transform (--real) and its split stage's options.
    bool real = false;
    std::string bins, inverse_bins;
    std::string split, split_dc, split_twiddles, split_twiddle_width, split_twiddle_scale,
        split_twiddle_round, split_twiddle_bias, split_input_shift, split_input_scale,
        split_output_shift, split_products, split_product_shift, split_round, split_round_products,
        real_final_shift, real_final_overflow;
    std::string more;

    // The same options as one option text, as fftref's command line takes
    // them (each value quoted where a shell would split it).
    FFTDATA_API std::string text() const;
};

// Of a stage (or the final shift): how many values its rules brought into
// range.
struct stage_counts {
    std::int64_t outputs = 0;  // by --overflow, at its outputs
    std::int64_t inner = 0;    // by --overflow-inner
    std::int64_t adders = 0;   // wrapped at --adder-width
};

struct run_result {
    frame words;                       // the output, in --output-order, of the last stage's width
    std::vector<stage_counts> stages;  // one a stage, in execution order
    stage_counts final_shift;
    stage_counts prescale;      // --prescale's words
    stage_counts conjugations;  // --inverse-by=conjugate's negations
    stage_counts split;         // a real-input transform's split (or merge) stage
    stage_counts real_final;    // its inverse's --real-final-shift
    // The right shift each stage applied to its values (its input's, the
    // second level's and output 0's; where its --scaling is the data's, as
    // the data chose), and the block exponent E, their sum and the final
    // shift's: the output approximates the transform / 2^E.  Of a stream,
    // the last frame's, and exponents holds each frame's E.
    std::vector<int> shifts;
    std::optional<int> exponent;
    std::vector<int> exponents;
    // What fftref says on standard error of such a run, each line without
    // "fftref: " ("stage 3: 12 values saturated").
    std::vector<std::string> notes;
};

// One stage of the plan, in execution order.
struct stage_info {
    int radix;
    std::int64_t span;  // the points of its groups
    int width_in;       // bits of its inputs
    int width;          // bits of its outputs
    int twiddle_width;
    bool scaled_by_data;  // its --scaling is not fixed: its shifts are the data's
};

class FFTDATA_API datapath {
public:
    // The datapath of the option text (or a preset's name alone,
    // "cmsis-cfft-q15") for transforms of points points; error, with
    // fftref's message, where fftref refuses the options or the count.
    datapath(const std::string& options, std::size_t points);
    datapath(const datapath_options& options, std::size_t points);

    std::size_t points() const;
    int input_width() const;   // bits of an input word
    int output_width() const;  // bits of an output word
    // The stages of the complex part (of a real-input transform, of N/2
    // points: its split stage is not among them).
    const std::vector<stage_info>& stages() const;
    // A real-input transform: forward, points real words in (x.im empty or
    // zeros) and the bins of its layout out; inverse, the bins in and points
    // real words out (the words' im empty).  The words of a frame in and
    // out: points, or the layout's count.
    bool real() const;
    real_layout layout() const;
    std::size_t input_words() const;
    std::size_t output_words() const;
    // The output's scale (fftref --show-scale); of a run whose --scaling
    // the data chose, that of its block exponent E, 2^-E.
    output_scale scale() const;
    output_scale scale(int exponent) const;
    // The fftref command line that gives these words ("fftref --model=fixed
    // --input-width=16 --width=16 ...").
    std::string command() const;

    // The transform of x (input_words() words; an empty im: zeros), each
    // word within the input width; error where x does not fit, or where
    // --overflow=error refuses the run (the error's lines: the notes
    // before the refusal, then the refusal).  Safe to call from several
    // threads at once.
    run_result run(const frame& x) const;
    // The same into r, its vectors reused from call to call; or x's own
    // vectors made r's words, without a copy.
    void run(const frame& x, run_result* r) const;
    void run(frame&& x, run_result* r) const;

    // Called with the memory before the first stage (stage 0: the input as
    // the datapath holds it) and after each stage, in the datapath's own
    // order, its words of width bits: what fftref --stages writes.  false
    // ends the run: an error.
    using stage_observer =
        std::function<bool(int stage, int width, const std::vector<std::int32_t>& re,
                           const std::vector<std::int32_t>& im)>;
    void run(const frame& x, run_result* r, const stage_observer& observe) const;
    void run(frame&& x, run_result* r, const stage_observer& observe) const;

    // A stream: x holds frames of input_words() words back to back, each
    // transformed with the plan; r->words the outputs back to back, the
    // counts summed over the frames, the notes over them ("stage 3: 120
    // values saturated, in 5 of 256 frames"); a refusal names its frame.
    run_result run_frames(const frame& x) const;
    void run_frames(const frame& x, run_result* r) const;
    void run_frames(frame&& x, run_result* r) const;

    struct plan;  // the library's own
    // The datapath of a plan the library made.
    static datapath of(std::shared_ptr<const plan> p);

private:
    datapath() = default;
    void run_on(frame&& x, run_result* r, const stage_observer* observe) const;
    std::shared_ptr<const plan> plan_;
};

// The points of a transform of the option text whose input frame holds
// words words: words, or of the inverse of a real-input transform the N
// of a spectrum of that many words in its layout; error where there is
// none or the option text is refused.
FFTDATA_API std::size_t datapath_points(const std::string& options, std::size_t words);

// The names of the presets, in fftref's order.
FFTDATA_API std::vector<std::string> preset_names();

}  // namespace fftdata

#endif
