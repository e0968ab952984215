#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include "files/progress.h"
#include "files/report.h"
#include "words/format.h"

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

// No line of any format comes near this: a longer one, or endless input
// without a line end (/dev/zero), is refused instead of filling the memory.
constexpr std::size_t longest = std::size_t{1} << 20;
// What one read asks for, where the file is not smaller.
constexpr std::size_t chunk = std::size_t{1} << 18;

// Each byte as a digit of a base: its value, or not_digit.
constexpr unsigned char not_digit = 0xF0;

constexpr std::array<unsigned char, 256> digits_of(int base)
{
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        int d = 99;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        t[static_cast<std::size_t>(c)] = d < base ? static_cast<unsigned char>(d) : not_digit;
    }
    return t;
}

constexpr std::array<unsigned char, 256> hex_digit = digits_of(16);
constexpr std::array<unsigned char, 256> bin_digit = digits_of(2);
constexpr std::array<unsigned char, 256> dec_digit = digits_of(10);

unsigned digit(char c, const std::array<unsigned char, 256>& table)
{
    return table[static_cast<unsigned char>(c)];
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The bits of one word of the file: a program's word, or packed a pair.
int file_bits(const data_format& f) { return f.packed ? 2 * f.width : f.width; }

std::uint64_t low_bits(int bits)
{
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// The digits s[0..n) of a radix of 2 or 16 as the pattern of a word of
// bits bits (up to 64).  With no more digits than such a word has, they
// are its pattern, the bits above it zero; with more, they are a wider
// two's complement word whose value must lie within bits bits: the extra
// digits copies of its sign.
bool parse_digits(const char* s, std::size_t n, int radix, int bits, std::uint64_t* pattern)
{
    const int per = radix == 16 ? 4 : 1;
    const auto& table = radix == 16 ? hex_digit : bin_digit;
    if (n == 0 || n > static_cast<std::size_t>(64 / per))
        return false;
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned d = digit(s[i], table);
        if (d == not_digit)
            return false;
        x = x << per | d;
    }
    const int held = static_cast<int>(n) * per;
    const auto natural = static_cast<std::size_t>((bits + per - 1) / per);
    if (n <= natural) {
        if (held > bits && x >> bits != 0)
            return false;
        *pattern = x;
        return true;
    }
    // From the sign bit up, every bit the same: held - bits + 1 < 64 of them.
    const std::uint64_t top = x >> (bits - 1);
    if (top != 0 && top != low_bits(held - bits + 1))
        return false;
    *pattern = x & low_bits(bits);
    return true;
}

// A signed decimal integer of bits bits (up to 64) as its pattern.
bool parse_dec(const char* s, std::size_t n, int bits, std::uint64_t* pattern)
{
    std::size_t i = 0;
    const bool neg = n > 0 && s[0] == '-';
    if (n > 0 && (s[0] == '-' || s[0] == '+'))
        i = 1;
    // One leading zero more than the widest value has.
    const std::size_t most = bits <= 32 ? 11 : 20;
    if (i == n || n - i > most)
        return false;
    std::uint64_t m = 0;
    for (; i < n; ++i) {
        const unsigned d = digit(s[i], dec_digit);
        if (d == not_digit || m > (~std::uint64_t{0} - d) / 10)
            return false;
        m = m * 10 + d;
    }
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    if (neg ? m > top : m >= top)
        return false;
    *pattern = (neg ? std::uint64_t{0} - m : m) & low_bits(bits);
    return true;
}

// The program's words of a file's word: the word, or packed its pair.
void put_word(std::int32_t* out, std::uint64_t pattern, const data_format& f)
{
    if (f.packed) {
        out[0] = sign_extend(static_cast<std::uint32_t>(pattern >> f.width), f.width);
        out[1] = sign_extend(static_cast<std::uint32_t>(pattern), f.width);
    } else {
        out[0] = sign_extend(static_cast<std::uint32_t>(pattern), f.width);
    }
}

constexpr unsigned lf = '\n';
constexpr unsigned cr = '\r';

// The lines that the programs write, from p on, at most n of them: each
// the digits of the radix that a word of the file has (Digits, or count
// where that is 0) and the line end of Eol bytes ("\n" or "\r\n"), the
// bits above the word zero.  Their words go to out; returns how many were
// taken, up to the first line of another kind.
template <int Radix, int Eol, bool Packed, int Digits>
std::size_t quick_lines(const char* p, std::size_t n, int count, int width, std::int32_t* out)
{
    // A count known here is unrolled.
    const int digits = Digits > 0 ? Digits : count;
    const int bits = Packed ? 2 * width : width;
    const std::uint64_t excess = ~low_bits(bits);
    const std::size_t len = static_cast<std::size_t>(digits) + Eol;
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const unsigned shift = 32u - static_cast<unsigned>(width);
    std::size_t i = 0;
    for (; i < n; ++i, q += len) {
        std::uint64_t v = 0;
        unsigned bad = 0;
        int k = 0;
        if constexpr (Radix == 2 && std::endian::native == std::endian::little) {
            // Eight digits at a time: each byte '0' or '1', its low bit
            // gathered by a product whose terms never overlap.
            for (; k + 8 <= digits; k += 8) {
                std::uint64_t x = 0;
                std::memcpy(&x, q + k, 8);
                bad |= (x & 0xFEFEFEFEFEFEFEFEu) != 0x3030303030303030u;
                v = v << 8 | ((x & 0x0101010101010101u) * 0x8040201008040201u) >> 56;
            }
        }
        constexpr int per = Radix == 16 ? 4 : 1;
        const auto& table = Radix == 16 ? hex_digit : bin_digit;
        for (; k < digits; ++k) {
            const unsigned d = table[q[k]];
            bad |= d & not_digit;
            v = v << per | (d & 0xFu);
        }
        if constexpr (Eol == 1)
            bad |= q[digits] ^ lf;
        else
            bad |= (q[digits] ^ cr) | (q[digits + 1] ^ lf);
        if (bad != 0 || (v & excess) != 0)
            break;
        // Sign-extended from width bits by the shifts of 32-bit words.
        if constexpr (Packed) {
            out[2 * i] =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> width) << shift) >> shift;
            out[2 * i + 1] =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << shift) >> shift;
        } else {
            out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << shift) >> shift;
        }
    }
    return i;
}

