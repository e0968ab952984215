// The LIST grammar of the per-stage options (datapath.h): parsing a
// LIST, and each stage's value of it.
#ifndef FFTDATA_DATAPATH_LIST_H
#define FFTDATA_DATAPATH_LIST_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datapath/rules.h"

// A value of a LIST: a number, a pair K0/KT, or the index of a name; a
// shift's own rounding where a term gives one (K:RULE).
struct dp_term {
    std::int64_t a = 0;
    std::int64_t b = 0;
    bool rounded = false;
    rounding round{};
};

// What a LIST's values are: numbers from lo to hi, pairs of them, names
// (an index of names "a|b|c"), or roundings.  shift: its terms may carry
// a rounding.
struct dp_elem {
    enum { number, pair, name, rule, scaling } kind;
    std::int64_t lo, hi;
    const char* names;
    bool shift;
};

struct dp_parsed {
    bool bracketed = false;
    dp_term bracket;
    std::vector<dp_term> terms;
    int star = -1;  // the starred term's index
};

// The elements of the LIST kinds: the grammar's (any size of number) and
// the ranges that the values take.
dp_elem dp_elem_of(int kind, bool ranged);

// Parses text; false where it is not a LIST of e.
bool dp_parse_list(std::string_view text, const dp_elem& e, dp_parsed* p);

// Each stage's value of the LIST (r2[s]: stage s is the radix-2 stage of
// a radix-4 transform); false, with why, where it does not fit.
bool dp_resolve(const std::string& text, int kind, const std::vector<bool>& r2, const char* option,
                std::vector<dp_term>* out, std::string* why);

#endif
