// fftdata's public C++ API: the errors, the one type every function of the
// API throws, and the version of the library.
//
// Every function of the API that fails throws fftdata::error, whose what()
// is the message the programs print after their name: where fftref prints
// "fftref: input.dat:3: "12G4" is not a word of 16 bits in hex", the API
// throws an error whose what() is "input.dat:3: "12G4" is not a word of 16
// bits in hex".  Memory that cannot be had is an error "out of memory".
// The library prints nothing and never ends the process.
#ifndef FFTDATA_PUBLIC_ERROR_H
#define FFTDATA_PUBLIC_ERROR_H

#include <stdexcept>
#include <string>

// The names the shared library exports (all others it keeps to itself).
#if defined(_WIN32)
#define FFTDATA_API
#elif defined(__GNUC__) || defined(__clang__)
#define FFTDATA_API __attribute__((visibility("default")))
#else
#define FFTDATA_API
#endif

namespace fftdata {

class FFTDATA_API error : public std::runtime_error {
public:
    explicit error(const std::string& message) : std::runtime_error(message) {}
};

// The library's version, "1.0.0": the programs' --version.
FFTDATA_API const char* version();

}  // namespace fftdata

#endif
