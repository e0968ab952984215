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
    std::uint64_t count;  // words in the file
    std::string command;  // the program and the values of its command line
};

// The head and the tail of a file, appended to text.
void fmt_head(const data_format& f, const file_about& about, std::string* text);
void fmt_tail(const data_format& f, const file_about& about, std::string* text);

// The most bytes one line can take.
std::size_t fmt_line_max(const data_format& f);

// The lines of words[0..n), entries first to first + n - 1 of a file of
// count words, written to text (room for n x fmt_line_max chars); returns
// their length.  A word's value is taken modulo 2^width, as two's
// complement.
std::size_t fmt_lines(const data_format& f, const std::int32_t* words, std::size_t n,
                      std::uint64_t first, std::uint64_t count, char* text);

// The words of a file written one a line in hex, bin or dec of width bits,
// as fmt_lines writes them, or as simulators and scripts write them:
// hexadecimal digits in either case, fewer digits than the full width,
// lines ended by CR LF or LF, blank lines and "//" comments skipped.
// Each word is sign-extended from width bits.  false, reported as
// "PROGRAM: NAME:LINE: ..." (or "PROGRAM: NAME: reason" when the file
// cannot be read), on the first line that is not a word.
bool fmt_read(const char* name, fmt_kind kind, int width, std::vector<std::int32_t>* words);

// One line of such a file, s[0..n) without its line end: *blank when it is
// empty or a comment; otherwise false when it is not a word.
bool fmt_parse_line(const char* s, std::size_t n, fmt_kind kind, int width, std::int32_t* word,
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
