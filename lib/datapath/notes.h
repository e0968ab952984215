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
// each was not 0.
struct dp_tally {
    std::int64_t frames = 0;
    std::vector<dp_counts> sums;  // a stage each, then the final shift
    std::vector<dp_counts> in;
};

// Adds a frame's counts.
void dp_tally_add(dp_tally* t, const dp_result& r);

// The notes, in the order of the stages, each "stage 3: 12 values
// saturated" (in a stream of several frames ", in 5 of 256 frames"
// after it); where refused (dp_result::refused, the last frame's) those
// before the refusing stage's outputs, then "stage 3: 12 values overflow
// 16 bits (--overflow=error)" of the last frame's count.
std::vector<std::string> dp_notes(const dp_plan& plan, const dp_tally& t, const dp_result& last);

#endif
