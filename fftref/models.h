// fftref's models, one entry of ref_models each, on one interface: which
// counts of points a model takes, the widths of its words, and the words
// it computes from the signal's and from plain values.
#ifndef FFTREF_MODELS_H
#define FFTREF_MODELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "datapath/datapath.h"
#include "datapath/presets.h"
#include "datapath/scale.h"
#include "datapath/split.h"
#include "ideal/shift.h"

// What a model computes from, besides the signal.
struct model_values {
    bool inverse = false;
    shift_plan shift;
    int width = 16;           // W: bits of an output word (and of the fixed model's registers)
    bool interlaced = false;  // the output's layout (and the twiddle files', by default)
    // The fixed model's: its datapath, whose output shifts come from
    // --shift where from_shift, and the preset it started from, if any.
    dp_options datapath;
    bool from_shift = true;
    const dp_preset* preset = nullptr;
    // A real-input transform: n real words in (forward) or out (inverse),
    // its complex part of n/2 points and the split stage.
    split_options split;
};

// What a run of the fixed model did, for the note, the exponent's file
// and --json: each stage's radix, shift (as the data chose it, where it
// did) and counts, and the block exponent.
struct run_account {
    struct stage {
        int radix;
        int shift;
        dp_counts counts;
    };
    std::vector<stage> stages;
    bool data_scaled = false;  // some stage's --scaling is not fixed
    int exponent = 0;
    dp_counts final_shift;
};

// The gain of the model at n points (its output over the unscaled
// transform, datapath/scale.h) and the output's width; false, with why,
// where the values describe no transform of n points.
bool model_gain(int model, const model_values& v, std::int64_t n, dp_gain_of* gain, int* width,
                std::string* why);

// The words of the input of a transform of n points: forward n, the
// inverse of a real-input transform the words of its spectrum's layout.
std::size_t model_words(const model_values& v, std::int64_t n);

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
    // The words of the transform of re and im, in place, with the shift of
    // each stage of the schedule (the fixed model's observer sees its
    // memory after each stage); false, reported.  The inverse of a
    // real-input transform leaves its real words in re, im empty.
    bool (*run)(const model_values& v, const std::vector<int>& stages,
                std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
                const dp_observer* observer, run_account* account);
};

// Whether some stage of the fixed model's datapath of n points has a
// scaling decided by the data (its run then tells a block exponent).
bool model_data_scaled(const model_values& v, std::int64_t n);

enum { model_ideal, model_fixed, model_count };
extern const ref_model ref_models[model_count];

// The models' names, "ideal|fixed", in the order of ref_models.
const char* model_names();

#endif
