// Fuzz target: the reader of words, which takes what simulators and devices
// wrote.  The first byte chooses the format and the width, the second the
// packing, the most words taken and the size of the pieces the reader is
// fed in.  Every line the reader accepts as a word must be written back by
// the format layer as a line that reads as the same word; the whole reader,
// its quick path for the lines the programs write included, must take
// exactly the words of the lines one by one, and refuse the first line
// that is not a word or the first word past the most, whatever the pieces;
// and nothing may overrun.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "words/format.h"

namespace {

// Feeds the reader text in pieces of the given size; whether it took it
// all, its words in *words and the lines it read in *line.
bool read_pieces(const word_source& src, const char* s, std::size_t n, std::size_t piece,
                 std::vector<std::int32_t>* words, std::uint64_t* line)
{
    word_reader r;
    fmt_reader_start(&r, src, piece == n ? n : 0, words);
    bool ok = true;
    for (std::size_t at = 0; ok;) {
        std::size_t room = 0;
        char* to = fmt_reader_room(&r, &room);
        const std::size_t got = std::min(std::min(room, piece), n - at);
        std::memcpy(to, s + at, got);
        at += got;
        ok = fmt_reader_took(&r, got);
        if (got == 0)
            break;
    }
    *line = r.line;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const fmt_kind kinds[] = {fmt_hex, fmt_bin, fmt_dec};
    const fmt_kind kind = kinds[data[0] % 3];
    const int width = min_word_bits + (data[0] / 3) % (max_word_bits - min_word_bits + 1);
    const bool packed = (data[1] & 1) != 0;
    const std::uint64_t most = (data[1] >> 5) == 0 ? fmt_most_words : (data[1] >> 5) * 2u;
    const std::size_t piece = 1 + ((data[1] >> 1) & 15u) * 5;
    const char* s = reinterpret_cast<const char*>(data + 2);
    const std::size_t n = size - 2;
    const data_format f = {kind, width, false, packed};
    const std::size_t per = packed ? 2 : 1;
    std::vector<char> text(fmt_line_max(f));

    // Each line as the reader takes it, without its line end; the words up
    // to the first line refused, and that line.
    std::vector<std::int32_t> want;
    std::uint64_t lines = 0;
    bool refused = false;
    for (std::size_t start = 0; start <= n && !refused;) {
        const void* nl = std::memchr(s + start, '\n', n - start);
        if (nl == nullptr && start == n)
            break;
        const std::size_t stop =
            nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - s) : n;
        std::size_t len = stop - start;
        if (len > 0 && s[start + len - 1] == '\r')
            --len;
        ++lines;
        // A copy of its own, so that a read past the line is seen.
        std::vector<char> line(s + start, s + start + len);
        std::int32_t w[2] = {};
        bool blank = false;
        if (!fmt_parse_line(line.data(), line.size(), f, w, &blank)) {
            refused = true;
        } else if (!blank) {
            if (want.size() == most * per) {
                refused = true;
                break;
            }
            const std::size_t m = fmt_lines(f, w, 1, 0, 1, text.data());
            std::int32_t back[2] = {};
            bool again = false;
            if (m == 0 || text[m - 1] != '\n' ||
                !fmt_parse_line(text.data(), m - 1, f, back, &again) || again || back[0] != w[0] ||
                back[1] != w[1])
                std::abort();
            for (std::size_t k = 0; k < per; ++k) {
                if (w[k] != sign_extend(static_cast<std::uint32_t>(w[k]), width))
                    std::abort();
                want.push_back(w[k]);
            }
        }
        if (nl == nullptr)
            break;
        start = stop + 1;
    }

    // The reader, fed whole and in pieces, its messages thrown away.
    static std::FILE* quiet = std::fopen("/dev/null", "w");
    std::FILE* saved = stderr;
    stderr = quiet;
    const word_source src = {"fuzz", f, most, "the most of this input"};
    for (const std::size_t p : {n, piece}) {
        std::vector<std::int32_t> got;
        std::uint64_t line = 0;
        const bool ok = read_pieces(src, s, n, p > 0 ? p : 1, &got, &line);
        if (ok == refused || got != want || (refused && line != lines))
            std::abort();
    }
    stderr = saved;
    return 0;
}
