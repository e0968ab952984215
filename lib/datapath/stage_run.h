// One stage of a plan run alone, over a memory given: what dp_run does to
// the memory at that stage (its observer's memory before it into the one
// after), for a caller that has the memory before the stage from
// elsewhere (a device's dump) and asks what the stage makes of it.
#ifndef FFTDATA_DATAPATH_STAGE_RUN_H
#define FFTDATA_DATAPATH_STAGE_RUN_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datapath/datapath.h"

// Runs stage s (0 ... S - 1, in execution order) of a plan that has its
// twiddles over re and im (plan.n words each, of the stage's input width)
// in place, with its counts; false, touching nothing, where the stage's
// scaling is the data's (the shift it chose is not known from one stage's
// memory) or it has no twiddles.
bool dp_run_stage(const dp_plan& plan, std::size_t s, std::vector<std::int32_t>* re,
                  std::vector<std::int32_t>* im, dp_counts* counts);

#endif
