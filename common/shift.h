// The shift schedule of an FFT: the right shift after each radix-2 stage,
// as --shift gives it: "all" (1 every stage), "none" (0 every stage) or one
// digit 0 to 3 a stage, first stage first.
#ifndef FFTDATA_SHIFT_H
#define FFTDATA_SHIFT_H

#include <cstdint>
#include <string>
#include <vector>

#include "bits.h"

enum shift_kind { shift_all, shift_none, shift_digits };

struct shift_plan {
    shift_kind kind = shift_all;
    std::string digits;  // for kind digits
};

// The schedule s names; false when it is none ("all", "none" or digits 0
// to 3).
bool shift_of_name(const char* s, shift_plan* plan);

// The shift of each of the log2 n stages of an n-point transform into
// *stages; false, with *why set, when the schedule does not fit n (digits
// for an n that is not a power of two, or not log2 n of them).
bool shift_stages(const shift_plan& plan, std::int64_t n, std::vector<int>* stages,
                  std::string* why);

// What the whole transform is divided by, exactly: 2^(the total shift, up
// to 3 log2 n) for a power
// of two; for another n, n ("all") or 1 ("none").  The schedule fits n.
double shift_divisor(const shift_plan& plan, std::int64_t n);

#endif
