// A device's memory stage by stage against fftref's (--stages): the first
// stage, butterfly, word and bin that differ, the operands that entered
// that butterfly, and the rule that explains it: the stage re-run from the
// device's own memory before it under the datapath as given and under each
// variation of one of its rules, and the variations that make the device's
// words named.
#ifndef FFTCMP_STAGES_H
#define FFTCMP_STAGES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compare/load.h"
#include "datapath/datapath.h"

// A variation of one rule of the datapath, as the options that make it,
// and what it made of the stage: whether it makes the actual words of the
// butterfly, how many of the stage's differing words it makes (explained)
// and whether it makes the whole of the actual stage.
struct stage_rule {
    std::string options;  // "--round=floor"
    std::uint64_t explained = 0;
    bool whole = false;
};

// One place of the butterfly: its words in the memory before the stage
// (the actual one) and after it, expected and actual.
struct stage_leg {
    std::size_t place = 0;
    std::int32_t in_re = 0, in_im = 0;
    std::int32_t x_re = 0, x_im = 0;
    std::int32_t a_re = 0, a_im = 0;
};

// What a re-run of the stage under the datapath as given said.
enum stage_given {
    given_makes,    // the expected words of the stage, every one
    given_differs,  // not: the options are not those of the expected run
    given_not_run   // the stage could not be re-run (why says so)
};

struct stage_report {
    std::size_t points = 0;
    std::vector<int> radices;         // of the stages, in execution order
    std::vector<std::int64_t> spans;  // of the stages
    bool dif = false;
    bool bitrev_slots = false;          // a radix-4 butterfly's legs 1 and 2 exchanged
    std::vector<std::uint64_t> differ;  // words that differ, of each memory 0 ... S
    bool pass = true;
    // The first difference: memory s (0 the input as the datapath holds
    // it, s >= 1 the memory after stage s) and how many of its words differ.
    std::size_t stage = 0;
    std::uint64_t words = 0;
    // Its first word (the least place, real before imaginary), and the
    // bins it feeds: those k = bin (mod modulo); modulo N is bin alone.
    std::size_t place = 0;
    int part = 0;  // 0 real, 1 imaginary
    std::int32_t expected = 0, actual = 0;
    std::size_t bin = 0, modulo = 0;
    // Its butterfly (s >= 1): the group of span points, its index among the
    // group's span / radix butterflies, its legs in the memory.
    int radix = 0;
    std::int64_t span = 0;
    std::size_t group = 0, index = 0;
    std::vector<stage_leg> legs;
    // The stage re-run under the datapath as given: what it made, and of
    // the expected stage's words how many it did not; the variations that
    // make the actual words of the butterfly, most explained first.
    stage_given given = given_not_run;
    std::uint64_t given_differ = 0;
    std::string why;
    std::vector<stage_rule> rules;
};

// The memories compared one at a time: stages_begin with the plan (its
// stages' radices and spans), then each memory s = 0 ... S in turn, the
// expected and the actual, with the actual memory before it; once the
// first difference is found, stages_explain re-runs its stage.
void stages_begin(const dp_plan& plan, stage_report* r);

// Memory s against the expected one; true where it is the first that
// differs (its word, bin and butterfly now in r).
bool stages_take(std::size_t s, const word_set& expected, const word_set& actual,
                 const word_set* before, stage_report* r);

// The first differing stage re-run from the actual memory before it
// (before): under the datapath as given (plan, with its twiddles, made from
// o) and under each variation of one rule (the stage's rounding, its
// products' rounding and form, its output shift, its overflow rules, its
// twiddles' rounding).
void stages_explain(const dp_options& o, const dp_plan& plan, const word_set& before,
                    const word_set& expected, const word_set& actual, stage_report* r);

// The report: aligned lines as fftcmp prints them, or one JSON object;
// dirs the folders as named, expected first.
void stages_text(const stage_report& r, const std::string* dirs, std::string* out);
void stages_json(const stage_report& r, const std::string* dirs, std::string* out);

#endif
