// What the programs reach of the public API beyond its headers: a
// datapath and its scale from the values fftref's options took
// (datapath/request.h).
#ifndef FFTDATA_API_INTERNAL_H
#define FFTDATA_API_INTERNAL_H

#include <cstddef>

#include <string>

#include "datapath/request.h"
#include "datapath/scale.h"
#include "fftdata/datapath.h"
#include "fftdata/scale.h"

namespace fftdata::calls {

// The datapath of v for frames of points words; error as fftref reports
// it (its twiddle files' messages, a plan the values do not describe).
datapath datapath_of(const dp_values& v, std::size_t points);

// The scale of the datapath of v at points, its plan made without its
// twiddles; error as datapath_of's.
output_scale scale_of(const dp_values& v, std::size_t points);

// The scale said (datapath/scale.h) of the gain, with its line.
output_scale scale_from(const dp_scale_said& s, double gain, const std::string& text);

}  // namespace fftdata::calls

#endif
