/*
 * Gives callers the library's version, the text of FFTDATA_VERSION.
 */
#include "fftdata/error.h"

namespace fftdata {

const char* version() { return FFTDATA_VERSION; }

}  // namespace fftdata
