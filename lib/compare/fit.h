// Which datapath made an output: fftref's presets and a grid of its
// generic options (schedules, the roundings of the shifts and of the
// products, overflow rules, twiddle conventions, output orders) run on the
// input, each ranked by the words of the output it gets wrong, and named
// by the fftref command line that reproduces it.
#ifndef FFTCMP_FIT_H
#define FFTCMP_FIT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compare/load.h"
#include "words/format.h"

// The run: the input as fftref reads it, the actual output's words and
// how its files are written (for the commands' own options).
struct fit_request {
    // As named where fftcmp was run (-C's folder before a relative name),
    // for the commands.
    std::string input;
    std::string imag;  // empty: zeros
    fmt_kind input_kind = fmt_hex;
    int input_width = 16;
    int width = 16;  // of the actual words, and the datapath's registers
    bool inverse = false;
    fmt_kind kind = fmt_hex;
    bool interlaced = false;
    bool packed = false;
    bool crlf = true;  // the actual files' line ends: LF where false (--eol=lf)
};

struct fit_match {
    std::string command;
    std::int64_t differ = 0;  // words (a real or an imaginary part each) that differ
};

struct fit_result {
    std::int64_t tried = 0;       // datapaths run
    std::int64_t words = 0;       // words each was compared in: 2 N
    std::vector<fit_match> best;  // fewest differing first, at most fit_listed
    // Where the input cannot tell datapaths apart, what it is ("an
    // impulse", "a constant", "zeros"), else null.
    const char* plain = nullptr;
};

// Whether the nearest datapath makes the actual words, from an input that
// tells datapaths apart.
inline bool fit_matches(const fit_result& r)
{
    return r.plain == nullptr && !r.best.empty() && r.best.front().differ == 0;
}

// The verdict: "match", "no match", or "undecided" where the input cannot
// tell datapaths apart.
inline const char* fit_verdict(const fit_result& r)
{
    return r.plain != nullptr ? "undecided" : fit_matches(r) ? "match" : "no match";
}

// The most datapaths listed.
constexpr std::size_t fit_listed = 10;

// Runs every datapath that takes the input's count of points and widths on
// in (im empty: zeros) and ranks them against act (natural order; a
// datapath's output is also tried in bit-reversed order).  Datapaths that
// give the same words are listed once, by the simplest command: presets
// first, then the fewest options away from fftref's defaults.  Its
// progress is one phase, "fitting".
void fit_search(const fit_request& q, const word_set& in, const word_set& act, fit_result* r);

#endif
