// The command line: with no option but -C the dialogue asks for the
// answers; with options that give answers there is no dialogue.
#ifndef COEFGEN_OPTIONS_H
#define COEFGEN_OPTIONS_H

#include <cstdint>

// The answers, as the dialogue holds them: the point count and the layout
// option (1 separate files, 2 one interlaced file).
struct tw_answers {
    int16_t npts;
    int16_t opt;
    bool exact;  // the correctly rounded twiddles of --exact
};

// Reads the options into a, *dialogue (whether the dialogue is to ask for
// the answers) and dir (the folder of -C, or nullptr).  Returns -1 when the
// run goes on, otherwise the exit status: 0 after --help or --version, 2
// after a usage error, 1 after a refused value (each reported).
int tw_options(int argc, char* argv[], tw_answers* a, bool* dialogue, const char** dir);

#endif
