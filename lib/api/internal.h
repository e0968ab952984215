// What the programs reach of the public API beyond its headers: a
// datapath from the values fftref's options took (datapath/request.h).
#ifndef FFTDATA_API_INTERNAL_H
#define FFTDATA_API_INTERNAL_H

#include <cstddef>

#include "datapath/request.h"
#include "fftdata/datapath.h"

namespace fftdata::calls {

// The datapath of v for frames of points words; error as fftref reports
// it (its twiddle files' messages, a plan the values do not describe).
datapath datapath_of(const dp_values& v, std::size_t points);

}  // namespace fftdata::calls

#endif
