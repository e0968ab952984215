// The command line: with no option but -C the dialogue asks for the
// answers; with options that give answers there is no dialogue.
#ifndef SAMPGEN_OPTIONS_H
#define SAMPGEN_OPTIONS_H

#include "run.h"

// Reads the options into a (a->form: whether the dialogue is to ask).
// Returns -1 when the run goes on, otherwise the exit status: 0 after
// --help or --version, 2 after a usage error, 1 after a refused value
// (each reported).
int smp_options(int argc, char* argv[], smp_request* a);

#endif
