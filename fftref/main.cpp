// fftref: what an FFT of a signal should give, the ideal transform with
// every word correctly rounded, or the words of a fixed-point radix-2
// datapath fed with the twiddle tables that a device reads.
#include <cstdint>
#include <string>
#include <vector>

#include "cmdline.h"
#include "format.h"
#include "models.h"
#include "options.h"
#include "out.h"
#include "proc.h"
#include "progress.h"
#include "report.h"
#include "shift.h"
#include "signal.h"
#include "words_out.h"

namespace {

out_file real_file;
out_file imag_file;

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
    const auto n = static_cast<std::int64_t>(re.size());
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(a.values.shift, n, &stages, &why)) {
        report("%s: %s", fmt_file_name(a.signal.re.c_str()), why.c_str());
        return 1;
    }
    const ref_model& model = ref_models[a.model];
    if (!model.takes(n, &why)) {
        report("%s: %lld words: %s",
               fmt_file_name(a.signal.re.c_str()),
               static_cast<long long>(n),
               why.c_str());
        return 1;
    }
    // A model shows its own progress (progress.h), ended here.
    const bool ran = model.run(a.values, stages, &re, &im);
    progress_end();
    if (!ran)
        return 1;

    // The output takes the layout of the twiddle tables, or packed one file
    // of pairs.
    const bool packed = a.signal.packed;
    const data_format out = {a.out_kind, a.values.width, a.crlf, packed};
    const bool interlaced = a.values.twiddles.interlaced || packed;
    const char* ext = fmt_ext(out.kind);
    std::string real_path;
    std::string imag_path;
    ref_output(a, &real_path, &imag_path);
    real_file.name = real_path + ext;
    imag_file.name = imag_path + ext;
    out_file* const files[] = {&real_file, &imag_file};
    const int count = interlaced ? 1 : 2;
    proc_catch(out_remove_temps);
    if (!out_open(files, count))
        return 1;
    bool ok = true;
    const auto un = static_cast<std::uint64_t>(n);
    if (interlaced) {
        std::vector<std::int32_t> both(2 * re.size());
        for (std::size_t k = 0; k < re.size(); ++k) {
            both[2 * k] = re[k];
            both[2 * k + 1] = im[k];
        }
        const std::uint64_t words = packed ? un : 2 * un;
        ok = words_write(
            &real_file, out, {path_stem(real_path), words, a.command}, both.data(), words);
    } else {
        ok = words_write(
                 &real_file, out, {path_stem(real_path), un, a.command}, re.data(), re.size()) &&
             words_write(
                 &imag_file, out, {path_stem(imag_path), un, a.command}, im.data(), im.size());
    }
    if (!ok || !out_close(files, count)) {
        out_discard(files, count);
        return 1;
    }
    return out_commit(files, count) ? 0 : 1;
}
