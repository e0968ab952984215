// The shift schedule of an FFT: the right shift after each radix-2 stage,
// as --shift gives it: "all" (1 every stage), "none" (0 every stage), one
// digit 0 to 3 a stage, first stage first, or "total:S", the whole
// transform's shift S in one value, for a model that has no stages (the
// ideal transform, divided by 2^S, for any number of points).
#ifndef FFTDATA_SHIFT_H
#define FFTDATA_SHIFT_H

#include <cstdint>
#include <string>
#include <vector>

#include "arith/bits.h"

enum shift_kind { shift_all, shift_none, shift_digits, shift_total };

struct shift_plan {
    shift_kind kind = shift_all;
    std::string digits;  // for kind digits
    int total = 0;       // S, for kind total
};

// The most "total:S" may say: 3 for each of the 24 stages of 2^24 points;
// n points take at most 3 for each of ceil(log2 n) stages.
constexpr int max_total_shift = 72;

// The schedule s names; false when it is none ("all", "none", digits 0
// to 3, or "total:" and a whole number 0 to max_total_shift).
bool shift_of_name(const char* s, shift_plan* plan);

// The schedule's name, as shift_of_name takes it back.
std::string shift_name(const shift_plan& plan);

// The shift of each of the log2 n stages of an n-point transform into
// *stages (none for "total:S", which has no stages, nor for an n that is
// not a power of two); false, with *why set, when the schedule does not fit
// n (digits for an n that is not a power of two, or not log2 n of them; a
// total beyond 3 ceil(log2 n)).
bool shift_stages(const shift_plan& plan, std::int64_t n, std::vector<int>* stages,
                  std::string* why);

// What the whole transform is divided by, exactly: 2^(the total shift, up
// to 3 log2 n) for a power of two; for another n, n ("all") or 1 ("none");
// 2^S for "total:S" at any n.  The schedule fits n.
double shift_divisor(const shift_plan& plan, std::int64_t n);

// The schedule as the fixed model's --output-shift takes it: a LIST of
// the digits ("1,0,2"), "0" for none, "1" for all (and for total:S, which
// gives no stage its shift).
std::string shift_list(const shift_plan& plan);

#endif
