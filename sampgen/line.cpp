/*
 * Turns a 16-bit word into text by copying ready-made digits: the table is built at compile time
 * with one entry per byte value, so a line costs two copies, high byte first, and its CR LF.
 */
#include "line.h"

#include <array>
#include <cstring>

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

constexpr byte_text text = make_byte_text();

}  // namespace

int smp_line(char* buf, int16_t bin, int16_t fval)
{
    // Unsigned first, so that the shift brings in no sign bits: -1 becomes 0xFFFF, and hi and lo
    // are both 255, within the table.
    const auto bits = static_cast<uint16_t>(fval);
    const unsigned hi = bits >> 8;
    const unsigned lo = bits & 0xFFu;
    if (bin == enc_hex) {
        std::memcpy(buf, text.hex[hi].data(), 2);
        std::memcpy(buf + 2, text.hex[lo].data(), 2);
        buf[4] = '\r';
        buf[5] = '\n';
        return 6;
    }
    if (bin == enc_binary) {
        std::memcpy(buf, text.bin[hi].data(), 8);
        std::memcpy(buf + 8, text.bin[lo].data(), 8);
        buf[16] = '\r';
        buf[17] = '\n';
        return 18;
    }
    return 0;
}
