/*
 * Streams a word file to an out_file: words_begin writes the head, words_put or words_put_lines
 * the lines, words_end the tail. The calls must come in that order on one word_file, whose written
 * count places each block within the file.
 */
#include "words/words_out.h"

#include <string>

namespace {

constexpr std::size_t block = 4096;  // words formatted and written together

bool put_text(word_file* w, const std::string& text)
{
    return out_write(w->out, text.data(), text.size());
}

}  // namespace

bool words_begin(word_file* w, out_file* out, const data_format& f, const file_about& about)
{
    w->out = out;
    w->format = f;
    w->about = about;
    w->written = 0;
    std::string text;
    fmt_head(f, about, &text);
    return put_text(w, text);
}

bool words_put(word_file* w, const std::int32_t* words, std::size_t n)
{
    if (w->text.empty())
        w->text.resize(block * fmt_line_max(w->format));
    bool ok = true;
    for (std::size_t i = 0; ok && i < n; i += block) {
        const std::size_t m = n - i < block ? n - i : block;
        // A packed entry takes two input words, so entry i starts at 2 * i. The written count
        // still covers only earlier blocks here, as words_put_lines advances it afterwards. With n
        // = 10000 the blocks are 4096, 4096 and 1808.
        const std::size_t len = fmt_lines(w->format, words + (w->format.packed ? 2 * i : i), m,
                                          w->written, w->about.count, w->text.data());
        ok = words_put_lines(w, w->text.data(), len, m);
    }
    return ok;
}

bool words_put_lines(word_file* w, const char* text, std::size_t len, std::size_t n)
{
    w->written += n;
    return out_write(w->out, text, len);
}

bool words_end(word_file* w)
{
    std::string text;
    fmt_tail(w->format, w->about, &text);
    return put_text(w, text);
}

bool words_write(out_file* out, const data_format& f, const file_about& about,
                 const std::int32_t* words, std::size_t n)
{
    word_file w;
    return words_begin(&w, out, f, about) && words_put(&w, words, n) && words_end(&w);
}