template <int Radix, int Digits>
std::size_t quick_of(const data_format& f, std::size_t eol, const char* p, std::size_t n,
                     int digits, std::int32_t* out)
{
    if (eol == 1)
        return f.packed ? quick_lines<Radix, 1, true, Digits>(p, n, digits, f.width, out)
                        : quick_lines<Radix, 1, false, Digits>(p, n, digits, f.width, out);
    return f.packed ? quick_lines<Radix, 2, true, Digits>(p, n, digits, f.width, out)
                    : quick_lines<Radix, 2, false, Digits>(p, n, digits, f.width, out);
}

// The lines of the kind the programs write, of each format; the hex
// digits of 16-, 24- (coefgen's) and 32-bit words unrolled.
std::size_t quick(const data_format& f, std::size_t eol, const char* p, std::size_t n, int digits,
                  std::int32_t* out)
{
    if (fmt_radix(f.kind) == 2)
        return quick_of<2, 0>(f, eol, p, n, digits, out);
    switch (digits) {
    case 4:
        return quick_of<16, 4>(f, eol, p, n, digits, out);
    case 6:
        return quick_of<16, 6>(f, eol, p, n, digits, out);
    case 8:
        return quick_of<16, 8>(f, eol, p, n, digits, out);
    default:
        return quick_of<16, 0>(f, eol, p, n, digits, out);
    }
}

// The words a file's word takes in memory.
std::size_t per_word(const word_reader& r) { return r.src.format.packed ? 2 : 1; }

// Room for n more words of the file after those taken: where they go.
std::int32_t* room_for(word_reader* r, std::uint64_t n)
{
    std::vector<std::int32_t>& w = *r->words;
    const std::size_t per = per_word(*r);
    const auto need = static_cast<std::size_t>(r->count + n) * per;
    if (need > w.capacity()) {
        // Twice the words, not past the most that are taken.
        const auto most = static_cast<std::size_t>(r->src.most) * per;
        w.reserve(std::max(need, std::min(2 * w.capacity(), most)));
    }
    if (need > w.size())
        w.resize(need);
    return w.data() + static_cast<std::size_t>(r->count) * per;
}

// The word of a line s[0..n), a comment running to the end of the line
// and the blanks around the word gone: its first character and its length.
std::size_t word_of(const char* s, std::size_t n, std::size_t* from)
{
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (s[i] == '/' && s[i + 1] == '/') {
            n = i;
            break;
        }
    while (n > 0 && is_blank(s[n - 1]))
        --n;
    std::size_t i = 0;
    while (i < n && is_blank(s[i]))
        ++i;
    *from = i;
    return n - i;
}

std::size_t word_length(const char* s, std::size_t n)
{
    std::size_t from = 0;
    return word_of(s, n, &from);
}

