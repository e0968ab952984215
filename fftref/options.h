// The command line of fftref.
#ifndef FFTREF_OPTIONS_H
#define FFTREF_OPTIONS_H

#include <string>

#include "models.h"
#include "signal.h"
#include "words/format.h"

// What a run is asked for.
struct ref_request {
    signal_files signal = {"input.dat", "", fmt_hex, 16, 0};
    int model = model_ideal;  // of ref_models
    model_values values;      // values.interlaced: the output's layout
    fmt_kind out_kind = fmt_hex;
    bool crlf = true;
    std::string command;        // the values of the command line, for the heads of files
    const char* dir = nullptr;  // of -C
    std::string stages_dir;     // of --stages: the memory after each stage is written there
    std::string output;         // of --output: NAME of NAME_real, NAME_imag or NAME; empty: ref
    bool show_scale = false;    // --show-scale: print the output's scale at -n points, and exit
    std::int64_t points = 0;    // the transform's N of -n (0: the input's)
    const dp_preset* show = nullptr;  // of --show-preset: printed with the options given
    bool json = false;                // the run described as one JSON object on standard output
};

// Reads the options into a.  Returns -1 when the run goes on, otherwise the
// exit status: 0 after --help or --version, 2 after a usage error, 1 after
// a refused value.
int ref_options(int argc, char* argv[], ref_request* a);

// The output's files without their extension: ref_real and ref_imag, or
// refs interlaced (into *real alone), or those of --output.
void ref_output(const ref_request& a, std::string* real, std::string* imag);

#endif
