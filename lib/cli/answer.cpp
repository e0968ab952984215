/*
 * Reads answers from standard input one token at a time and turns them into numbers. ask_real and
 * ask_int flush stdout, read a token and pass it to take_real or take_int, which parse it and
 * report a refusal. The parsers check the form of the whole token before they accept a value, and
 * store a result only on success, so a failed call leaves the caller's number as it was. The token
 * buffer is the caller's and needs room for max_token characters and a terminating zero.
 */
#include "cli/answer.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "files/out.h"
#include "files/report.h"

namespace {

// Takes an int so that fgetc's result can be tested before it is narrowed to char. The set is
// fixed, whatever the locale.
bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at s[i..n).
std::size_t digits(const char* s, std::size_t i, std::size_t n)
{
    std::size_t k = i;
    while (k < n && is_digit(s[k]))
        ++k;
    return k - i;
}

// The exponent of a well-formed real: 0 when it has none, saturated far
// beyond any float's.
long long exponent_of(const char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && s[i] != 'e' && s[i] != 'E')
        ++i;
    if (i == n)
        return 0;
    // The caller has checked the form, so at least one digit follows the e and its sign.
    ++i;
    const bool neg = s[i] == '-';
    if (s[i] == '+' || s[i] == '-')
        ++i;
    long long e = 0;
    // Once e reaches 1000000000 the remaining digits are skipped, so it stays below 10^10 however
    // long the exponent is.
    for (; i < n; ++i)
        if (e < 1000000000)
            e = e * 10 + (s[i] - '0');
    return neg ? -e : e;
}

// Whether a well-formed nonzero real is at least 1 in magnitude: whether
// the power of ten of its first nonzero digit is 0 or more.
bool at_least_one(const char* s, std::size_t n)
{
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    const std::size_t int_len = digits(s, i, n);
    long long first = 0;
    bool seen = false;
    for (std::size_t k = 0; k < int_len && !seen; ++k)
        if (s[i + k] != '0') {
            // For 120 the first nonzero digit has two digits after it, so its power is 2.
            first = static_cast<long long>(int_len - 1 - k);
            seen = true;
        }
    i += int_len;
    if (!seen && i < n && s[i] == '.') {
        ++i;
        const std::size_t frac_len = digits(s, i, n);
        for (std::size_t k = 0; k < frac_len && !seen; ++k)
            if (s[i + k] != '0') {
                // For 0.05 the power is -2; written 0.05e2 the sum is 0, and the value, 5, counts
                // as at least 1.
                first = -static_cast<long long>(k + 1);
                seen = true;
            }
    }
    return first + exponent_of(s, n) >= 0;
}

}  // namespace

bool decimal_form(const char* s, std::size_t n)
{
    std::size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Digits on both sides of the point count together: "5." and ".5" pass, "." alone does not.
    std::size_t mant = digits(s, i, n);
    i += mant;
    if (i < n && s[i] == '.') {
        ++i;
        const std::size_t frac = digits(s, i, n);
        i += frac;
        mant += frac;
    }
    if (mant == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t ex = digits(s, i, n);
        if (ex == 0)
            return false;
        i += ex;
    }
    // Anything left over refuses the token, as in 1.5x.
    return i == n;
}

namespace {

// Reads a token for the question what; false, reported, when there is none.
bool ask(const char* what, char* tok, std::size_t* len)
{
    // Text still buffered must be out before the read blocks.
    if (!out_flush_stdout())
        return false;
    switch (read_token(stdin, tok, len)) {
    case tok_ok:
        return true;
    case tok_end:
        report("%s: the input ended before this answer", what);
        return false;
    case tok_long:
        report("%s: %s... is longer than %d characters",
               what,
               quoted(tok, *len).c_str(),
               static_cast<int>(max_token));
        return false;
    case tok_error:
        break;
    }
    report("standard input: %s", std::strerror(errno));
    return false;
}

}  // namespace

