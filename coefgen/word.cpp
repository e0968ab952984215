/*
 * Writes the low 24 bits, highest digit first, without a NUL.
 */
#include "word.h"

void word_text(char* buf, std::uint32_t w)
{
    static const char digit[] = "0123456789ABCDEF";
    for (int i = 0; i < 6; ++i)
        buf[i] = digit[(w >> (20 - 4 * i)) & 0xF];
    buf[6] = '\r';
    buf[7] = '\n';
}
