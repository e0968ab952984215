// The command line: with no option but -C the dialogue asks for the
// answers; with options that give answers there is no dialogue.
#ifndef COEFGEN_OPTIONS_H
#define COEFGEN_OPTIONS_H

#include <cstdint>
#include <string>

#include "format.h"

// The answers, as the dialogue holds them (the point count and the layout
// option: 1 separate files, 2 one interlaced file), and what the options
// add.
struct tw_answers {
    std::int32_t npts;
    int16_t opt;
    bool exact;           // the correctly rounded twiddles of --exact
    int width;            // bits of a value
    data_format format;   // of the files; its width is that of a word
    std::string command;  // the values of the command line, for the heads of files
};

// The largest table of --exact: every power of two up to this many points.
constexpr std::int32_t max_exact_points = 1 << 24;

// Reads the options into a, *dialogue (whether the dialogue is to ask for
// the answers) and dir (the folder of -C, or nullptr).  Returns -1 when the
// run goes on, otherwise the exit status: 0 after --help or --version, 2
// after a usage error, 1 after a refused value (each reported).
int tw_options(int argc, char* argv[], tw_answers* a, bool* dialogue, const char** dir);

#endif
