// Lines of the sample file: one 16-bit sample word per line, as four
// uppercase hexadecimal digits or sixteen binary digits, most significant
// first, each line ended by CR LF.
#ifndef SAMPGEN_LINE_H
#define SAMPGEN_LINE_H

#include <cstdint>

constexpr int16_t enc_binary = 0;
constexpr int16_t enc_hex = 1;
constexpr int max_line = 18;  // a binary line with its CR LF

// Writes the line of fval in encoding bin to buf (room for max_line chars)
// and returns its length; an encoding other than 0 or 1 has no line, 0.
int smp_line(char* buf, int16_t bin, int16_t fval);

#endif
