// Fuzz target: the reader of words, which takes what simulators and devices
// wrote.  The first byte chooses the format and the width; every line the
// reader accepts as a word must be written back by the format layer as a
// line that reads as the same word, and nothing may overrun.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const fmt_kind kinds[] = {fmt_hex, fmt_bin, fmt_dec};
    const fmt_kind kind = kinds[data[0] % 3];
    const int width = min_word_bits + (data[0] / 3) % (max_word_bits - min_word_bits + 1);
    // Each line as fmt_read gives it, without its line end.
    const char* s = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    const data_format f = {kind, width, false};
    std::vector<char> text(fmt_line_max(f));
    for (std::size_t start = 0; start <= n;) {
        const void* nl = std::memchr(s + start, '\n', n - start);
        const std::size_t stop =
            nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - s) : n;
        std::size_t len = stop - start;
        if (len > 0 && s[start + len - 1] == '\r')
            --len;
        // A copy of its own, so that a read past the line is seen.
        std::vector<char> line(s + start, s + start + len);
        std::int32_t w = 0;
        bool blank = false;
        if (fmt_parse_line(line.data(), line.size(), kind, width, &w, &blank) && !blank) {
            const std::size_t m = fmt_lines(f, &w, 1, 0, 1, text.data());
            std::int32_t back = 0;
            bool again = false;
            if (m == 0 || text[m - 1] != '\n' ||
                !fmt_parse_line(text.data(), m - 1, kind, width, &back, &again) || again ||
                back != w || w != sign_extend(static_cast<std::uint32_t>(w), width))
                std::abort();
        }
        if (nl == nullptr)
            break;
        start = stop + 1;
    }
    return 0;
}
