// The report of a comparison, as aligned lines a person reads at a glance
// or as one JSON object with the same figures, appended to a string.
#ifndef FFTCMP_SUMMARY_H
#define FFTCMP_SUMMARY_H

#include <string>
#include <vector>

#include "compare/compare.h"
#include "compare/fit.h"
#include "compare/spectral.h"

struct stream_result;

// What a report tells besides the result: of a stream of frames
// (stream.h), the report is the stream's.
struct summary_about {
    bool ideal;                      // against the ideal transform
    std::vector<std::string> files;  // the files read, as named
    std::vector<std::string> hints;
    bool pass;
    spectral_result spectral;  // the tone's figures, where the expected output holds one
    const stream_result* stream = nullptr;
};

// The report's lines, each a label ("" where it goes on the one above)
// and its text: what summary_text prints and the page shows.
struct summary_row {
    std::string label;
    std::string text;
};
std::vector<summary_row> summary_rows(const cmp_result& r, const summary_about& s);

void summary_text(const cmp_result& r, const summary_about& s, std::string* out);
void summary_json(const cmp_result& r, const summary_about& s, std::string* out);

// The report of --fit: the datapaths tried and the nearest, each with the
// words it gets wrong and the command that reproduces it; the verdict
// "match" where the nearest gets none wrong.  files as summary_about's.
void summary_fit_text(const fit_result& r, std::size_t points, std::string* out);
void summary_fit_json(const fit_result& r, std::size_t points,
                      const std::vector<std::string>& files, std::string* out);

// x in fixed notation with digits decimals, "inf" or "-inf" when infinite:
// the decimal rounding of the double itself (std::to_chars), the same on
// every platform.
std::string fixed(double x, int digits);

// A string of JSON, quoted and escaped as RFC 8259 asks; bytes that are not
// UTF-8 become U+FFFD.  A JSON list of items.
std::string json_string(const std::string& s);
std::string json_list(const std::vector<std::string>& items);

#endif
