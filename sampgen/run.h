// A run of sampgen once its answers are in, from the dialogue or from the
// command line: the checks that the run is possible, then the files.
#ifndef SAMPGEN_RUN_H
#define SAMPGEN_RUN_H

#include <cstdint>

#include "synth.h"

// The answers, as the dialogue holds them.
struct smp_answers {
    float fsmp;
    int16_t j;
    float fwv[max_waves];
    float nsmp;
    int16_t exp;
    int16_t bin;
    bool exact;  // the exact signal of --exact, with count samples
    std::uint32_t count;
    int jobs;  // threads that compute the samples
};

// The names under which a refused answer is reported: the questions of the
// dialogue, or the options of the command line.
enum smp_form { form_dialogue, form_options };

// Checks that the run can be made and makes it, in the arithmetic of the
// dialogue or, with a.exact, as the exact signal: "input.dat" and
// "param.dat" are replaced only once the whole run has succeeded, both at
// once, and a failed or stopped run leaves both as they were.  Returns the
// exit status.
int smp_run(const smp_answers& a, smp_form form);

#endif