// What the digits of a hex or bin word s[0..n) say of its width where it
// is not the one read: ": its 8 digits make a word of 32 bits
// ('--width=32'?)"; nothing where the reader names no option, the file is
// packed or the word is not digits alone.
std::string width_note(const word_reader& r, const char* s, std::size_t n)
{
    const data_format& f = r.src.format;
    const int radix = fmt_radix(f.kind);
    if (r.src.width_option == nullptr || f.packed || radix == 10)
        return "";
    const auto& table = radix == 16 ? hex_digit : bin_digit;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == '/' && i + 1 < n && s[i + 1] == '/')
            break;
        if (is_blank(s[i]))
            continue;
        if (digit(s[i], table) == not_digit)
            return "";
        ++digits;
    }
    const int per = radix == 16 ? 4 : 1;
    const auto bits = static_cast<int>(digits) * per;
    if (bits < min_word_bits || bits > max_word_bits)
        return "";
    return ": its " + std::to_string(digits) + " digits make a word of " + std::to_string(bits) +
           " bits ('" + r.src.width_option + "=" + std::to_string(bits) + "'?)";
}

// Takes one line, s[0..n) without its "\n"; false, reported, when it is
// refused.
bool take_line(word_reader* r, const char* s, std::size_t n)
{
    ++r->line;
    if (n > longest) {
        report("%s:%llu: a line longer than %llu bytes",
               r->name,
               static_cast<unsigned long long>(r->line),
               static_cast<unsigned long long>(longest));
        return false;
    }
    if (n > 0 && s[n - 1] == '\r')
        --n;
    std::int32_t w[2] = {};
    bool blank = false;
    const data_format& f = r->src.format;
    const int radix = fmt_radix(f.kind);
    const int per = radix == 16 ? 4 : 1;
    const auto natural = static_cast<std::size_t>((file_bits(f) + per - 1) / per);
    if (!fmt_parse_line(s, n, f, w, &blank)) {
        const std::size_t digits = word_length(s, n);
        report("%s:%llu: %s is not a word of %d bits in %s%s",
               r->name,
               static_cast<unsigned long long>(r->line),
               quoted(s, n, 40).c_str(),
               file_bits(f),
               fmt_name(f.kind),
               digits > natural ? width_note(*r, s, n).c_str() : "");
        return false;
    }
    if (blank)
        return true;
    if (r->src.full_digits && radix != 10) {
        const std::size_t digits = word_length(s, n);
        if (digits < natural) {
            report("%s:%llu: %s has fewer digits than a word of %d bits in %s%s",
                   r->name,
                   static_cast<unsigned long long>(r->line),
                   quoted(s, n, 40).c_str(),
                   file_bits(f),
                   fmt_name(f.kind),
                   width_note(*r, s, n).c_str());
            return false;
        }
    }
    if (r->count == r->src.most) {
        report("%s:%llu: more than %llu word%s: %s",
               r->name,
               static_cast<unsigned long long>(r->line),
               static_cast<unsigned long long>(r->src.most),
               r->src.most == 1 ? "" : "s",
               r->src.beyond);
        return false;
    }
    std::int32_t* out = room_for(r, 1);
    out[0] = w[0];
    if (f.packed)
        out[1] = w[1];
    ++r->count;
    return true;
}

// Takes the lines of buf[at..have): the whole ones, and at the end of the
// file the last one without its line end.
bool take_lines(word_reader* r, bool end)
{
    const char* buf = r->buf.data();
    const data_format& f = r->src.format;
    const int radix = fmt_radix(f.kind);
    const int bits = file_bits(f);
    // The digits of the lines the programs write; none for dec.
    const int digits = radix == 16 ? (bits + 3) / 4 : radix == 2 ? bits : 0;
    const auto d = static_cast<std::size_t>(digits);
    std::size_t i = r->at;
    while (i < r->have) {
        const std::size_t left = r->have - i;
        if (digits > 0 && left > d) {
            const char c = buf[i + d];
            const std::size_t eol = c == '\n'                                             ? 1
                                    : c == '\r' && left > d + 1 && buf[i + d + 1] == '\n' ? 2
                                                                                          : 0;
            const std::uint64_t n =
                std::min<std::uint64_t>(eol == 0 ? 0 : left / (d + eol), r->src.most - r->count);
            if (n > 0) {
                std::int32_t* out = room_for(r, n);
                const std::size_t got = quick(f, eol, buf + i, n, digits, out);
                r->count += got;
                r->line += got;
                i += got * (d + eol);
                if (got > 0)
                    continue;
            }
        }
        const void* nl = std::memchr(buf + i, '\n', left);
        if (nl == nullptr && !end) {
            // A line that goes on in the next bytes.
            if (left > longest) {
                report("%s:%llu: a line longer than %llu bytes",
                       r->name,
                       static_cast<unsigned long long>(r->line) + 1,
                       static_cast<unsigned long long>(longest));
                return false;
            }
            break;
        }
        const std::size_t stop =
            nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - buf) : r->have;
        if (!take_line(r, buf + i, stop - i))
            return false;
        i = nl != nullptr ? stop + 1 : r->have;
    }
    r->at = i;
    return true;
}

}  // namespace

