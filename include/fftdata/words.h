// Words and the files that hold them: a frame of N complex words, the
// formats the programs write (hex, bin, dec, coe, mif, c, vhdl; alone or
// packed {re, im} pairs), files of words read back (hex, bin and dec, as
// fftref and fftcmp read them) and written (every format, replaced whole
// or not at all), and streams of frames back to back.
#ifndef FFTDATA_PUBLIC_WORDS_H
#define FFTDATA_PUBLIC_WORDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fftdata/error.h"

namespace fftdata {

// N complex words: the real parts and the imaginary parts, each a two's
// complement value of the word's width.  An empty im stands for zeros
// wherever a frame is read by the API.
struct frame {
    std::vector<std::int32_t> re;
    std::vector<std::int32_t> im;
    std::size_t size() const { return re.size(); }
};

// The layouts of the spectrum of N real points (N even), Hermitian, bins
// 0 ... N/2 holding it all: half, bins 0 ... N/2 (N/2 + 1 words); full,
// bins 0 ... N - 1, the upper half the mirror of the lower (N words);
// packed, bins 0 ... N/2 - 1 (N/2 words), the real part of bin N/2 in bin
// 0's imaginary part.  real_words is the count of the layout's words.
enum class real_layout { half, full, packed };
FFTDATA_API std::size_t real_words(real_layout layout, std::size_t points);

// The formats of files, as --format names them.
enum class format { hex, bin, dec, coe, mif, c, vhdl };

// How the words of a file are written: the format, the bits of a word (2
// to 32), the line ends (CR LF, or LF), and packed: each word of the file a
// pair {re, im} of 2 x width bits, the real part in the upper half.
struct word_format {
    format kind = format::hex;
    int width = 16;
    bool crlf = true;
    bool packed = false;
};

// The format of that name ("hex", ...; error where none), its name, and
// the extension of its files (".dat", ".coe", ".mif", ".h", ".vhd").
FFTDATA_API format format_named(const std::string& name);
FFTDATA_API const char* format_name(format kind);
FFTDATA_API const char* extension(format kind);

// The words of a file ("-": standard input) of hex, bin or dec lines, read
// as fftref reads them: sign-extended from f.width bits; packed, each line
// a pair, re and im in turn.  Error, with the file and line, where a line
// is not a word or the file cannot be read.  f.crlf is not used: either
// line end is read.
FFTDATA_API std::vector<std::int32_t> read_words(const std::string& path,
                                                 const word_format& f = {});

// A frame from two files, the real and the imaginary parts (im_path empty:
// zeros), or packed (f.packed) from re_path alone, a pair a line.  Error
// where the files' counts differ.
FFTDATA_API frame read_frame(const std::string& re_path, const std::string& im_path = "",
                             const word_format& f = {});
// A frame from one file of real and imaginary words in turn (fftref -i).
FFTDATA_API frame read_interlaced(const std::string& path, const word_format& f = {});

// What the head of a coe, mif, c or vhdl file tells besides the count and
// width of its words: the command that made it ("" : the library's own
// name, "fftdata"), and the name of its array (""; the file's name
// without its folder and extension).
struct file_head {
    std::string command;
    std::string array;
};

// Writes words[0..n) (packed: n pairs, 2n values re, im in turn) to path,
// the file replaced whole once it is written, or left as it was where the
// write fails (error).  The path is taken as given: no extension added.
FFTDATA_API void write_words(const std::string& path, const std::int32_t* words, std::size_t n,
                             const word_format& f = {}, const file_head& head = {});
FFTDATA_API void write_words(const std::string& path, const std::vector<std::int32_t>& words,
                             const word_format& f = {}, const file_head& head = {});

// A frame to two files (real, imaginary), or packed to re_path alone (one
// pair a line; im_path not used).
FFTDATA_API void write_frame(const frame& x, const std::string& re_path, const std::string& im_path,
                             const word_format& f = {}, const file_head& head = {});
// A frame to one file, its real and imaginary words in turn.
FFTDATA_API void write_interlaced(const frame& x, const std::string& path,
                                  const word_format& f = {}, const file_head& head = {});

// Streams: a frame of M x N words taken as M frames of N back to back
// (error where its size is no multiple of N, or N is 0), and frames put
// back to back.
FFTDATA_API std::vector<frame> split_frames(const frame& all, std::size_t points);
FFTDATA_API frame join_frames(const std::vector<frame>& frames);

}  // namespace fftdata

#endif
