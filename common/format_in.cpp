/*
 * Turns a text file of words, one a line in hex, bin or dec, back into signed 32-bit values.
 * fmt_read gathers bytes in a string, cuts it at line ends and hands each line to fmt_parse_line,
 * which strips comment and blanks and picks the parser by the base of the kind. An unfinished line
 * stays in the string, so a line may span two reads. The parsers only answer true or false;
 * fmt_read reports the failure with its line number and stops there.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "format.h"
#include "progress.h"
#include "report.h"

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int digit_of(char c, int base)
{
    // 99 is above either base in use, so a character that is no digit and a digit too large for
    // the base fail the same test: '9' in base 2 gives -1.
    int d = 99;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

// Digits of the base, at most max of them, making a value below 2^width.
bool parse_digits(const char* s, std::size_t n, int base, std::size_t max, int width,
                  std::uint64_t* v)
{
    if (n == 0 || n > max)
        return false;
    // The caller allows at most 8 hexadecimal or 32 binary digits, so x stays below 2^32 and
    // cannot overflow.
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int d = digit_of(s[i], base);
        if (d < 0)
            return false;
        x = x * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    // The digit count alone lets too much through: width 10 allows three hexadecimal digits, but
    // 7FF is 2047, 2047 >> 10 is 1, and it is refused.
    if (x >> width != 0)
        return false;
    *v = x;
    return true;
}

bool parse_dec(const char* s, std::size_t n, int width, std::int32_t* word)
{
    std::size_t i = 0;
    const bool neg = n > 0 && s[0] == '-';
    if (n > 0 && (s[0] == '-' || s[0] == '+'))
        i = 1;
    // A sign alone is no word. At most 11 digits, leading zeros included, keep x well inside 64
    // bits until the range test.
    if (i == n || n - i > 11)
        return false;
    std::int64_t x = 0;
    for (; i < n; ++i) {
        const int d = digit_of(s[i], 10);
        if (d < 0)
            return false;
        x = x * 10 + d;
    }
    if (neg)
        x = -x;
    // At width 16 top is 32768: -32768 is taken, 32768 is not.
    const std::int64_t top = std::int64_t{1} << (width - 1);
    if (x < -top || x >= top)
        return false;
    *word = static_cast<std::int32_t>(x);
    return true;
}

}  // namespace

bool fmt_parse_line(const char* s, std::size_t n, fmt_kind kind, int width, std::int32_t* word,
                    bool* blank)
{
    // A comment runs to the end of the line; blanks around the word go.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (s[i] == '/' && s[i + 1] == '/') {
            n = i;
            break;
        }
    }
    while (n > 0 && is_blank(s[n - 1]))
        --n;
    std::size_t i = 0;
    while (i < n && is_blank(s[i]))
        ++i;
    *blank = i == n;
    // A blank line succeeds with *word untouched, so the caller must look at *blank first.
    if (*blank)
        return true;
    s += i;
    n -= i;
    const int radix = fmt_radix(kind);
    if (radix == 10)
        return parse_dec(s, n, width, word);
    // The most digits: those of a word of width bits.
    const int most = radix == 16 ? (width + 3) / 4 : width;
    std::uint64_t v = 0;
    if (radix == 0 || !parse_digits(s, n, radix, static_cast<std::size_t>(most), width, &v))
        return false;
    *word = sign_extend(static_cast<std::uint32_t>(v), width);
    return true;
}

bool fmt_read(const char* name, fmt_kind kind, int width, std::vector<std::int32_t>* words)
{
    words->clear();
    const int fd = open(name, O_RDONLY | O_BINARY);
    if (fd < 0) {
        report("%s: %s", name, std::strerror(errno));
        return false;
    }
    constexpr std::size_t block = 1 << 20;
    std::string buf;  // the bytes read and not yet taken, from a line's start
    std::uint64_t line = 0;
    bool ok = true;
    bool end = false;
    while (ok && !end) {
        const std::size_t kept = buf.size();
        buf.resize(kept + block);
        const auto got = read(fd, buf.data() + kept, static_cast<unsigned>(block));
        if (got < 0) {
            if (errno == EINTR) {
                // Drops the room added for this read, which would otherwise count as file data.
                buf.resize(kept);
                continue;
            }
            report("%s: %s", name, std::strerror(errno));
            ok = false;
            break;
        }
        buf.resize(kept + static_cast<std::size_t>(got));
        progress_read(static_cast<std::uint64_t>(got));
        end = got == 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = buf.find('\n', start);
            // Without a line end the rest waits for the next read, but at the end of the file it
            // is the last line and is taken as it stands.
            if (nl == std::string::npos && !(end && start < buf.size()))
                break;
            const std::size_t stop = nl != std::string::npos ? nl : buf.size();
            std::size_t n = stop - start;
            if (n > 0 && buf[start + n - 1] == '\r')
                --n;
            ++line;
            std::int32_t w = 0;
            bool blank = false;
            if (!fmt_parse_line(buf.data() + start, n, kind, width, &w, &blank)) {
                report("%s:%llu: %s is not a word of %d bits in %s",
                       name,
                       static_cast<unsigned long long>(line),
                       quoted(buf.data() + start, n, 40).c_str(),
                       width,
                       fmt_name(kind));
                ok = false;
                break;
            }
            if (!blank)
                words->push_back(w);
            start = stop + 1;
            if (nl == std::string::npos)
                break;
        }
        // After a last line without a line end, start is one past the size, where erase would
        // throw.
        buf.erase(0, start < buf.size() ? start : buf.size());
        // No line of any format comes near this: endless input without a
        // line end (/dev/zero) is refused instead of filling the memory.
        if (ok && buf.size() > block) {
            report("%s:%llu: a line longer than %llu bytes",
                   name,
                   static_cast<unsigned long long>(line) + 1,
                   static_cast<unsigned long long>(block));
            ok = false;
        }
    }
    close(fd);
    return ok;
}
