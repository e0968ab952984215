// What the rules of a run did, as the notes fftref prints of it: a line
// for each stage (and the final shift) where a rule brought values into
// range, the counts summed over the frames of a stream; and the refusal of
// --overflow=error.
#ifndef FFTDATA_DATAPATH_NOTES_H
#define FFTDATA_DATAPATH_NOTES_H

#include <cstdint>
#include <string>
#include <vector>

#include "datapath/datapath.h"

// The counts of the frames run so far: their sums, and in how many frames
// each was not 0; each frame's block exponent.
struct dp_tally {
    std::int64_t frames = 0;
    std::vector<dp_counts> sums;  // a stage each, then the final shift
    std::vector<dp_counts> in;
    dp_counts prescale, prescale_in;
    dp_counts around, around_in;          // the inverse's conjugations
    dp_counts split, split_in;            // a real-input transform's split stage
    dp_counts real_final, real_final_in;  // its inverse's --real-final-shift
    std::vector<int> exponents;
};

// Adds a frame's counts.
void dp_tally_add(dp_tally* t, const dp_result& r);

// The notes: where some stage's scaling is the data's, the block
// exponent ("note: block exponent 7 (stage shifts 1,1,0,1)"; of a stream
// the exponents' range); then, in the order of the run's steps, the
// inverse's split of a real-input transform, --prescale's and the
// inverse's conjugations, each stage's, the final shift's, the forward's
// split, the real inverse's output shift: "stage 3: 12 values saturated"
// (in a stream of several frames ", in 5 of 256 frames" after it).  Where
// refused (dp_result::refused, the last frame's) no exponent, those before
// the refusing one, then "stage 3: 12 values overflow 16 bits
// (--overflow=error)" of the last frame's count.
std::vector<std::string> dp_notes(const dp_plan& plan, const dp_tally& t, const dp_result& last);

#endif