tok_result read_token(std::FILE* in, char* buf, std::size_t* len)
{
    int c = std::fgetc(in);
    while (c != EOF && is_space(c))
        c = std::fgetc(in);
    std::size_t n = 0;
    for (; c != EOF && !is_space(c); c = std::fgetc(in)) {
        // Tested only when a further character has arrived, so a token of exactly max_token
        // characters is accepted.
        if (n == max_token) {
            // Refused here, without reading the rest: it may never end.
            std::ungetc(c, in);
            buf[n] = '\0';
            *len = n;
            return tok_long;
        }
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    *len = n;
    // Tested before n, so that characters read ahead of an error are not taken for a whole answer.
    // A token ended by the end of input is still good.
    if (c == EOF && std::ferror(in) != 0)
        return tok_error;
    return n == 0 ? tok_end : tok_ok;
}

bool parse_real(const char* s, std::size_t n, float* v)
{
    if (!decimal_form(s, n))
        return false;
    // from_chars takes no plus sign.
    const char* first = s[0] == '+' ? s + 1 : s;
    float x = 0.0f;
    const auto r = std::from_chars(first, s + n, x, std::chars_format::general);
    if (r.ptr != s + n)
        return false;
    // from_chars gives the same code for too large and too small and leaves x alone, so the text
    // decides: 1e60 is refused, -1e-60 becomes -0.
    if (r.ec == std::errc::result_out_of_range) {
        if (at_least_one(s, n))
            return false;
        x = s[0] == '-' ? -0.0f : 0.0f;
    } else if (r.ec != std::errc()) {
        return false;
    }
    *v = x;
    return true;
}

// Unlike parse_real, refuses a value too small for the type: 1e-400 fails here and is zero there.
bool parse_double(const char* s, std::size_t n, double* v)
{
    if (!decimal_form(s, n))
        return false;
    // from_chars takes no plus sign, nor, beyond the doubles, a value.
    const char* first = s[0] == '+' ? s + 1 : s;
    double x = 0.0;
    const auto r = std::from_chars(first, s + n, x, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s + n)
        return false;
    *v = x;
    return true;
}

bool parse_int(const char* s, std::size_t n, int16_t* v)
{
    std::size_t i = (n > 0 && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i == n || digits(s, i, n) != n - i)
        return false;
    long value = 0;
    for (; i < n; ++i) {
        value = value * 10 + (s[i] - '0');
        // 32768 passes for now, since -32768 is valid; the test after the sign refuses it when
        // positive. Stopping here also keeps value from overflowing.
        if (value > 32768)
            return false;
    }
    if (s[0] == '-')
        value = -value;
    if (value > 32767)
        return false;
    *v = static_cast<int16_t>(value);
    return true;
}

void refuse(const char* what, const char* tok, std::size_t n, const char* why)
{
    report("%s: %s %s", what, quoted(tok, n).c_str(), why);
}

bool parse_count(const char* s, std::size_t n, std::uint64_t max, std::uint64_t* v)
{
    const std::size_t i = (n > 0 && s[0] == '+') ? 1 : 0;
    if (i == n || digits(s, i, n) != n - i)
        return false;
    std::uint64_t value = 0;
    for (std::size_t k = i; k < n; ++k) {
        const auto d = static_cast<std::uint64_t>(s[k] - '0');
        // With max 255 and value 25, a digit 5 gives (255 - 5) / 10 = 25 and passes; a digit 6
        // gives 24 and is refused. Testing d > max first keeps max - d from wrapping.
        if (d > max || value > (max - d) / 10)  // value * 10 + d > max, without overflow
            return false;
        value = value * 10 + d;
    }
    *v = value;
    return true;
}

bool take_real(const char* what, const char* tok, std::size_t n, float* v)
{
    if (parse_real(tok, n, v))
        return true;
    refuse(what, tok, n, "is not a decimal number within the range of a float");
    return false;
}

bool take_int(const char* what, const char* tok, std::size_t n, int16_t* v)
{
    if (parse_int(tok, n, v))
        return true;
    refuse(what, tok, n, "is not a whole number from -32768 to 32767");
    return false;
}

bool ask_real(const char* what, float* v, char* tok)
{
    std::size_t len = 0;
    // The token is parsed only if one was read, so a failed read isn't also reported as a bad
    // number.
    return ask(what, tok, &len) && take_real(what, tok, len, v);
}

bool ask_int(const char* what, int16_t* v, char* tok)
{
    std::size_t len = 0;
    return ask(what, tok, &len) && take_int(what, tok, len, v);
}
