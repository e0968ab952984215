/*
 * Makes the text of a data file in three parts: fmt_head, then fmt_lines for one or more blocks of
 * words, then fmt_tail, all given the same format and description. Head and tail append to a
 * string, while the lines go straight into a buffer that the caller sizes with fmt_line_max. The
 * put_ helpers write at a pointer without a terminator or a bounds check and return the new end,
 * so their calls nest. Names and extensions come from one constant table indexed by kind, and
 * digits from byte tables built at compile time.
 */
#include <array>
#include <charconv>
#include <cstring>

#include "format.h"

namespace {

struct kind_info {
    const char* name;
    const char* ext;
};

// Entry i belongs to the enumerator of value i: fmt_of_name turns the index into a kind and
// fmt_name and fmt_ext index by kind, so the order must follow fmt_kind.
constexpr kind_info kinds[] = {
    {"hex", ".dat"},
    {"bin", ".dat"},
    {"dec", ".dat"},
    {"coe", ".coe"},
    {"mif", ".mif"},
    {"c", ".h"},
    {"vhdl", ".vhd"},
};

// The text of every byte: two hexadecimal digits, eight binary ones.
struct byte_text {
    std::array<std::array<char, 2>, 256> hex;
    std::array<std::array<char, 8>, 256> bin;
};

// Index 0 of each entry is the most significant digit, so an entry can be copied out as it is:
// byte 0xA5 gives "A5" and "10100101".
constexpr byte_text make_byte_text()
{
    constexpr char digit[] = "0123456789ABCDEF";
    byte_text t{};
    for (unsigned b = 0; b < 256; ++b) {
        t.hex[b] = {digit[b >> 4], digit[b & 0xF]};
        for (unsigned i = 0; i < 8; ++i)
            t.bin[b][i] = static_cast<char>('0' + ((b >> (7 - i)) & 1));
    }
    return t;
}

constexpr byte_text text_of = make_byte_text();

// Keeps the low width bits: -1 at width 10 becomes 0x3FF. Width 32 is a case of its own because
// shifting a 32-bit value by 32 is undefined.
std::uint32_t pattern(std::int32_t word, int width)
{
    const auto bits = static_cast<std::uint32_t>(word);
    return width >= 32 ? bits : bits & ((std::uint32_t{1} << width) - 1);
}

int hex_digits(int width) { return (width + 3) / 4; }

// The hexadecimal digits of a pattern, ceil(width / 4) of them.
char* put_hex(char* p, std::uint32_t v, int width)
{
    int d = hex_digits(width);
    // An odd count of digits starts with a single one, the second character of a table entry; the
    // rest goes out in pairs. For 0x2A5 at width 10, d is 3: '2' is written from bits 8 to 11,
    // then "A5" from the low byte.
    if ((d & 1) != 0) {
        --d;
        *p++ = text_of.hex[(v >> (4 * d)) & 0xFu][1];
    }
    for (d -= 2; d >= 0; d -= 2) {
        std::memcpy(p, text_of.hex[(v >> (4 * d)) & 0xFFu].data(), 2);
        p += 2;
    }
    return p;
}

// The binary digits of a pattern, width of them.
char* put_bin(char* p, std::uint32_t v, int width)
{
    int b = width;
    // The bits above the last whole byte go out one by one, then whole bytes from the table. At
    // width 10, odd is 2: bits 9 and 8 first, then b becomes 10 - (2 + 8) = 0 and the low byte
    // follows. Below width 8, b turns negative and the second loop does not run.
    const int odd = b % 8;
    for (int i = odd - 1; i >= 0; --i)
        *p++ = static_cast<char>('0' + ((v >> (b - odd + i)) & 1u));
    for (b -= odd + 8; b >= 0; b -= 8) {
        std::memcpy(p, text_of.bin[(v >> b) & 0xFFu].data(), 8);
        p += 8;
    }
    return p;
}

// 24 characters exceed the 20 that the longest 64-bit value needs, so the conversion cannot fail
// for want of room and its error code is not looked at.
char* put_dec(char* p, std::int64_t v) { return std::to_chars(p, p + 24, v).ptr; }

char* put_str(char* p, const char* s)
{
    while (*s != '\0')
        *p++ = *s++;
    return p;
}

char* put_eol(char* p, bool crlf)
{
    if (crlf)
        *p++ = '\r';
    *p++ = '\n';
    return p;
}

// The signed value of a word for decimal text: the word of 32 bits as it
// is, a narrower one sign-extended from its width.
std::int64_t value_of(std::int32_t word, int width)
{
    // Masking first makes the value wrap modulo 2^width: 40000 at width 16 comes out as -25536.
    return sign_extend(pattern(word, width), width);
}

// C's narrowest intN_t for the width.
int c_bits(int width) { return width <= 8 ? 8 : (width <= 16 ? 16 : 32); }

// Changes ASCII letters only, independent of the locale; used for the macro names of the C header.
std::string upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string eol(const data_format& f) { return f.crlf ? "\r\n" : "\n"; }

// The first line of a head: what the file holds and what wrote it.
std::string about_line(const data_format& f, const file_about& a)
{
    // The program's name is the command up to its first space, or all of it when there is none.
    return a.stem + fmt_ext(f.kind) + ": " + std::to_string(a.count) + " words of " +
           std::to_string(f.width) + " bits, written by " +
           a.command.substr(0, a.command.find(' ')) + " (fftdata) " FFTDATA_VERSION;
}

// The command line as a comment can hold it: file names of the command
// line are the user's, and a line end or a "*/" in one would end the
// comment and let the rest be read as code or data.  Bytes that are not
// printable ASCII become '?', and "*/" becomes "*?".
std::string comment_safe(const std::string& s)
{
    std::string t = s;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c < 0x20 || c > 0x7E || (c == '/' && i > 0 && t[i - 1] == '*'))
            t[i] = '?';
    }
    return t;
}

}  // namespace

