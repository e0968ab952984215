#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "words/format.h"

namespace {

// The text of every byte: two hexadecimal digits, eight binary ones.
struct byte_text {
    std::array<std::array<char, 2>, 256> hex;
    std::array<std::array<char, 8>, 256> bin;
};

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

std::uint64_t low_bits(int bits)
{
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// The signed value of a pattern of bits bits (up to 64).
std::int64_t signed_of(std::uint64_t v, int bits)
{
    const int up = 64 - bits;
    return static_cast<std::int64_t>(v << up) >> up;
}

// The words of a file as its lines take them, each a pattern of bits bits
// with its signed value: a program's word alone, or packed a pair, the
// real part in the upper half.
struct one_word {
    const std::int32_t* w;
    int width;
    int bits() const { return width; }
    std::uint64_t pattern(std::size_t i) const
    {
        return static_cast<std::uint32_t>(w[i]) & low_bits(width);
    }
};

struct pair_word {
    const std::int32_t* w;
    int width;
    int bits() const { return 2 * width; }
    std::uint64_t pattern(std::size_t i) const
    {
        const std::uint64_t m = low_bits(width);
        return (static_cast<std::uint32_t>(w[2 * i]) & m) << width |
               (static_cast<std::uint32_t>(w[2 * i + 1]) & m);
    }
};

int hex_digits(int width) { return (width + 3) / 4; }

// The hexadecimal digits of a pattern, ceil(width / 4) of them.
char* put_hex(char* p, std::uint64_t v, int width)
{
    int d = hex_digits(width);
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
char* put_bin(char* p, std::uint64_t v, int width)
{
    int b = width;
    const int odd = b % 8;
    for (int i = odd - 1; i >= 0; --i)
        *p++ = static_cast<char>('0' + ((v >> (b - odd + i)) & 1u));
    for (b -= odd + 8; b >= 0; b -= 8) {
        std::memcpy(p, text_of.bin[(v >> b) & 0xFFu].data(), 8);
        p += 8;
    }
    return p;
}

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

// The signed value of a file's word for decimal text.
template <typename S> std::int64_t value_of(const S& s, std::size_t i)
{
    return signed_of(s.pattern(i), s.bits());
}

// C's narrowest intN_t for the width.
int c_bits(int width) { return width <= 8 ? 8 : width <= 16 ? 16 : width <= 32 ? 32 : 64; }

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
std::string about_line(const data_format& f, const file_about& a, const char* ext)
{
    return a.stem + ext + ": " + std::to_string(a.count) + " words of " + std::to_string(f.width) +
           " bits, written by " + a.command.substr(0, a.command.find(' ')) +
           " (fftdata) " FFTDATA_VERSION;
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

// Each format: its lines, the most bytes a line can take, and the head
// and tail around them (a.command already safe in a comment).
constexpr std::size_t end_len = 2;  // CR LF

std::size_t hex_max(int w) { return static_cast<std::size_t>(hex_digits(w)) + end_len; }
std::size_t bin_max(int w) { return static_cast<std::size_t>(w) + end_len; }
std::size_t dec_max(int w) { return (w <= 32 ? 11 : 20) + end_len; }
std::size_t coe_max(int w) { return static_cast<std::size_t>(hex_digits(w)) + 1 + end_len; }
std::size_t mif_max(int w)
{
    return 20 + 3 + static_cast<std::size_t>(hex_digits(w)) + 1 + end_len;
}
std::size_t c_max(int w) { return 4 + (w <= 32 ? 15 : 24) + 1 + end_len; }
std::size_t vhdl_max(int w) { return 9 + static_cast<std::size_t>(w) + 2 + end_len; }

// The lines of n words of a file (a source S of one_word or pair_word),
// entries first to first + n - 1 of count, of each format.  hex, bin and
// dec: each word alone on its line, as the digits of W.
template <typename W> struct plain_lines {
    template <typename S>
    static char* put(const S& s, std::size_t n, std::uint64_t, std::uint64_t, bool crlf, char* p)
    {
        for (std::size_t i = 0; i < n; ++i)
            p = put_eol(W::put(p, s, i), crlf);
        return p;
    }
};

struct hex_word {
    template <typename S> static char* put(char* p, const S& s, std::size_t i)
    {
        return put_hex(p, s.pattern(i), s.bits());
    }
};

struct bin_word {
    template <typename S> static char* put(char* p, const S& s, std::size_t i)
    {
        return put_bin(p, s.pattern(i), s.bits());
    }
};

struct dec_word {
    template <typename S> static char* put(char* p, const S& s, std::size_t i)
    {
        return put_dec(p, value_of(s, i));
    }
};

using hex_lines = plain_lines<hex_word>;
using bin_lines = plain_lines<bin_word>;
using dec_lines = plain_lines<dec_word>;

struct coe_lines {
    template <typename S>
    static char* put(const S& s, std::size_t n, std::uint64_t first, std::uint64_t count, bool crlf,
                     char* p)
    {
        for (std::size_t i = 0; i < n; ++i) {
            p = put_hex(p, s.pattern(i), s.bits());
            *p++ = first + i + 1 == count ? ';' : ',';
            p = put_eol(p, crlf);
        }
        return p;
    }
};

struct mif_lines {
    template <typename S>
    static char* put(const S& s, std::size_t n, std::uint64_t first, std::uint64_t, bool crlf,
                     char* p)
    {
        for (std::size_t i = 0; i < n; ++i) {
            p = put_dec(p, static_cast<std::int64_t>(first + i));
            p = put_hex(put_str(p, " : "), s.pattern(i), s.bits());
            p = put_eol(put_str(p, ";"), crlf);
        }
        return p;
    }
};

struct c_lines {
    template <typename S>
    static char* put(const S& s, std::size_t n, std::uint64_t first, std::uint64_t count, bool crlf,
                     char* p)
    {
        for (std::size_t i = 0; i < n; ++i) {
            p = put_str(p, "    ");
            const std::int64_t v = value_of(s, i);
            // The least intN_t is no constant of C: its negation is not one.
            if (v == INT32_MIN && s.bits() <= 32)
                p = put_str(p, "-2147483647 - 1");
            else if (v == INT64_MIN)
                p = put_str(p, "-9223372036854775807 - 1");
            else
                p = put_dec(p, v);
            if (first + i + 1 != count)
                *p++ = ',';
            p = put_eol(p, crlf);
        }
        return p;
    }
};

struct vhdl_lines {
    template <typename S>
    static char* put(const S& s, std::size_t n, std::uint64_t first, std::uint64_t count, bool crlf,
                     char* p)
    {
        for (std::size_t i = 0; i < n; ++i) {
            // One element alone is no aggregate without its index.
            p = put_str(p, count == 1 ? "    0 => \"" : "    \"");
            p = put_bin(p, s.pattern(i), s.bits());
            *p++ = '"';
            if (first + i + 1 != count)
                *p++ = ',';
            p = put_eol(p, crlf);
        }
        return p;
    }
};

using lines_fn = char* (*)(const data_format& f, const std::int32_t* words, std::size_t n,
                           std::uint64_t first, std::uint64_t count, char* p);

template <typename L, typename S>
char* lines_of(const data_format& f, const std::int32_t* words, std::size_t n, std::uint64_t first,
               std::uint64_t count, char* p)
{
    return L::put(S{words, f.width}, n, first, count, f.crlf, p);
}

void no_text(const data_format&, const file_about&, std::string*) {}

void coe_head(const data_format& f, const file_about& a, std::string* text)
{
    const std::string nl = eol(f);
    *text += "; " + about_line(f, a, ".coe") + nl + "; " + a.command + nl +
             "memory_initialization_radix=16;" + nl + "memory_initialization_vector=" + nl;
}

void mif_head(const data_format& f, const file_about& a, std::string* text)
{
    const std::string nl = eol(f);
    *text += "-- " + about_line(f, a, ".mif") + nl + "-- " + a.command + nl +
             "WIDTH=" + std::to_string(f.width) + ";" + nl + "DEPTH=" + std::to_string(a.count) +
             ";" + nl + "ADDRESS_RADIX=UNS;" + nl + "DATA_RADIX=HEX;" + nl + "CONTENT BEGIN" + nl;
}

void mif_tail(const data_format& f, const file_about&, std::string* text)
{
    *text += "END;" + eol(f);
}

void c_head(const data_format& f, const file_about& a, std::string* text)
{
    const std::string nl = eol(f);
    const std::string name = upper(a.stem);
    *text += "/* " + about_line(f, a, ".h") + nl + " * " + a.command + nl + " */" + nl +
             "#ifndef " + name + "_H" + nl + "#define " + name + "_H" + nl + nl +
             "#include <stdint.h>" + nl + nl + "#define " + name + "_LEN " +
             std::to_string(a.count) + nl + nl + "static const int" +
             std::to_string(c_bits(f.width)) + "_t " + a.stem + "[" + name + "_LEN] = {" + nl;
}

void c_tail(const data_format& f, const file_about&, std::string* text)
{
    const std::string nl = eol(f);
    *text += "};" + nl + nl + "#endif" + nl;
}

void vhdl_head(const data_format& f, const file_about& a, std::string* text)
{
    const std::string nl = eol(f);
    *text += "-- " + about_line(f, a, ".vhd") + nl + "-- " + a.command + nl + "library ieee;" + nl +
             "use ieee.std_logic_1164.all;" + nl + nl + "package " + a.stem + "_pkg is" + nl +
             "  type " + a.stem + "_t is array (0 to " + std::to_string(a.count - 1) +
             ") of std_logic_vector(" + std::to_string(f.width - 1) + " downto 0);" + nl +
             "  constant " + a.stem + " : " + a.stem + "_t := (" + nl;
}

void vhdl_tail(const data_format& f, const file_about& a, std::string* text)
{
    const std::string nl = eol(f);
    *text += "  );" + nl + "end package " + a.stem + "_pkg;" + nl;
}

// Every format, in the order of fmt_kind.  A format that holds one word a
// line and nothing else is read back in the base of its digits (radix);
// the others are for their consumers alone.
struct fmt_desc {
    fmt_kind kind;
    const char* name;
    const char* ext;
    int radix;  // of a line's digits where the files are read back; 0: not read
    std::size_t (*line_max)(int width);
    lines_fn lines;         // of words alone
    lines_fn packed_lines;  // of pairs
    void (*head)(const data_format& f, const file_about& a, std::string* text);
    void (*tail)(const data_format& f, const file_about& a, std::string* text);
};

constexpr fmt_desc formats[] = {
#define FMT_LINES(L) lines_of<L, one_word>, lines_of<L, pair_word>
    {fmt_hex, "hex", ".dat", 16, hex_max, FMT_LINES(hex_lines), no_text, no_text},
    {fmt_bin, "bin", ".dat", 2, bin_max, FMT_LINES(bin_lines), no_text, no_text},
    {fmt_dec, "dec", ".dat", 10, dec_max, FMT_LINES(dec_lines), no_text, no_text},
    {fmt_coe, "coe", ".coe", 0, coe_max, FMT_LINES(coe_lines), coe_head, no_text},
    {fmt_mif, "mif", ".mif", 0, mif_max, FMT_LINES(mif_lines), mif_head, mif_tail},
    {fmt_c, "c", ".h", 0, c_max, FMT_LINES(c_lines), c_head, c_tail},
    {fmt_vhdl, "vhdl", ".vhd", 0, vhdl_max, FMT_LINES(vhdl_lines), vhdl_head, vhdl_tail},
#undef FMT_LINES
};

constexpr bool in_kind_order()
{
    for (std::size_t i = 0; i < std::size(formats); ++i)
        if (formats[i].kind != static_cast<fmt_kind>(i))
            return false;
    return std::size(formats) == fmt_count;
}
static_assert(in_kind_order(), "formats[] holds every fmt_kind, in its order");

const fmt_desc& desc(fmt_kind kind) { return formats[kind]; }

// The names of the formats that pass the test, joined: "a|b|c" or, for
// the help, "a, b or c".
template <typename F> std::string names_of(F take, bool prose)
{
    std::vector<const char*> names;
    for (const fmt_desc& d : formats)
        if (take(d))
            names.push_back(d.name);
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            s += !prose ? "|" : i + 1 == names.size() ? " or " : ", ";
        s += names[i];
    }
    return s;
}

// The heads and tails tell the words of the file: packed, of 2 x width
// bits.
data_format file_words(const data_format& f)
{
    data_format w = f;
    if (f.packed)
        w.width = 2 * f.width;
    return w;
}

}  // namespace

bool fmt_of_name(const char* s, fmt_kind* kind)
{
    for (const fmt_desc& d : formats) {
        if (std::strcmp(s, d.name) == 0) {
            *kind = d.kind;
            return true;
        }
    }
    return false;
}

const char* fmt_name(fmt_kind kind) { return desc(kind).name; }

const char* fmt_names()
{
    static const std::string names = names_of([](const fmt_desc&) { return true; }, false);
    return names.c_str();
}

const char* fmt_read_names()
{
    static const std::string names =
        names_of([](const fmt_desc& d) { return d.radix != 0; }, false);
    return names.c_str();
}

std::string fmt_help(const char* stem, const char* files)
{
    std::string exts;
    std::vector<std::string> seen;
    for (const fmt_desc& d : formats) {
        if (std::find(seen.begin(), seen.end(), d.ext) != seen.end())
            continue;
        seen.emplace_back(d.ext);
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (i > 0)
            exts += i + 1 == seen.size() ? " or " : ", ";
        exts += i == 0 ? stem + seen[i] : seen[i];
    }
    return names_of([](const fmt_desc&) { return true; }, true) + ": " + exts + files +
           " (default hex)";
}

bool fmt_readable(fmt_kind kind) { return desc(kind).radix != 0; }

int fmt_radix(fmt_kind kind) { return desc(kind).radix; }

const char* fmt_ext(fmt_kind kind) { return desc(kind).ext; }

bool fmt_holds_none(fmt_kind kind) { return fmt_readable(kind); }

void fmt_head(const data_format& f, const file_about& about, std::string* text)
{
    file_about a = about;
    a.command = comment_safe(a.command);
    desc(f.kind).head(file_words(f), a, text);
}

void fmt_tail(const data_format& f, const file_about& a, std::string* text)
{
    desc(f.kind).tail(file_words(f), a, text);
}

std::size_t fmt_line_max(const data_format& f)
{
    return desc(f.kind).line_max(file_words(f).width);
}

std::size_t fmt_lines(const data_format& f, const std::int32_t* words, std::size_t n,
                      std::uint64_t first, std::uint64_t count, char* text)
{
    const fmt_desc& d = desc(f.kind);
    return static_cast<std::size_t>(
        (f.packed ? d.packed_lines : d.lines)(f, words, n, first, count, text) - text);
}
