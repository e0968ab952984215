// fftref: what an FFT of a signal should give, the ideal transform with
// every word correctly rounded, or the words of a fixed-point datapath:
// the textbook radix-2 one fed with the twiddle tables that a device
// reads, a library's, or one of the generic options.
#include <cstdint>
#include <string>
#include <vector>

#include "cmdline.h"
#include "format.h"
#include "models.h"
#include "options.h"
#include "out.h"
#include "proc.h"
#include "report.h"
#include "shift.h"
#include "signal.h"
#include "words_out.h"

namespace {

// re and im to f (two files) or interlaced to f[0], each file whole.
bool write_words(out_file* const* f, const data_format& out, bool interlaced,
                 const std::string& command, const std::vector<std::int32_t>& re,
                 const std::vector<std::int32_t>& im)
{
    const auto stem = [](const out_file* of) {
        const std::string& name = of->name;
        const std::size_t slash = name.find_last_of('/');
        const std::size_t dot = name.find_last_of('.');
        const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
        return name.substr(from,
                           dot == std::string::npos || dot < from ? std::string::npos : dot - from);
    };
    const auto n = static_cast<std::uint64_t>(re.size());
    if (interlaced) {
        std::vector<std::int32_t> both(2 * re.size());
        for (std::size_t k = 0; k < re.size(); ++k) {
            both[2 * k] = re[k];
            both[2 * k + 1] = im[k];
        }
        return words_write(f[0], out, {stem(f[0]), 2 * n, command}, both.data(), both.size());
    }
    return words_write(f[0], out, {stem(f[0]), n, command}, re.data(), re.size()) &&
           words_write(f[1], out, {stem(f[1]), n, command}, im.data(), im.size());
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
    if (!read_signal(a.signal, &re, &im))
        return 1;
    const auto n = static_cast<std::int64_t>(re.size());
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(a.values.shift, n, &stages, &why)) {
        report("%s: %s", a.signal.re.c_str(), why.c_str());
        return 1;
    }
    const ref_model& model = ref_models[a.model];
    if (!model.takes(a.values, n, &why)) {
        report("%s: %lld words: %s", a.signal.re.c_str(), static_cast<long long>(n), why.c_str());
        return 1;
    }
    std::vector<int> widths;
    if (!model.widths(a.values, n, &widths, &why)) {
        report("%s", why.c_str());
        return 1;
    }

    // The output takes the layout of the twiddle tables; the memory after
    // each stage (--stages) the same.
    const bool interlaced = a.values.interlaced;
    const int per = interlaced ? 1 : 2;
    const char* ext = fmt_ext(a.out_kind);
    const int count = per * (a.stages_dir.empty() ? 1 : static_cast<int>(widths.size() + 1));
    if (count > max_out_files) {
        report("--stages: %d files; a run writes at most %d", count, max_out_files);
        return 1;
    }
    // The files of the run: the output's, then those of --stages.
    std::vector<out_file> files(static_cast<std::size_t>(count));
    files[0].name = std::string(interlaced ? "refs" : "ref_real") + ext;
    if (!interlaced)
        files[1].name = std::string("ref_imag") + ext;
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
        const data_format f = {a.out_kind, width, a.crlf};
        const std::size_t at = static_cast<std::size_t>(per) * static_cast<std::size_t>(s + 1);
        return write_words(&all[at], f, interlaced, a.command, sr, si);
    };
    if (!model.run(a.values, stages, &re, &im, early ? &observer : nullptr))
        return early ? discard() : 1;

    const data_format out = {a.out_kind, widths.back(), a.crlf};
    if (!early && !out_open(all.data(), count))
        return 1;
    if (!write_words(all.data(), out, interlaced, a.command, re, im) ||
        !out_close(all.data(), count))
        return discard();
    return out_commit(all.data(), count) ? 0 : 1;
}
