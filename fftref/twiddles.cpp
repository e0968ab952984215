/*
 * Fills two lists with the twiddle values of an n-point transform, from one table of pairs or from
 * two separate tables. A table's count is checked before its words are cut down to their values,
 * and the first failure ends the call. Both lists are complete only when the result is true.
 */
#include "twiddles.h"

#include <string>

#include "report.h"
#include "signal.h"

namespace {

// The values of the words of one table (every step-th from first), each
// the upper width bits of a word of word bits.
bool values_of(const char* name, const std::vector<std::int32_t>& words, std::size_t first,
               std::size_t step, int width, int word, std::vector<std::int32_t>* v)
{
    // With word 24 and width 18, low is 6 and the mask is 0x3F: the word -64 gives -1, and -63 is
    // refused.
    const int low = word - width;
    // Entries from an earlier call are dropped; after a refused word, v holds the values before
    // it.
    v->clear();
    for (std::size_t i = first; i < words.size(); i += step) {
        const std::int32_t w = words[i];
        const auto bits = static_cast<std::uint32_t>(w);
        if (low > 0 && (bits & ((std::uint32_t{1} << low) - 1)) != 0) {
            report("%s: word %llu has bits set below its %d-bit value (%d low bits must be zero)",
                   name,
                   static_cast<unsigned long long>(i) + 1,
                   width,
                   low);
            return false;
        }
        v->push_back(w >> low);  // arithmetic: the value keeps its sign
    }
    return true;
}

}  // namespace

bool read_twiddles(const twiddle_files& t, std::int64_t n, std::vector<std::int32_t>* c,
                   std::vector<std::int32_t>* d)
{
    const auto half = static_cast<std::size_t>(n / 2);
    std::vector<std::int32_t> words;
    const auto wrong_count = [&](const char* name, std::size_t got, std::size_t want) {
        report("%s: %s; a transform of %lld points needs %s",
               name,
               plural(got, "word").c_str(),
               static_cast<long long>(n),
               plural(want, "word").c_str());
        return false;
    };
    if (t.interlaced) {
        const char* name = "twids.dat";
        if (!fmt_read(name, t.format, t.word, &words))
            return false;
        // Both parts share the file, so n = 8 needs 8 words here, against 4 in each separate
        // table.
        if (words.size() != 2 * half)
            return wrong_count(name, words.size(), 2 * half);
        // Two passes over the same words: the even indices go to c, then the odd ones to d.
        return values_of(name, words, 0, 2, t.width, t.word, c) &&
               values_of(name, words, 1, 2, t.width, t.word, d);
    }
    for (const bool real : {true, false}) {
        const char* name = real ? "twid_real.dat" : "twid_imag.dat";
        if (!fmt_read(name, t.format, t.word, &words))
            return false;
        if (words.size() != half)
            return wrong_count(name, words.size(), half);
        if (!values_of(name, words, 0, 1, t.width, t.word, real ? c : d))
            return false;
    }
    return true;
}
