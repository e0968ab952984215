// A stream of frames compared frame by frame: the figures over the words
// of every frame together and of each frame alone, each frame's verdict,
// the first frame, word and bin that differ, and the report's lines and
// JSON of it (summary.h prints them where summary_about names a stream).
#ifndef FFTCMP_STREAM_H
#define FFTCMP_STREAM_H

#include <cstddef>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "compare/load.h"
#include "compare/summary.h"

struct stream_result {
    std::size_t frames = 0;
    std::size_t points = 0;  // of a frame
    cmp_result all;          // over all the words: bin k of frame f is bin f points + k
    std::vector<cmp_result> each;
    std::vector<bool> pass;  // each frame's verdict (stream_passes)
};

// Expected words, or the ideal transform of each frame's input, against
// actual ones: frames of points bins each, back to back.
void stream_words(const word_set& x, const word_set& a, std::size_t points, stream_result* r);
void stream_ideal(const std::vector<double>& yre, const std::vector<double>& yim, const word_set& a,
                  std::size_t points, stream_result* r);

// Each frame's verdict, as one comparison's; whether every frame passes.
bool stream_passes(stream_result* r, double tolerance, bool has_min_snr, double min_snr);

// The frame that the hints and the page's pictures are of: the first that
// fails, or the first.
std::size_t stream_shown(const stream_result& r);

// The report's lines and JSON: the figures over all, the frames that
// fail, the first differing word's frame, word and bin; in JSON also
// every frame's figures.
std::vector<summary_row> stream_rows(const stream_result& r, const summary_about& s);
void stream_json(const stream_result& r, const summary_about& s, std::string* out);

#endif
