// fftref's models, one entry of ref_models each, on one interface: which
// counts of points a model takes, the widths of its words, and the words
// it computes from the signal's and from plain values.
#ifndef FFTREF_MODELS_H
#define FFTREF_MODELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "datapath/datapath.h"
#include "datapath/request.h"
#include "fftdata/scale.h"

// What a model computes from, besides the signal: the values of the
// library's request (datapath/request.h); interlaced is also the output's
// layout, and input_width the signal's.  A real-input transform
// (split.real): n real words in (forward) or out (inverse), its complex
// part of n/2 points and the split stage.
using model_values = dp_values;

// What a run of the fixed model did, for the note, the exponent's file
// and --json: each stage's radix, shift (as the data chose it, where it
// did) and counts, and the block exponent; and the output's scale.
struct run_account {
    struct stage {
        int radix;
        int shift;
        dp_counts counts;
    };
    std::vector<stage> stages;
    bool data_scaled = false;  // some stage's --scaling is not fixed
    int exponent = 0;
    std::vector<int> exponents;  // of each frame (exponent: the last's, as the shifts)
    dp_counts final_shift;
    bool scaled = false;  // the scale is known
    fftdata::output_scale scale;
};

struct ref_model {
    const char* name;
    // Whether the model takes n points; false, with what it takes in *why
    // ("the fixed model takes ...").
    bool (*takes)(const model_values& v, std::int64_t n, std::string* why);
    // The widths of the words: widths->back() the output's; for the fixed
    // model also those of its memory, before the first stage and after
    // each.  false, with why, where the values describe no transform of n
    // points.
    bool (*widths)(const model_values& v, std::int64_t n, std::vector<int>* widths,
                   std::string* why);
    // The words of the transforms of n points of re and im, frames of them
    // back to back (one plan for all), in place, with the shift of each
    // stage of the schedule (the fixed model's observer sees its memory
    // after each stage); false, reported.  The inverse of a real-input
    // transform leaves its real words in re, im empty.
    bool (*run)(const model_values& v, std::int64_t n, std::int64_t frames,
                std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
                const dp_observer* observer, run_account* account);
    // The scale of the output at n points (--show-scale); false, reported.
    bool (*scale)(const model_values& v, std::int64_t n, fftdata::output_scale* scale);
};

// Whether some stage of the fixed model's datapath of n points has a
// scaling decided by the data (its run then tells a block exponent).
bool model_data_scaled(const model_values& v, std::int64_t n);

enum { model_ideal, model_fixed, model_count };
extern const ref_model ref_models[model_count];

// The models' names, "ideal|fixed", in the order of ref_models.
const char* model_names();

#endif
