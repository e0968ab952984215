// What the fixed model is asked for, as fftref's command line asks it:
// the generic options (options.h) and the model's own (a preset under
// them, the direction, the shift schedule, the widths of the input and of
// the registers, the twiddle files' layout), with the checks of the values
// together; read from the option text of the public API
// (include/fftdata/datapath.h) by the programs' parser.
#ifndef FFTDATA_DATAPATH_REQUEST_H
#define FFTDATA_DATAPATH_REQUEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cmdline.h"
#include "datapath/datapath.h"
#include "datapath/presets.h"
#include "datapath/split.h"
#include "ideal/shift.h"

// The values: the output shifts come from --shift where from_shift, and
// preset is the one the datapath started from, if any; split, a
// real-input transform's (n real words in, or out of the inverse; its
// complex part of n/2 points and the split stage).
struct dp_values {
    bool inverse = false;
    shift_plan shift;
    int input_width = 16;
    int width = 16;           // W: bits of an output word (and of the registers)
    bool interlaced = false;  // -i: the twiddle files' layout, by default
    dp_options datapath;
    bool from_shift = true;
    const dp_preset* preset = nullptr;
    split_options split;
};

// The preset of that name (null: --preset's) under the options given (a
// program's check, before the values are taken); v lies at base in the
// request.
void dp_take_preset(const cli_args& args, void* request, std::size_t base,
                    const char* name = nullptr);

// What the values say together, once all are taken (a program's finish);
// model_fixed: whether the fixed model is asked for.  -1, or the status
// after reporting.
int dp_check(const cli_args& args, dp_values* v, bool model_fixed);

// The option text of the public API ("--preset=kissfft-int16 --inverse",
// "--radix=4 '--output-shift=[1],2'", or a line of --show-preset, its
// leading "fftref" taken as the program's name), split as a shell splits
// words, into *v: the datapath's options alone, each refused as fftref
// refuses it.  false where one is refused (reported).
bool dp_parse_text(const std::string& text, dp_values* v);

// The fixed model's datapath: the options as given, the registers, the
// direction and, where they come from --shift, the output shifts of the
// schedule.
dp_options dp_datapath_of(const dp_values& v);

// The fixed model's datapath of n points, *o, and the options of its
// split, *s (s->real: a real-input transform, o then its complex part of
// n/2 points, the schedule's shifts but the last, which is the split's
// where its own is not given).
void dp_parts_of(const dp_values& v, std::int64_t n, dp_options* o, split_options* s);

// The fixed model's plan of n points (a real-input transform's: its
// complex part of n/2, the schedule's shifts but the last, which is the
// split's where its own is not given); false, with why, where the values
// describe none.  The twiddles are not read (twiddle_files.h).
bool dp_plan_values(const dp_values& v, std::int64_t n, dp_plan* plan, std::string* why);

// The fftref command line that gives the words of the fixed model of n
// points ("fftref --model=fixed --input-width=16 --width=16 ...").
std::string dp_values_command(const dp_values& v, std::int64_t n);

// The layout of a real-input transform's spectrum: the forward's output,
// the inverse's input.
real_layout dp_real_layout(const dp_values& v);

// The words of a transform of n points: those of its input (the
// inverse of a real-input transform, its spectrum's layout's; otherwise
// n) and of its output (the forward's, the layout's).
std::size_t dp_input_words(const dp_values& v, std::int64_t n);
std::size_t dp_output_words(const dp_values& v, std::int64_t n);

// Whether the fixed model of v takes n points; false, with what it takes
// in *why.
bool dp_takes(const dp_values& v, std::int64_t n, std::string* why);

#endif
