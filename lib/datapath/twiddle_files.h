// The twiddle tables a fixed datapath reads from the device's files, read
// through the format layer's word reader and handed to the plan.
#ifndef FFTDATA_DATAPATH_TWIDDLE_FILES_H
#define FFTDATA_DATAPATH_TWIDDLE_FILES_H

#include <vector>

#include "datapath/datapath.h"

// The tables the plan reads (dp_tables_needed, in its order) from the
// files in the current folder (twid_real.dat and twid_imag.dat, twids.dat,
// or twid_stage<s>...: --twiddle-tables and --twiddle-layout); none where
// its twiddles are computed.  false, reported, where they cannot be read;
// a missing table's message names coefgen's command and
// --twiddles=computed.
bool twiddles_read(const dp_plan& plan, std::vector<dp_table>* tables);

// Gives the plan its twiddles: computed, or those twiddles_read reads.
// false, reported, where they cannot be had.
bool twiddles_give(dp_plan* plan);

#endif
