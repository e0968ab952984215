// The formats of the data files, in both directions: words (a value and a
// width of 2 to 32 bits) in, the bytes of a file out, a head, the lines
// and a tail; and a file of words read back.  The programs compute words;
// only this layer makes text of them.
//
//   hex   one word a line, ceil(width / 4) upper-case hexadecimal digits
//   bin   one word a line, width binary digits, most significant first
//   dec   one word a line, the word as a signed decimal integer
//   coe   Xilinx memory initialisation: a radix line, then the words in hex
//         separated by commas, the last ended by a semicolon
//   mif   Intel memory initialisation: WIDTH, DEPTH, radixes, then one
//         "address : word;" line a word between CONTENT BEGIN and END
//   c     a C header: include guard, <stdint.h>, NAME_LEN, and one
//         static const array of the narrowest intN_t, in decimal
//   vhdl  a VHDL package NAME_pkg: a type NAME_t, an array of
//         std_logic_vector(width - 1 downto 0), and a constant NAME of it
//
// Packed, each word of a file is a pair of the program's words, {re, im}
// as an HDL core's port of 2 x width bits holds them: the real part in the
// upper half, the imaginary part in the lower.  Every format writes it as
// it writes a word of 2 x width bits (up to 64): hex and bin digits of the
// whole pattern, dec its signed value, coe and mif its hex digits under
// WIDTH=2 x width, c an array of the narrowest intN_t that holds it (int64_t
// above 32 bits), vhdl a std_logic_vector(2 x width - 1 downto 0).  In
// memory, both ways, the pairs are the program's words in turn: re, im, re,
// im, ...
//
// Lines end in CR LF or LF.  The head of coe, mif, c and vhdl files tells,
// in the format's own comments, the program, its version and its command
// line; hex, bin and dec files are one word a line and nothing else.
#ifndef FFTDATA_FORMAT_H
#define FFTDATA_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Each kind has one entry in the table of formats (format_out.cpp), which
// every name, extension, help text and head below is taken from.
enum fmt_kind { fmt_hex, fmt_bin, fmt_dec, fmt_coe, fmt_mif, fmt_c, fmt_vhdl, fmt_count };

constexpr int min_word_bits = 2;
constexpr int max_word_bits = 32;

// How the words of a file are written.
struct data_format {
    fmt_kind kind = fmt_hex;
    int width = 16;  // bits a word
    bool crlf = true;
    bool packed = false;  // each word of the file a pair {re, im} of 2 x width bits
};

// The kind named s ("hex", "bin", ...); false when there is none.
bool fmt_of_name(const char* s, fmt_kind* kind);
const char* fmt_name(fmt_kind kind);
// The names of the kinds, "hex|bin|...", and of those that are read back
// ("hex|bin|dec"), as a choice of names takes them.
const char* fmt_names();
const char* fmt_read_names();
// What --format's help says: "hex, bin, ... or vhdl: " and the files'
// extensions, the first after stem, then files and " (default hex)".
std::string fmt_help(const char* stem, const char* files);
// The kinds that fftref and fftcmp read, one word a line: hex, bin and
// dec, and the base of their digits (0 for the others).
bool fmt_readable(fmt_kind kind);
int fmt_radix(fmt_kind kind);
// The extension of a file of that kind, ".dat", ".coe", ".mif", ".h" or
// ".vhd".
const char* fmt_ext(fmt_kind kind);
// Whether a file of that kind can hold no words (hex, bin and dec can).
bool fmt_holds_none(fmt_kind kind);

// What the head and tail of a file tell.
struct file_about {
    std::string stem;     // the file's name without extension: names the array
    std::uint64_t count;  // words in the file (packed: pairs)
    std::string command;  // the program and the values of its command line
};

// The head and the tail of a file, appended to text.
void fmt_head(const data_format& f, const file_about& about, std::string* text);
void fmt_tail(const data_format& f, const file_about& about, std::string* text);

// The most bytes one line can take: one word of the file.
std::size_t fmt_line_max(const data_format& f);

// The lines of n words of the file, entries first to first + n - 1 of a
// file of count words, written to text (room for n x fmt_line_max chars);
// returns their length.  They are words[0..n), or packed the pairs
// words[0..2n).  A word's value is taken modulo 2^width, as two's
// complement.
std::size_t fmt_lines(const data_format& f, const std::int32_t* words, std::size_t n,
                      std::uint64_t first, std::uint64_t count, char* text);

