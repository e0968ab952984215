// Which datapath made an output (fftcmp --fit): fftref's presets and a
// grid of its generic options run on the input, each ranked by the words
// of the output it gets wrong, and named by the fftref command line that
// reproduces it.
#ifndef FFTDATA_PUBLIC_FIT_H
#define FFTDATA_PUBLIC_FIT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fftdata/error.h"
#include "fftdata/words.h"

namespace fftdata {

struct fit_options {
    int input_width = 16;  // bits of an input word
    int width = 16;        // bits of an actual word, and the datapath's registers
    bool inverse = false;
    // How the commands name the input and the output's files (their
    // --input, --imag and --format, -i, --packed).
    std::string input = "input.dat";
    std::string imag;
    format input_kind = format::hex;
    format kind = format::hex;
    bool interlaced = false;
    bool packed = false;
    bool crlf = true;  // the output's files' line ends (the commands' --eol=lf where false)
    std::vector<std::string> files;  // as --json's "files"
    // A real-input transform (fftcmp --fit --real): the input N real words,
    // the actual words its bins in the layout their count says (N/2 + 1,
    // N or N/2); the real presets and the split's options tried.
    bool real = false;
    // How the messages name the input's files and the actual set's ("a.dat,
    // b.dat"); empty: unnamed.
    std::string input_names, actual_names;
};

struct fit_match {
    std::string command;      // the fftref command line
    std::int64_t differ = 0;  // words that differ
};

struct fit_report {
    std::size_t points = 0;
    std::int64_t tried = 0;          // datapaths run
    std::int64_t words = 0;          // 2 points
    std::vector<fit_match> nearest;  // fewest differing first, at most 10
    bool match = false;              // the nearest makes the actual words
    std::vector<std::string> files;
    // Where the input cannot tell datapaths apart, what it is ("an
    // impulse", "a constant", "zeros"; the verdict then undecided); empty
    // where it can.
    std::string plain;
};

// The datapaths that take the input's count run on input (an empty im:
// zeros) and ranked against actual; error where the count is no power of
// two from 2 (a real-input transform: no even count) or the counts do not
// fit.
FFTDATA_API fit_report fit(const frame& input, const frame& actual, const fit_options& o = {});

// The report as fftcmp --fit prints it, in text and as its --json line.
FFTDATA_API std::string text(const fit_report& r);
FFTDATA_API std::string json(const fit_report& r);

}  // namespace fftdata

#endif
