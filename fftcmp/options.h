// The command line: the operands (four files, or two interlaced ones), how
// their words are read, the ideal transform that may stand for the expected
// files, and what passes; or the input of --fit.
#ifndef FFTCMP_OPTIONS_H
#define FFTCMP_OPTIONS_H

#include <cstdint>
#include <string>

#include "arith/window.h"
#include "datapath/datapath.h"
#include "datapath/presets.h"
#include "ideal/shift.h"
#include "words/format.h"

enum cmp_order { order_natural, order_bitrev };

// What a run is asked for.
struct cmp_request {
    // The operands as given: expected real, imaginary, actual real,
    // imaginary; with -i expected and actual alone; with --ideal the actual
    // ones alone.
    std::string names[4];
    int count = 0;                    // operands given
    bool interlaced = false;          // -i
    bool packed = false;              // --packed: one file a set (and INPUT), {re, im} a line
    fmt_kind kind = fmt_hex;          // --format of the operands
    int width = 16;                   // --width
    cmp_order order = order_natural;  // --actual-order
    // --ideal: the input of the transform, its format, width, imaginary
    // part (empty: zeros), shift schedule and direction.
    std::string ideal;
    std::string imag;
    fmt_kind input_kind = fmt_hex;
    int input_width = 16;
    shift_plan shift;
    std::string exponent;  // --exponent: E, or the file whose first line is E; empty: none
    bool inverse = false;
    // --real: INPUT a real signal, the actual set its bins in the layout of
    // --bins (a real_layout); with --inverse INPUT the bins, the actual set
    // the N real words (one operand).
    bool real = false;
    int bins = 0;
    // --fit: the input whose transform the actual words are, the datapath
    // to be found (its part as --ideal's: imag, input_kind, input_width,
    // inverse).
    std::string fit;
    // --frames, --points: the sets streams of frames back to back, M
    // frames of N points (each 0: from the files' length), compared frame
    // by frame.
    std::uint64_t frames = 0;
    std::uint64_t points = 0;
    double tolerance = 0.0;  // LSB
    bool has_tolerance = false;
    bool has_min_snr = false;
    double min_snr = 0.0;  // dB
    bool json = false;
    bool quiet = false;
    window_kind window = window_none;  // --window: the window the input of a tone carries
    std::string html;                  // --html: the page's file, or none
    const char* dir = nullptr;         // of -C
    // --stages: the folder of the expected memories (the operand the
    // actual one's), and the datapath that made them, as fftref takes it:
    // its options, over a preset's where one is given; its output shifts
    // from --shift where from_shift.
    std::string stages;
    dp_options datapath;
    const dp_preset* preset = nullptr;
    bool from_shift = true;
};

// Reads the options and operands into a.  Returns -1 when the run goes
// on, otherwise the exit status: 0 after --help or --version, 2 after a
// usage error (reported).
int cmp_options(int argc, char* argv[], cmp_request* a);

#endif