// The match is exact, case included; *kind is left alone when no name fits.
bool fmt_of_name(const char* s, fmt_kind* kind)
{
    for (int i = 0; i < static_cast<int>(std::size(kinds)); ++i) {
        if (std::strcmp(s, kinds[i].name) == 0) {
            *kind = static_cast<fmt_kind>(i);
            return true;
        }
    }
    return false;
}

const char* fmt_name(fmt_kind kind) { return kinds[kind].name; }

// Written out apart from the table, so a new kind must be added here as well, in the same
// spelling.
const char* fmt_names() { return "hex|bin|dec|coe|mif|c|vhdl"; }

bool fmt_readable(fmt_kind kind) { return kind == fmt_hex || kind == fmt_bin || kind == fmt_dec; }

const char* fmt_ext(fmt_kind kind) { return kinds[kind].ext; }

// The kinds read back are also those without head or tail, so no words simply make an empty file.
// The others need a word: in coe, for one, the last word carries the closing semicolon.
bool fmt_holds_none(fmt_kind kind) { return fmt_readable(kind); }

void fmt_head(const data_format& f, const file_about& about, std::string* text)
{
    file_about a = about;
    // Must come before any text is built, since about_line also takes the program's name from the
    // command.
    a.command = comment_safe(a.command);
    const std::string nl = eol(f);
    const std::string n = std::to_string(a.count);
    switch (f.kind) {
    case fmt_hex:
    case fmt_bin:
    case fmt_dec:
        return;
    case fmt_coe:
        *text += "; " + about_line(f, a) + nl + "; " + a.command + nl +
                 "memory_initialization_radix=16;" + nl + "memory_initialization_vector=" + nl;
        return;
    case fmt_mif:
        *text += "-- " + about_line(f, a) + nl + "-- " + a.command + nl +
                 "WIDTH=" + std::to_string(f.width) + ";" + nl + "DEPTH=" + n + ";" + nl +
                 "ADDRESS_RADIX=UNS;" + nl + "DATA_RADIX=HEX;" + nl + "CONTENT BEGIN" + nl;
        return;
    case fmt_c: {
        const std::string name = upper(a.stem);
        *text += "/* " + about_line(f, a) + nl + " * " + a.command + nl + " */" + nl + "#ifndef " +
                 name + "_H" + nl + "#define " + name + "_H" + nl + nl + "#include <stdint.h>" +
                 nl + nl + "#define " + name + "_LEN " + n + nl + nl + "static const int" +
                 std::to_string(c_bits(f.width)) + "_t " + a.stem + "[" + name + "_LEN] = {" + nl;
        return;
    }
    // Needs a count of at least 1: the upper index is count - 1 in unsigned arithmetic, which
    // would wrap at 0.
    case fmt_vhdl:
        *text += "-- " + about_line(f, a) + nl + "-- " + a.command + nl + "library ieee;" + nl +
                 "use ieee.std_logic_1164.all;" + nl + nl + "package " + a.stem + "_pkg is" + nl +
                 "  type " + a.stem + "_t is array (0 to " + std::to_string(a.count - 1) +
                 ") of std_logic_vector(" + std::to_string(f.width - 1) + " downto 0);" + nl +
                 "  constant " + a.stem + " : " + a.stem + "_t := (" + nl;
        return;
    }
}

