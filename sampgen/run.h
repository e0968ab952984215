// A run of sampgen once its answers are in, from the dialogue or from the
// command line: the checks that the run is possible, then the files.
#ifndef SAMPGEN_RUN_H
#define SAMPGEN_RUN_H

#include <cstdint>
#include <string>

#include "stimuli/stim.h"
#include "stimuli/synth.h"
#include "words/format.h"

// The names under which a refused answer is reported: the questions of the
// dialogue, or the options of the command line.
enum smp_form { form_dialogue, form_options };

// What a run is asked for: the answers, as the dialogue holds them, and
// what the options add.
struct smp_request {
    float fsmp = 0.0f;
    int16_t waves = 0;
    float fwv[max_waves] = {};
    float nsmp = 0.0f;
    int16_t guard = 0;
    int16_t format_code = 1;  // the dialogue's: 0 binary, 1 hexadecimal, else no samples
    data_format format;       // of the sample file: its kind, word width and line ends
    bool exact = false;       // the exact signal of --exact, with count samples
    std::uint32_t count = 0;
    bool stimulus = false;  // the stimuli of stim.h (with exact): tones, noise, ...
    stim_request stim = {};
    std::uint32_t frames = 0;   // --stream (0: not given, one frame): frame f of seed + f
    int jobs = 1;               // threads that compute the samples
    std::string command;        // the values of the command line, for the heads of files
    const char* dir = nullptr;  // of -C
    smp_form form = form_dialogue;
};

// Checks that the run can be made and makes it, in the arithmetic of the
// dialogue or, with a.exact, as the exact signal: the sample file and
// "param.dat" are replaced only once the whole run has succeeded, both at
// once, and a failed or stopped run leaves both as they were.  Returns the
// exit status.
int smp_run(const smp_request& a);

#endif
