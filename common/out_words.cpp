// A file of words, from its head to its tail, through the format layer.
#include <string>
#include <vector>

#include "format.h"
#include "out.h"

bool out_words(out_file* out, const data_format& f, const file_about& about,
               const std::int32_t* words, std::size_t n)
{
    constexpr std::size_t block = 4096;  // words formatted and written together
    std::string text;
    fmt_head(f, about, &text);
    bool ok = out_write(out, text.data(), text.size());
    std::vector<char> lines(block * fmt_line_max(f));
    for (std::size_t i = 0; ok && i < n; i += block) {
        const std::size_t m = n - i < block ? n - i : block;
        const std::size_t len = fmt_lines(f, words + i, m, i, about.count, lines.data());
        ok = out_write(out, lines.data(), len);
    }
    text.clear();
    fmt_tail(f, about, &text);
    return ok && out_write(out, text.data(), text.size());
}
