#include "line.h"

int smp_line(char* buf, int16_t bin, int16_t fval)
{
    const auto bits = static_cast<uint16_t>(fval);
    int n = 0;
    if (bin == enc_hex) {
        static const char digit[] = "0123456789ABCDEF";
        for (int shift = 12; shift >= 0; shift -= 4)
            buf[n++] = digit[(bits >> shift) & 0xF];
    } else if (bin == enc_binary) {
        for (int shift = 15; shift >= 0; --shift)
            buf[n++] = static_cast<char>('0' + ((bits >> shift) & 1));
    } else {
        return 0;
    }
    buf[n++] = '\r';
    buf[n++] = '\n';
    return n;
}
