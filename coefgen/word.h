// The text of a twiddle word: six uppercase hexadecimal digits and CR LF.
#ifndef COEFGEN_WORD_H
#define COEFGEN_WORD_H

#include <cstdint>

constexpr int word_line = 8;

// Writes the line of w (at most 0xFFFFFF) to buf, word_line chars.
void word_text(char* buf, std::uint32_t w);

#endif
