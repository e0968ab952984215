// The signal that fftref transforms: its words, read through the format
// layer and checked.
#ifndef FFTREF_SIGNAL_H
#define FFTREF_SIGNAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "words/format.h"

// The largest transform: 2^24 points.
constexpr std::int64_t max_points = std::int64_t{1} << 24;

// Where the signal is: its real part ("-": standard input), its imaginary
// part (empty: zeros), how their words are written, the count they must
// hold (0: any; with frames, of each frame), whether the real part's file
// holds both, packed, and the frames of a stream back to back in it
// (--frames: M, frames_all with points: as many as the file holds; 0: one).
constexpr std::int64_t frames_all = -1;
struct signal_files {
    std::string re;
    std::string im;
    fmt_kind format;
    int width;
    std::int64_t points;
    bool packed = false;
    std::int64_t frames = 0;
};

// The frames of a signal read, M; 1 for one frame.
std::int64_t frames_of(const signal_files& s, std::size_t words);

// The signal into re and im; false, reported, when a file cannot be read
// or parsed, holds no word, or the two differ in count.  Reading stops at
// the first word past max_points, or past s.points where given, which is
// refused with its file and line; fewer than s.points are refused too.
// A stream (s.frames) holds max_points at most in all, and a whole number
// of frames of s.points, or s.frames frames of a whole number of points.
bool read_signal(const signal_files& s, std::vector<std::int32_t>* re,
                 std::vector<std::int32_t>* im);

// "N words", "1 word".
std::string plural(std::size_t n, const char* what);

#endif
