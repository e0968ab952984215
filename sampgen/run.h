// A run of sampgen once its answers are in, from the dialogue or from the
// command line: the checks that the run is possible, then the files.
#ifndef SAMPGEN_RUN_H
#define SAMPGEN_RUN_H

#include <cstdint>
#include <string>

#include "format.h"
#include "stim.h"
#include "synth.h"

// The answers, as the dialogue holds them, and what the options add.
struct smp_answers {
    float fsmp;
    int16_t waves;
    float fwv[max_waves];
    float nsmp;
    int16_t guard;
    int16_t format_code;  // the dialogue's: 0 binary, 1 hexadecimal, else no samples
    data_format format;   // of the sample file: its kind, word width and line ends
    bool exact;           // the exact signal of --exact, with count samples
    std::uint32_t count;
    bool stimulus;  // the stimuli of stim.h (with exact): tones, noise, ...
    stim_request stim;
    int jobs;             // threads that compute the samples
    std::string command;  // the values of the command line, for the heads of files
};

// The names under which a refused answer is reported: the questions of the
// dialogue, or the options of the command line.
enum smp_form { form_dialogue, form_options };

// Checks that the run can be made and makes it, in the arithmetic of the
// dialogue or, with a.exact, as the exact signal: the sample file and
// "param.dat" are replaced only once the whole run has succeeded, both at
// once, and a failed or stopped run leaves both as they were.  Returns the
// exit status.
int smp_run(const smp_answers& a, smp_form form);

#endif
