// The report as one self-contained page of HTML (--html): the report's
// lines, and pictures drawn in the page as inline SVG, nothing fetched from
// elsewhere: both spectra in dB, the error of each bin and the
// distribution of the words' errors.
#ifndef FFTCMP_PAGE_H
#define FFTCMP_PAGE_H

#include <cstddef>
#include <string>

#include "compare/compare.h"
#include "compare/hints.h"
#include "compare/summary.h"

// Columns a picture has at most: a longer transform is drawn in columns of
// several bins, each the largest value of its bins, so that a page of 2^20
// points draws as fast as one of a thousand and keeps every peak.
constexpr std::size_t page_columns = 1024;

// The page of a comparison: its report (r, s), the values compared (v: the
// expected values, words or the ideal transform, and the actual words) and
// where the actual files begin among s.files.
void page_html(const cmp_result& r, const summary_about& s, const hint_input& v,
               std::size_t actual_from, std::string* out);

#endif