const char* fmt_file_name(const char* name)
{
    return std::strcmp(name, "-") == 0 ? "standard input" : name;
}

bool fmt_parse_line(const char* s, std::size_t n, const data_format& f, std::int32_t* word,
                    bool* blank)
{
    std::size_t i = 0;
    n = word_of(s, n, &i);
    *blank = n == 0;
    if (*blank)
        return true;
    s += i;
    const int radix = fmt_radix(f.kind);
    const int bits = file_bits(f);
    std::uint64_t v = 0;
    const bool ok =
        radix == 10 ? parse_dec(s, n, bits, &v) : radix != 0 && parse_digits(s, n, radix, bits, &v);
    if (ok)
        put_word(word, v, f);
    return ok;
}

void fmt_reader_start(word_reader* r, const word_source& src, std::uint64_t size,
                      std::vector<std::int32_t>* words)
{
    r->src = src;
    r->name = fmt_file_name(src.name);
    r->words = words;
    words->clear();
    r->at = 0;
    r->have = 0;
    r->line = 0;
    r->count = 0;
    r->size = size;
    // The whole of a small file at once, a large one a chunk at a time.
    r->buf.assign(size > 0 && size < chunk ? static_cast<std::size_t>(size) + 1 : chunk, '\0');
}

char* fmt_reader_room(word_reader* r, std::size_t* n)
{
    // The line being read moves to the front; the buffer grows where it
    // fills half of it (a line may be as long as longest).
    if (r->at > 0) {
        std::memmove(r->buf.data(), r->buf.data() + r->at, r->have - r->at);
        r->have -= r->at;
        r->at = 0;
    }
    if (r->buf.size() - r->have < r->buf.size() / 2 + 1 && r->buf.size() < 2 * longest)
        r->buf.resize(std::max(std::min(2 * r->buf.size(), 2 * longest), std::size_t{64}));
    *n = r->buf.size() - r->have;
    return r->buf.data() + r->have;
}

bool fmt_reader_took(word_reader* r, std::size_t got)
{
    const bool first = r->line == 0 && r->have == 0;
    r->have += got;
    // The words sized from the file: its size over the length of its first
    // line, not past the most taken.
    if (first && got > 0 && r->size > 0) {
        const void* nl = std::memchr(r->buf.data(), '\n', r->have);
        const auto len = nl != nullptr ? static_cast<const char*>(nl) - r->buf.data() + 1 : 0;
        if (len > 1) {
            const std::uint64_t lines =
                std::min(r->size / static_cast<std::uint64_t>(len) + 1, r->src.most);
            r->words->reserve(static_cast<std::size_t>(lines) * per_word(*r));
        }
    }
    const bool ok = take_lines(r, got == 0);
    if (!ok || got == 0)
        r->words->resize(static_cast<std::size_t>(r->count) * per_word(*r));
    return ok;
}

bool fmt_read_words(const word_source& src, std::vector<std::int32_t>* words)
{
    words->clear();
    const bool std_in = std::strcmp(src.name, "-") == 0;
    const char* name = fmt_file_name(src.name);
    const int fd = std_in ? 0 : open(src.name, O_RDONLY | O_BINARY);
    if (fd < 0) {
        report("%s: %s", name, std::strerror(errno));
        return false;
    }
#if defined(_WIN32)
    if (std_in)
        _setmode(0, _O_BINARY);
#endif
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    word_reader r;
    fmt_reader_start(&r, src, regular ? static_cast<std::uint64_t>(st.st_size) : 0, words);
    // A pipe's words: room for the most at once, of which only the words
    // taken are ever touched (the memory of a copy at each doubling saved).
    if (!regular)
        words->reserve(static_cast<std::size_t>(std::min(src.most, fmt_most_words)) * per_word(r));
    bool ok = true;
    for (;;) {
        std::size_t room = 0;
        char* at = fmt_reader_room(&r, &room);
        const auto got = read(fd, at, static_cast<unsigned>(std::min(room, chunk)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            report("%s: %s", name, std::strerror(errno));
            words->resize(static_cast<std::size_t>(r.count) * per_word(r));
            ok = false;
            break;
        }
        progress_read(static_cast<std::uint64_t>(got));
        if (!fmt_reader_took(&r, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
    }
    if (!std_in)
        close(fd);
    return ok;
}

bool fmt_read(const char* name, fmt_kind kind, int width, std::vector<std::int32_t>* words)
{
    return fmt_read_words(word_source{name, {kind, width}}, words);
}
