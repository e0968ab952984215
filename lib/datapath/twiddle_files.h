// The twiddle tables a fixed datapath reads from the device's files, read
// through the format layer's word reader and handed to the plan.
#ifndef FFTDATA_TWIDDLE_FILES_H
#define FFTDATA_TWIDDLE_FILES_H

#include "datapath/datapath.h"

// Gives the plan its twiddles: computed, or read from the files in the
// current folder (twid_real.dat and twid_imag.dat, twids.dat, or
// twid_stage<s>...: --twiddle-tables and --twiddle-layout).  false,
// reported, where they cannot be had; a missing table's message names
// coefgen's command and --twiddles=computed.
bool twiddles_give(dp_plan* plan);

#endif
