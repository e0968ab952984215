// fftdata's public C++ API, every header of it: the library that sampgen,
// coefgen, fftref and fftcmp stand on, for testbenches and programs that
// need the stimuli, the ideal transform, the words of a fixed-point
// datapath and their comparison in the process (docs/library.md).
//
//     find_package(fftdata) ... target_link_libraries(tb PRIVATE fftdata::fftdata)
//     pkg-config --cflags --libs fftdata
#ifndef FFTDATA_PUBLIC_FFTDATA_H
#define FFTDATA_PUBLIC_FFTDATA_H

#include "fftdata/compare.h"
#include "fftdata/datapath.h"
#include "fftdata/error.h"
#include "fftdata/fit.h"
#include "fftdata/ideal.h"
#include "fftdata/scale.h"
#include "fftdata/stages.h"
#include "fftdata/stimulus.h"
#include "fftdata/words.h"

#endif
