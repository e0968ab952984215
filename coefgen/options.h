// The command line: with no option but -C the dialogue asks for the
// answers; with options that give answers there is no dialogue.
#ifndef COEFGEN_OPTIONS_H
#define COEFGEN_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "exact.h"
#include "twiddle.h"
#include "words/format.h"

// The layouts: twid_real and twid_imag (the dialogue's option 1), twids
// interlaced (option 2), or twids of packed pairs {re, im}.
enum tw_layout { tw_separate, tw_interlaced, tw_packed };
enum tw_decimation { tw_in_time, tw_in_frequency };

// What a run is asked for, by the dialogue or by the options.
struct tw_request {
    std::int32_t npts = 0;
    tw_layout layout = tw_separate;
    bool exact = false;            // the correctly rounded twiddles of --exact
    int width = tw_default_width;  // bits of a value
    tw_scale scale = tw_scale_max;
    // --per-stage: one table a stage of a radix-2 FFT, in the order the
    // stages run when decimating in time or in frequency; each stage's
    // width, one a stage.
    bool per_stage = false;
    tw_decimation decimation = tw_in_time;
    std::vector<int> widths;
    data_format format = {fmt_hex, tw_default_word, true};  // of the files; its width a word's
    std::string command;        // the values of the command line, for the heads of files
    const char* dir = nullptr;  // of -C
    bool dialogue = false;      // the answers are to be asked for
};

// The largest table of --exact: every power of two up to this many points.
constexpr std::int32_t max_exact_points = 1 << 24;

// Reads the options into a.  Returns -1 when the run goes on, otherwise
// the exit status: 0 after --help or --version, 2 after a usage error, 1
// after a refused value (each reported).
int tw_options(int argc, char* argv[], tw_request* a);

#endif
