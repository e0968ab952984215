/*
 * Reads one answer from standard input as a 16-bit integer and refuses anything else with a
 * message on standard error. ask_int drives the rest: it flushes the console, has read_token take
 * the next token between white space from the stream, and hands that to parse_int. The caller's
 * value is written only once the whole token has been accepted.
 */
#include "answer.h"

#include <cerrno>
#include <cstring>

#include "out.h"
#include "report.h"

namespace {

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Writes tok to standard error in double quotes, bytes that are not
// printable ASCII as \xHH.
void quote(const char* tok)
{
    std::fputc('"', stderr);
    for (const char* p = tok; *p != '\0'; ++p) {
        // Through unsigned char: where char is signed, the byte E9 would otherwise be promoted to
        // a negative int and printed as \xFFFFFFE9.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fputc('"', stderr);
}

}  // namespace

tok_result read_token(std::FILE* in, char* buf, std::size_t* len)
{
    int c = std::fgetc(in);
    while (c != EOF && is_space(c))
        c = std::fgetc(in);
    std::size_t n = 0;
    bool cut = false;
    // The excess of a long token is read and dropped, so that the next call starts at a new token
    // and not inside this one.
    for (; c != EOF && !is_space(c); c = std::fgetc(in)) {
        if (n < max_token)
            buf[n++] = static_cast<char>(c);
        else
            cut = true;
    }
    buf[n] = '\0';
    *len = n;
    if (c == EOF && std::ferror(in) != 0)
        return tok_error;
    if (cut)
        return tok_long;
    return n == 0 ? tok_end : tok_ok;
}

bool parse_int(const char* s, std::size_t n, int16_t* v)
{
    std::size_t i = (n > 0 && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i == n)
        return false;
    long value = 0;
    for (std::size_t k = i; k < n; ++k) {
        if (!is_digit(s[k]))
            return false;
        value = value * 10 + (s[k] - '0');
        // Tested at each digit, so value * 10 cannot overflow. 32768 has to pass here because the
        // sign is applied later: "-32768" is accepted, "32768" fails the test after the negation.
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

bool ask_int(const char* what, int16_t* v)
{
    char tok[max_token + 1];
    std::size_t len = 0;
    // The question may still be in stdio's buffer and has to be out before the read blocks.
    if (!out_flush_stdout())
        return false;
    switch (read_token(stdin, tok, &len)) {
    case tok_ok:
        if (parse_int(tok, len, v))
            return true;
        std::fprintf(stderr, "%s: %s: ", program, what);
        quote(tok);
        std::fprintf(stderr, " is not a whole number from -32768 to 32767\n");
        return false;
    case tok_end:
        report("%s: the input ended before this answer", what);
        return false;
    case tok_long:
        std::fprintf(stderr, "%s: %s: ", program, what);
        quote(tok);
        std::fprintf(stderr, "... is longer than %d characters\n", static_cast<int>(max_token));
        return false;
    case tok_error:
        break;
    }
    report("standard input: %s", std::strerror(errno));
    return false;
}
