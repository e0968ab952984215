/*
 * Turns files into checked lists: the signal as two lists of equal length, and the twiddle tables
 * as signed values cut from the top of their words. A file is read whole before its count is
 * compared with the one wanted, and the first failure ends the call. Output lists may already hold
 * entries by then, so they are complete only when the result is true.
 */
#include "tables.h"

#include <string>

#include "format.h"
#include "report.h"

namespace {

std::string plural(std::size_t n, const char* what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The values of the words of one table (every step-th from first), each
// the upper width bits of a word of word bits.
bool values_of(const char* name, const std::vector<std::int32_t>& words, std::size_t first,
               std::size_t step, int width, int word, std::vector<std::int32_t>* v)
{
    // The bits under the value. With word 32 and width 16, low is 16 and the mask below is 0xFFFF:
    // 0x80000000 passes and gives -32768, while 0x80000001 is refused.
    const int low = word - width;
    v->clear();
    for (std::size_t i = first; i < words.size(); i += step) {
        const std::int32_t w = words[i];
        const auto bits = static_cast<std::uint32_t>(w);
        // A value as wide as its word has low 0 and nothing to check. The shift needs low under
        // 32, so a 32-bit word must have a width of at least 1.
        if (low > 0 && (bits & ((std::uint32_t{1} << low) - 1)) != 0) {
            // The position counts from 1 over the whole file, not over the values taken: in an
            // interlaced table the third sine is at i = 5 and is reported as word 6.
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

bool read_signal(const ref_answers& a, std::vector<std::int32_t>* re, std::vector<std::int32_t>* im)
{
    if (!fmt_read(a.input.c_str(), a.input_format, a.input_width, re))
        return false;
    const std::size_t n = re->size();
    if (n == 0) {
        report("%s: no words: a transform needs at least one point", a.input.c_str());
        return false;
    }
    if (n > static_cast<std::size_t>(max_points)) {
        report("%s: %s; the largest transform has 16777216 points",
               a.input.c_str(),
               plural(n, "word").c_str());
        return false;
    }
    if (a.npts > 0 && n != static_cast<std::size_t>(a.npts)) {
        report("%s: %s, not the %lld of '--points'",
               a.input.c_str(),
               plural(n, "word").c_str(),
               static_cast<long long>(a.npts));
        return false;
    }
    // No imaginary file means a real signal: im gets n zeros, so both lists still match in length.
    if (a.imag.empty()) {
        im->assign(n, 0);
        return true;
    }
    if (!fmt_read(a.imag.c_str(), a.input_format, a.input_width, im))
        return false;
    if (im->size() != n) {
        report("%s: %s, and %s: %s; the parts must hold as many",
               a.imag.c_str(),
               plural(im->size(), "word").c_str(),
               a.input.c_str(),
               plural(n, "word").c_str());
        return false;
    }
    return true;
}

bool read_twiddles(const ref_answers& a, std::int64_t n, std::vector<std::int32_t>* c,
                   std::vector<std::int32_t>* d)
{
    // Cosines, and likewise sines, for half the points: n = 8 gives 4. An odd n rounds down.
    const auto half = static_cast<std::size_t>(n / 2);
    std::vector<std::int32_t> words;
    // Returns false in every case, so that a caller can report and fail in one return.
    const auto wrong_count = [&](const char* name, std::size_t got, std::size_t want) {
        report("%s: %s; a transform of %lld points needs %s",
               name,
               plural(got, "word").c_str(),
               static_cast<long long>(n),
               plural(want, "word").c_str());
        return false;
    };
    if (a.interlaced) {
        const char* name = "twids.dat";
        if (!fmt_read(name, a.twiddle_format, a.twiddle_word, &words))
            return false;
        if (words.size() != 2 * half)
            return wrong_count(name, words.size(), 2 * half);
        // The pairs hold the cosine first, at even indices, and the sine after it. If a cosine is
        // refused, the sines are not looked at and d stays as it was.
        return values_of(name, words, 0, 2, a.twiddle_width, a.twiddle_word, c) &&
               values_of(name, words, 1, 2, a.twiddle_width, a.twiddle_word, d);
    }
    for (const bool real : {true, false}) {
        const char* name = real ? "twid_real.dat" : "twid_imag.dat";
        if (!fmt_read(name, a.twiddle_format, a.twiddle_word, &words))
            return false;
        if (words.size() != half)
            return wrong_count(name, words.size(), half);
        // The values go to c on the first pass and to d on the second, so a bad sine table is
        // found only after c is complete.
        if (!values_of(name, words, 0, 1, a.twiddle_width, a.twiddle_word, real ? c : d))
            return false;
    }
    return true;
}
