// A file of words written as a stream: its head, the lines of its words in
// order, a block at a time, and its tail, through the format layer.
#ifndef FFTDATA_WORDS_OUT_H
#define FFTDATA_WORDS_OUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/out.h"
#include "words/format.h"

struct word_file {
    out_file* out;
    data_format format;
    file_about about;           // about.count words in all
    std::uint64_t written = 0;  // words whose lines are written
    std::vector<char> text;     // room for a block's lines
};

// Starts the file of about.count words in format f on out: its head.  Each
// step is false, reported once, when a write fails.
bool words_begin(word_file* w, out_file* out, const data_format& f, const file_about& about);

// The lines of the next n words.
bool words_put(word_file* w, const std::int32_t* words, std::size_t n);

// The lines of the next n words, made by fmt_lines elsewhere (by a worker
// thread) as text[0..len).
bool words_put_lines(word_file* w, const char* text, std::size_t len, std::size_t n);

// The tail.
bool words_end(word_file* w);

// A whole file of words[0..n) at once.
bool words_write(out_file* out, const data_format& f, const file_about& about,
                 const std::int32_t* words, std::size_t n);

#endif
