// The datapaths of fixed-point FFTs that people ship, each nothing but a
// set of the generic options of datapath.h (and the width of the input
// words), with the sizes the library takes and its reason for refusing
// the others.
#ifndef FFTDATA_PRESETS_H
#define FFTDATA_PRESETS_H

#include <cstdint>
#include <string>
#include <vector>

#include "datapath/datapath.h"

struct dp_preset {
    const char* name;
    const char* about;  // what the datapath is, in a line
    int input_width;
    dp_options options;
    // The sizes the library takes: from least to most, powers of two (of
    // 4 where fours) unless the options' radices make any size, and why
    // no others.
    std::int64_t least;
    std::int64_t most;
    bool fours;
    const char* refusal;
};

// The presets, in the order of --preset's names.
const std::vector<dp_preset>& dp_presets();

// The preset of that name, or null.
const dp_preset* dp_preset_named(const char* name);

// The presets' names, "textbook-radix2|kissfft-int16|...".
const char* dp_preset_names();

// Whether the library takes n points; false, with what it takes in *why,
// a sentence that ends in the sizes ("arm_cfft_q15 (cmsis-cfft-q15) has
// tables for a power of two from 16 to 4096").
bool dp_preset_takes(const dp_preset& p, std::int64_t n, std::string* why);

// The preset as one command line: "fftref --model=fixed --input-width=16
// --width=16 ...".
std::string dp_preset_command(const dp_preset& p);

#endif
