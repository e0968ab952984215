// Answers typed at standard input: each is the next white-space-separated
// token, a real like "%f" (held as a float) or an integer like "%d" (held
// as a 16-bit integer).  A token that is not wholly such a number is refused
// rather than read in part.
#ifndef FFTDATA_ANSWER_H
#define FFTDATA_ANSWER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::size_t max_token = 256;

enum tok_result { tok_ok, tok_end, tok_long, tok_error };

// Reads the next token of in into buf (room for max_token chars plus a NUL).
// tok_long: the token is longer than max_token; buf holds its first
// max_token chars and the rest of it is left unread.  tok_error: reading
// failed (errno says why).
tok_result read_token(std::FILE* in, char* buf, std::size_t* len);

// Whether s[0..n) is a decimal real: an optional sign, digits with an
// optional point and fraction (at least one digit), an optional exponent:
// [+-] (d+ [. d*] | . d+) [(e|E) [+-] d+].  Not "inf", "nan" or
// hexadecimal.
bool decimal_form(const char* s, std::size_t n);

// A decimal real rounded to the nearest float; refused when that is not
// finite.  A value too small for a float is 0.
bool parse_real(const char* s, std::size_t n, float* v);

// A decimal real rounded to the nearest double; refused when it lies
// beyond the doubles' range, above or below.
bool parse_double(const char* s, std::size_t n, double* v);

// Decimal digits with an optional sign, from -32768 to 32767.
bool parse_int(const char* s, std::size_t n, int16_t* v);

// Decimal digits with an optional plus sign, from 0 to max.
bool parse_count(const char* s, std::size_t n, std::uint64_t max, std::uint64_t* v);

// Take tok[0..n) as the answer to the question (or option) named what.  On
// refusal they report "PROGRAM: what: "tok" is not ..." on standard error,
// the token quoted whole with bytes that are not printable as \xHH, and
// return false.
bool take_real(const char* what, const char* tok, std::size_t n, float* v);
// Reports that tok[0..n), the answer to what, is refused, and why ("is not
// ..."), quoted as take_real and take_int do.
void refuse(const char* what, const char* tok, std::size_t n, const char* why);
bool take_int(const char* what, const char* tok, std::size_t n, int16_t* v);

// Read the answer to the question named what from standard input, after
// flushing the prompt.  On refusal they report "PROGRAM: what: ..." on
// standard error and return false.  The token read is left in tok (room for
// max_token chars plus a NUL).
bool ask_real(const char* what, float* v, char* tok);
bool ask_int(const char* what, int16_t* v, char* tok);

#endif
