// The public API's words and files (include/fftdata/words.h) on the format
// layer (words/format.h) and the files replaced whole (files/out.h).
#include "fftdata/words.h"

#include <memory>

#include "api/calls.h"
#include "api/convert.h"
#include "files/out.h"
#include "words/format.h"
#include "words/words_out.h"

namespace fftdata {

namespace {

// The format of a file to read: one that fftref reads.
data_format readable(const word_format& f)
{
    // The kind is tested before a file is opened, so a format without a reader is refused by its
    // name.
    const data_format d = calls::internal(f);
    if (!fmt_readable(d.kind))
        throw error(std::string("files of ") + fmt_name(d.kind) +
                    " are not read back: hex, bin and dec are");
    return d;
}

// The n files of a run written by put, then put in place; error, the
// files left as they were, where a step fails.
template <typename F> void write_files(out_file* const* files, int n, F put)
{
    calls::messages m;
    if (!out_open(files, n))
        m.fail();
    // Both steps cover the n files before out_commit puts one in place, so a pair whose second
    // file fails is discarded whole. The || skips out_close after a failed put.
    if (!put() || !out_close(files, n)) {
        out_discard(files, n);
        m.fail();
    }
    if (!out_commit(files, n))
        m.fail();
}

}  // namespace

format format_named(const std::string& name)
{
    // The starting value is not returned for an unknown name, as the failed lookup throws. The
    // cast below, like those of format_name and extension, needs format and fmt_kind to number
    // their kinds alike.
    fmt_kind k = fmt_hex;
    if (!fmt_of_name(name.c_str(), &k))
        throw error("'" + name + "' is not a format: " + fmt_names());
    return static_cast<format>(k);
}

const char* format_name(format kind) { return fmt_name(static_cast<fmt_kind>(kind)); }

const char* extension(format kind) { return fmt_ext(static_cast<fmt_kind>(kind)); }

std::vector<std::int32_t> read_words(const std::string& path, const word_format& f)
{
    return calls::guarded([&] {
        const data_format d = readable(f);
        calls::messages m;
        std::vector<std::int32_t> words;
        if (!fmt_read_words({path.c_str(), d}, &words))
            m.fail();
        return words;
    });
}

frame read_frame(const std::string& re_path, const std::string& im_path, const word_format& f)
{
    return calls::guarded([&] {
        frame x;
        x.re = read_words(re_path, f);
        // A packed file holds both parts, so im_path is not looked at. The words are taken apart
        // in place: a, b, c, d give re = a, c and im = b, d. Entry k is written no later in the
        // vector than 2k, where it is read, so no word is overwritten before its turn.
        if (f.packed) {
            const std::size_t n = x.re.size() / 2;
            x.im.resize(n);
            for (std::size_t k = 0; k < n; ++k) {
                x.re[k] = x.re[2 * k];
                x.im[k] = x.re[2 * k + 1];
            }
            // The cut waits until after the loop, which still reads from the upper half.
            x.re.resize(n);
            return x;
        }
        // Without a second path the signal is taken as real, with one zero for each real word.
        if (im_path.empty()) {
            x.im.assign(x.re.size(), 0);
            return x;
        }
        x.im = read_words(im_path, f);
        // The parts are paired by index, so unequal lengths are refused rather than cut to the
        // shorter one.
        if (x.im.size() != x.re.size())
            throw error(std::string(fmt_file_name(re_path.c_str())) + " holds " +
                        std::to_string(x.re.size()) + " words, " + fmt_file_name(im_path.c_str()) +
                        " " + std::to_string(x.im.size()));
        return x;
    });
}

frame read_interlaced(const std::string& path, const word_format& f)
{
    return calls::guarded([&] {
        const std::vector<std::int32_t> both = read_words(path, f);
        // The loop below reads whole pairs, so an odd last word would be dropped unnoticed without
        // this test. A count of 0 passes and gives an empty frame.
        if (both.size() % 2 != 0)
            throw error(std::string(fmt_file_name(path.c_str())) + " holds " +
                        std::to_string(both.size()) +
                        " words, an odd count: not real and imaginary words in turn");
        frame x;
        x.re.resize(both.size() / 2);
        x.im.resize(both.size() / 2);
        for (std::size_t k = 0; k < x.re.size(); ++k) {
            x.re[k] = both[2 * k];
            x.im[k] = both[2 * k + 1];
        }
        return x;
    });
}

// n counts entries of the format, not words: with f.packed an entry takes two words, so the array
// must hold 2 * n of them.
void write_words(const std::string& path, const std::int32_t* words, std::size_t n,
                 const word_format& f, const file_head& head)
{
    calls::guarded([&] {
        const data_format d = calls::internal(f);
        const file_about about = {head.array.empty() ? file_stem(path) : head.array,
                                  n,
                                  head.command.empty() ? "fftdata" : head.command};
        // Tested before write_files opens the output, so this refusal leaves an existing file as
        // it was.
        if (n == 0 && !fmt_holds_none(d.kind))
            throw error(std::string("--format=") + fmt_name(d.kind) +
                        ": a file of no words cannot be written");
        const auto file = std::make_unique<out_file>();
        file->name = path;
        out_file* const files[] = {file.get()};
        write_files(files, 1, [&] { return words_write(file.get(), d, about, words, n); });
        return 0;
    });
}

void write_words(const std::string& path, const std::vector<std::int32_t>& words,
                 const word_format& f, const file_head& head)
{
    // Turns the vector's size into a count of entries: 8 words are 8 entries, or 4 when packed.
    const std::size_t n = f.packed ? words.size() / 2 : words.size();
    write_words(path, words.data(), n, f, head);
}

void write_frame(const frame& x, const std::string& re_path, const std::string& im_path,
                 const word_format& f, const file_head& head)
{
    calls::guarded([&] {
        const std::vector<std::int32_t> im = calls::imag_of(x);
        // Packed output goes to re_path alone and im_path is not used. With re = 1, 2 and im = 3,
        // 4 the words become 1, 3, 2, 4, passed on with n = 2.
        if (f.packed) {
            std::vector<std::int32_t> both(2 * x.size());
            for (std::size_t k = 0; k < x.size(); ++k) {
                both[2 * k] = x.re[k];
                both[2 * k + 1] = im[k];
            }
            write_words(re_path, both.data(), x.size(), f, head);
            return 0;
        }
        const data_format d = calls::internal(f);
        const std::size_t n = x.size();
        if (n == 0 && !fmt_holds_none(d.kind))
            throw error(std::string("--format=") + fmt_name(d.kind) +
                        ": a file of no words cannot be written");
        const auto re = std::make_unique<out_file>();
        const auto imf = std::make_unique<out_file>();
        re->name = re_path;
        imf->name = im_path;
        // The two files go through one write_files call. Two calls of write_words would put the
        // real file in place before the imaginary one was written, and a failure then would leave
        // a mismatched pair.
        out_file* const files[] = {re.get(), imf.get()};
        const std::string command = head.command.empty() ? "fftdata" : head.command;
        write_files(files, 2, [&] {
            // With head.array empty each array is named after its own file; a given name goes to
            // both. The && skips the second file once the first has failed.
            return words_write(re.get(),
                               d,
                               {head.array.empty() ? file_stem(re_path) : head.array, n, command},
                               x.re.data(),
                               n) &&
                   words_write(imf.get(),
                               d,
                               {head.array.empty() ? file_stem(im_path) : head.array, n, command},
                               im.data(),
                               n);
        });
        return 0;
    });
}

void write_interlaced(const frame& x, const std::string& path, const word_format& f,
                      const file_head& head)
{
    calls::guarded([&] {
        const std::vector<std::int32_t> im = calls::imag_of(x);
        std::vector<std::int32_t> both(2 * x.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            both[2 * k] = x.re[k];
            both[2 * k + 1] = im[k];
        }
        // The words are the same either way and only the count of entries differs: 8 points make
        // 16 words, written as 16 entries or, packed, as 8.
        write_words(path, both.data(), f.packed ? x.size() : both.size(), f, head);
        return 0;
    });
}

std::vector<frame> split_frames(const frame& all, std::size_t points)
{
    return calls::guarded([&] {
        // The test for 0 comes first because a remainder by 0 is undefined. An empty input passes
        // with a nonzero points and gives no frames.
        if (points == 0 || all.size() % points != 0)
            throw error(std::to_string(all.size()) + " words are no whole number of frames of " +
                        std::to_string(points) + " points");
        const std::vector<std::int32_t> im = calls::imag_of(all);
        std::vector<frame> frames(all.size() / points);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            // Frame f takes the range from at up to but not including end: with 4 points, frame 1
            // takes entries 4 to 7. Both parts are cut at the same places, so im must have a word
            // for each point.
            const auto at = static_cast<std::ptrdiff_t>(f * points);
            const auto end = at + static_cast<std::ptrdiff_t>(points);
            frames[f].re.assign(all.re.begin() + at, all.re.begin() + end);
            frames[f].im.assign(im.begin() + at, im.begin() + end);
        }
        return frames;
    });
}

frame join_frames(const std::vector<frame>& frames)
{
    return calls::guarded([&] {
        frame all;
        // Frames are appended in the order given and may differ in length, so split_frames can
        // undo this only where the lengths are equal. An empty list gives an empty frame.
        for (const frame& x : frames) {
            const std::vector<std::int32_t> im = calls::imag_of(x);
            all.re.insert(all.re.end(), x.re.begin(), x.re.end());
            all.im.insert(all.im.end(), im.begin(), im.end());
        }
        return all;
    });
}

}  // namespace fftdata
