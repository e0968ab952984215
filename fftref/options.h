// The command line of fftref.
#ifndef FFTREF_OPTIONS_H
#define FFTREF_OPTIONS_H

#include <cstdint>
#include <string>

#include "format.h"
#include "shift.h"

enum ref_model { model_ideal, model_fixed };
enum ref_round { round_floor, round_half_up, round_even };
enum ref_overflow { overflow_saturate, overflow_wrap, overflow_error };

// The largest transform: 2^24 points.
constexpr std::int64_t max_points = std::int64_t{1} << 24;

struct ref_answers {
    std::string input = "input.dat";  // the real part of the signal
    std::string imag;                 // its imaginary part, or none: zeros
    fmt_kind input_format = fmt_hex;
    int input_width = 16;
    std::int64_t npts = 0;    // the count the input must hold, or 0: any
    bool interlaced = false;  // twiddles from twids.dat, output to refs
    fmt_kind twiddle_format = fmt_hex;
    int twiddle_width = 16;  // bits of a twiddle value
    int twiddle_word = 24;   // bits of a twiddle word, the value in its upper bits
    ref_model model = model_ideal;
    bool inverse = false;
    shift_plan shift;
    ref_round round = round_half_up;           // of the stages' shifts
    ref_round round_products = round_half_up;  // of the products' shift
    ref_overflow overflow = overflow_saturate;
    data_format out;      // of the output files; its width is W, the registers'
    std::string command;  // the values of the command line, for the heads of files
};

// Reads the options into a and dir (the folder of -C, or nullptr).
// Returns -1 when the run goes on, otherwise the exit status: 0 after
// --help or --version, 2 after a usage error, 1 after a refused value.
int ref_options(int argc, char* argv[], ref_answers* a, const char** dir);

#endif