void fmt_tail(const data_format& f, const file_about& a, std::string* text)
{
    const std::string nl = eol(f);
    switch (f.kind) {
    case fmt_hex:
    case fmt_bin:
    case fmt_dec:
    // Nothing to close here: fmt_lines has already ended the last word with a semicolon.
    case fmt_coe:
        return;
    case fmt_mif:
        *text += "END;" + nl;
        return;
    case fmt_c:
        *text += "};" + nl + nl + "#endif" + nl;
        return;
    case fmt_vhdl:
        *text += "  );" + nl + "end package " + a.stem + "_pkg;" + nl;
        return;
    }
}

// These sums must cover the longest line fmt_lines can write, as it does not check the room. A
// change to a line's text there needs the same change here.
std::size_t fmt_line_max(const data_format& f)
{
    const auto hex = static_cast<std::size_t>(hex_digits(f.width));
    const auto bits = static_cast<std::size_t>(f.width);
    constexpr std::size_t end = 2;  // CR LF
    switch (f.kind) {
    case fmt_hex:
        return hex + end;
    case fmt_bin:
        return bits + end;
    case fmt_dec:
        // The longest is -2147483648, 11 characters.
        return 11 + end;
    case fmt_coe:
        return hex + 1 + end;
    case fmt_mif:
        // 20 digits for the largest 64-bit address, 3 for " : ", and the semicolon.
        return 20 + 3 + hex + 1 + end;
    case fmt_c:
        // Indent, the 15 characters of "-2147483647 - 1", and a comma.
        return 4 + 15 + 1 + end;
    case fmt_vhdl:
        // The longest line is that of a single element: 10 characters up to the opening quote, the
        // bits and the closing quote, with no comma, which makes 9 + bits + 2.
        return 9 + bits + 2 + end;
    }
    return 0;
}

// first and count place the block in the whole file, for addresses and for the separator after the
// last word. With 5000 words in blocks of 4096, the second block has first 4096 and its last i is
// 903: 4096 + 903 + 1 equals count, so only that word ends the list.
std::size_t fmt_lines(const data_format& f, const std::int32_t* words, std::size_t n,
                      std::uint64_t first, std::uint64_t count, char* text)
{
    char* p = text;
    const int w = f.width;
    switch (f.kind) {
    case fmt_hex:
        for (std::size_t i = 0; i < n; ++i)
            p = put_eol(put_hex(p, pattern(words[i], w), w), f.crlf);
        break;
    case fmt_bin:
        for (std::size_t i = 0; i < n; ++i)
            p = put_eol(put_bin(p, pattern(words[i], w), w), f.crlf);
        break;
    case fmt_dec:
        for (std::size_t i = 0; i < n; ++i)
            p = put_eol(put_dec(p, value_of(words[i], w)), f.crlf);
        break;
    case fmt_coe:
        for (std::size_t i = 0; i < n; ++i) {
            p = put_hex(p, pattern(words[i], w), w);
            *p++ = first + i + 1 == count ? ';' : ',';
            p = put_eol(p, f.crlf);
        }
        break;
    case fmt_mif:
        for (std::size_t i = 0; i < n; ++i) {
            p = put_dec(p, static_cast<std::int64_t>(first + i));
            p = put_hex(put_str(p, " : "), pattern(words[i], w), w);
            p = put_eol(put_str(p, ";"), f.crlf);
        }
        break;
    case fmt_c:
        for (std::size_t i = 0; i < n; ++i) {
            p = put_str(p, "    ");
            const std::int64_t v = value_of(words[i], w);
            // -2^31 is no constant of C: 2^31 is not an int.
            p = v == INT32_MIN ? put_str(p, "-2147483647 - 1") : put_dec(p, v);
            if (first + i + 1 != count)
                *p++ = ',';
            p = put_eol(p, f.crlf);
        }
        break;
    case fmt_vhdl:
        for (std::size_t i = 0; i < n; ++i) {
            // One element alone is no aggregate without its index.
            p = put_str(p, count == 1 ? "    0 => \"" : "    \"");
            p = put_bin(p, pattern(words[i], w), w);
            *p++ = '"';
            if (first + i + 1 != count)
                *p++ = ',';
            p = put_eol(p, f.crlf);
        }
        break;
    }
    return static_cast<std::size_t>(p - text);
}
