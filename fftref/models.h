// fftref's models, one entry of ref_models each, on one interface: which
// counts of points a model takes, and the words it computes from the
// signal's and from plain values.
#ifndef FFTREF_MODELS_H
#define FFTREF_MODELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "datapath.h"
#include "shift.h"
#include "twiddles.h"

// What a model computes from, besides the signal.
struct model_values {
    bool inverse = false;
    shift_plan shift;
    int width = 16;  // W: bits of an output word (and of the fixed model's registers)
    // The fixed model's.
    twiddle_files twiddles = {false, fmt_hex, 16, 24};
    rounding round = round_half_up;           // of the stages' shifts
    rounding round_products = round_half_up;  // of the products' shift
    overflow_rule overflow = overflow_saturate;
};

struct ref_model {
    const char* name;
    // Whether the model takes n points; false, with what it takes in *why
    // ("the fixed model takes ...").
    bool (*takes)(std::int64_t n, std::string* why);
    // The words of the transform of re and im, in place, with the shift of
    // each stage of the schedule; false, reported.
    bool (*run)(const model_values& v, const std::vector<int>& stages,
                std::vector<std::int32_t>* re, std::vector<std::int32_t>* im);
};

enum { model_ideal, model_fixed, model_count };
extern const ref_model ref_models[model_count];

// The models' names, "ideal|fixed", in the order of ref_models.
const char* model_names();

#endif
