// fftref: what an FFT of a signal should give, the ideal transform with
// every word correctly rounded, or the words of a fixed-point datapath:
// the textbook radix-2 one fed with the twiddle tables that a device
// reads, a library's, or one of the generic options.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cmdline.h"
#include "files/out.h"
#include "files/proc.h"
#include "files/progress.h"
#include "files/report.h"
#include "ideal/shift.h"
#include "models.h"
#include "options.h"
#include "signal.h"
#include "words/format.h"
#include "words/words_out.h"

namespace {

// The name of a file without its folder and extension: what the heads of
// its format name its array after.
std::string stem_of(const std::string& name)
{
    const std::string last = path_stem(name);
    return last.substr(0, last.find_last_of('.'));
}

// re and im to f (two files) or to f[0] alone, interlaced (or, in a packed
// format, as pairs of one word each), each file whole.
bool write_words(out_file* const* f, const data_format& out, bool interlaced,
                 const std::string& command, const std::vector<std::int32_t>& re,
                 const std::vector<std::int32_t>& im)
{
    const auto n = static_cast<std::uint64_t>(re.size());
    if (interlaced) {
        std::vector<std::int32_t> both(2 * re.size());
        for (std::size_t k = 0; k < re.size(); ++k) {
            both[2 * k] = re[k];
            both[2 * k + 1] = im[k];
        }
        const std::uint64_t words = out.packed ? n : 2 * n;
        return words_write(f[0], out, {stem_of(f[0]->name), words, command}, both.data(), words);
    }
    return words_write(f[0], out, {stem_of(f[0]->name), n, command}, re.data(), re.size()) &&
           words_write(f[1], out, {stem_of(f[1]->name), n, command}, im.data(), im.size());
}

}  // namespace

int main(int argc, char* argv[])
{
    program = "fftref";
    proc_init();
    ref_request a;
    const int rc = ref_options(argc, argv, &a);
    if (rc >= 0)
        return rc;
    if (a.dir != nullptr && !enter_dir(a.dir))
        return 1;

    std::vector<std::int32_t> re;
    std::vector<std::int32_t> im;
    progress_begin_reading("reading",
                           progress_file_size(a.signal.re.c_str()) +
                               progress_file_size(a.signal.im.c_str()));
    const bool read = read_signal(a.signal, &re, &im);
    progress_end();
    if (!read)
        return 1;
    // A stream's frames, each of n points.
    const std::int64_t frames = frames_of(a.signal, re.size());
    const auto n = static_cast<std::int64_t>(re.size()) / frames;
    const char* input = fmt_file_name(a.signal.re.c_str());
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(a.values.shift, n, &stages, &why)) {
        report("%s: %s", input, why.c_str());
        return 1;
    }
    const ref_model& model = ref_models[a.model];
    if (!model.takes(a.values, n, &why)) {
        report("%s: %lld words: %s", input, static_cast<long long>(n), why.c_str());
        return 1;
    }
    std::vector<int> widths;
    if (!model.widths(a.values, n, &widths, &why)) {
        report("%s", why.c_str());
        return 1;
    }

    // The output takes the layout of the twiddle tables, or packed one file
    // of pairs; the memory after each stage (--stages) the same.
    const bool packed = a.signal.packed;
    const bool interlaced = a.values.interlaced || packed;
    const int per = interlaced ? 1 : 2;
    const char* ext = fmt_ext(a.out_kind);
    const int count = per * (a.stages_dir.empty() ? 1 : static_cast<int>(widths.size() + 1));
    if (count > max_out_files) {
        report("--stages: %d files; a run writes at most %d", count, max_out_files);
        return 1;
    }
    // The files of the run: the output's, then those of --stages.
    std::vector<out_file> files(static_cast<std::size_t>(count));
    std::string real_path;
    std::string imag_path;
    ref_output(a, &real_path, &imag_path);
    files[0].name = real_path + ext;
    if (!interlaced)
        files[1].name = imag_path + ext;
    if (!a.stages_dir.empty()) {
        for (std::size_t s = 0; s < widths.size(); ++s) {
            const std::string base = a.stages_dir + "/stage" + std::to_string(s);
            out_file* f = &files[static_cast<std::size_t>(per) * (s + 1)];
            f[0].name = base + (interlaced ? "" : "_real") + ext;
            if (!interlaced)
                f[1].name = base + "_imag" + ext;
        }
    }
    std::vector<out_file*> all(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        all[i] = &files[i];
    const auto discard = [&] {
        out_discard(all.data(), count);
        return 1;
    };
    // With --stages the files are opened first, each stage's written as it
    // comes; otherwise once the words are there.
    const bool early = !a.stages_dir.empty();
    proc_catch(out_remove_temps);
    if (early && !out_open(all.data(), count))
        return 1;
    const dp_observer observer = [&](int s,
                                     int width,
                                     const std::vector<std::int32_t>& sr,
                                     const std::vector<std::int32_t>& si) {
        const data_format f = {a.out_kind, width, a.crlf, packed};
        const std::size_t at = static_cast<std::size_t>(per) * static_cast<std::size_t>(s + 1);
        return write_words(&all[at], f, interlaced, a.command, sr, si);
    };
    // A model shows its own progress (progress.h), ended here.
    const bool ran = model.run(a.values, stages, frames, &re, &im, early ? &observer : nullptr);
    progress_end();
    if (!ran)
        return early ? discard() : 1;

    const data_format out = {a.out_kind, widths.back(), a.crlf, packed};
    if (!early && !out_open(all.data(), count))
        return 1;
    if (!write_words(all.data(), out, interlaced, a.command, re, im) ||
        !out_close(all.data(), count))
        return discard();
    return out_commit(all.data(), count) ? 0 : 1;
}