// Files of words read back: hex, bin and dec of width bits, one word a
// line, as fmt_lines writes them, or as simulators and scripts write them:
// hexadecimal digits in either case, fewer digits than the full width,
// more digits where the extra ones are only copies of the sign (a 20-bit
// value in the 32-bit words of $writememh: FFFFFFFF is -1, 0007FFFF the
// largest; 000FFFFF is no 20-bit value), lines ended by CR LF or LF, blank
// lines and "//" comments skipped.  Each word is sign-extended from width
// bits; packed, each line is a word of 2 x width bits, split into its
// pair.  The lines the programs write (the same number of digits and the
// same line end throughout) are read by table lookup, any other line by
// the general grammar, with the same words and messages.

// The most words that any file is read for: 2^24 points, interlaced.
constexpr std::uint64_t fmt_most_words = std::uint64_t{1} << 25;

// A file to read: its name ("-" is standard input, named so in messages),
// the format of its lines (the kind, width and packing of data_format; its
// line ends are any), and the most words the reader takes: a word past
// them is refused with the file and line, "NAME:LINE: more than M words:
// BEYOND".
//
// A hex or bin word of more digits than the width has is refused naming the
// width its digits make, and the option that sets it (width_option, e.g.
// "--width", where given); with full_digits, so is one of fewer digits (a
// file of 16-bit words read as 32-bit ones would take each negative word
// for a large positive one).
struct word_source {
    const char* name;
    data_format format;
    std::uint64_t most = fmt_most_words;
    const char* beyond = "the most that a file is read for";
    const char* width_option = nullptr;
    bool full_digits = false;
};

// The name of a file as messages give it: "standard input" for "-".
const char* fmt_file_name(const char* name);

// Reads the words of the file into words (packed: re, im in turn); false,
// reported as "PROGRAM: NAME:LINE: ..." on the first line that is not a
// word or the first word past the most, or "PROGRAM: NAME: reason" when
// the file cannot be read.  Memory: the words and a buffer of at most 2 MiB;
// for a file whose size is known, the words are sized from it; from a pipe,
// room for the most is reserved, of which only the words taken are
// touched.  fmt_read: a file of words of a kind and width, up to
// fmt_most_words.
bool fmt_read_words(const word_source& src, std::vector<std::int32_t>* words);
bool fmt_read(const char* name, fmt_kind kind, int width, std::vector<std::int32_t>* words);

// The reader itself, fed with the bytes of a file as they come, in pieces
// of any size (fmt_read feeds it from read(2)).
struct word_reader {
    word_source src;
    const char* name;                  // as messages give it
    std::vector<std::int32_t>* words;  // the words taken, and room ahead
    std::vector<char> buf;             // bytes from the line being read on
    std::size_t at = 0;                // where that line starts in buf
    std::size_t have = 0;              // bytes held
    std::uint64_t line = 0;            // lines taken
    std::uint64_t count = 0;           // words taken
    std::uint64_t size = 0;            // bytes the file is expected to hold (0: unknown)
};

// Starts a read of src into words; size the bytes expected, or 0.
void fmt_reader_start(word_reader* r, const word_source& src, std::uint64_t size,
                      std::vector<std::int32_t>* words);
// Room for the next bytes, *n of them (at least one).
char* fmt_reader_room(word_reader* r, std::size_t* n);
// Takes got bytes put in the room; got = 0 is the end of the file.  false,
// reported, on a line refused; the words are then those before it.  At
// the end, the words are the file's.
bool fmt_reader_took(word_reader* r, std::size_t got);

// One line of such a file, s[0..n) without its line end: *blank when it is
// empty or a comment; otherwise false when it is not a word.  The word
// goes to word[0], or packed its pair to word[0] and word[1].
bool fmt_parse_line(const char* s, std::size_t n, const data_format& f, std::int32_t* word,
                    bool* blank);

// The value of a width-bit two's complement pattern.
constexpr std::int32_t sign_extend(std::uint32_t bits, int width)
{
    const std::uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
    const std::uint32_t sign = std::uint32_t{1} << (width - 1);
    const std::uint32_t v = bits & mask;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(v ^ sign) -
                                     static_cast<std::int64_t>(sign));
}

#endif
