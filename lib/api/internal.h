// What the programs reach of the public API beyond its headers: a
// datapath and its scale from the values fftref's options took
// (datapath/request.h), a comparison's report as fftcmp's page draws it.
#ifndef FFTDATA_API_INTERNAL_H
#define FFTDATA_API_INTERNAL_H

#include <cstddef>

#include <string>

#include "compare/compare.h"
#include "compare/stream.h"
#include "compare/summary.h"
#include "datapath/request.h"
#include "datapath/scale.h"
#include "fftdata/compare.h"
#include "fftdata/datapath.h"
#include "fftdata/scale.h"
#include "fftdata/stages.h"

namespace fftdata::calls {

// The datapath of v for frames of points words; error as fftref reports
// it (its twiddle files' messages, a plan the values do not describe).
datapath datapath_of(const dp_values& v, std::size_t points);

// The scale of the datapath of v at points, its plan made without its
// twiddles; error as datapath_of's.
output_scale scale_of(const dp_values& v, std::size_t points);

// The memories of the datapath of v at points, compared stage by stage;
// error as stages_check's.
stages_check stages_of(const dp_values& v, std::size_t points);

// The report of a comparison as the internal library holds it (what
// fftcmp's page draws): its figures r, of a stream also st, and s (s.stream
// then st).
void report_of(const comparison& c, cmp_result* r, stream_result* st, summary_about* s);

// The scale said (datapath/scale.h) of the gain, with its line.
output_scale scale_from(const dp_scale_said& s, const dp_gain_of& gain, const std::string& text);

}  // namespace fftdata::calls

#endif
