// fftref: what an FFT of a signal should give, the ideal transform with
// every word correctly rounded, or the words of a fixed-point radix-2
// datapath fed with the twiddle tables that a device reads.
#include <cstdint>
#include <string>
#include <vector>

#include "cmdline.h"
#include "fixed.h"
#include "format.h"
#include "ideal.h"
#include "options.h"
#include "out.h"
#include "proc.h"
#include "report.h"
#include "shift.h"
#include "tables.h"
#include "words_out.h"

namespace {

out_file real_file;
out_file imag_file;

const char* overflow_verb(ref_overflow o)
{
    return o == overflow_wrap ? "wrapped" : o == overflow_saturate ? "saturated" : "overflowed";
}

// The fixed model's output into re and im; false, reported, when the
// twiddles cannot be read or --overflow=error refuses the run.
bool run_fixed(const ref_answers& a, const std::vector<int>& stages, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im)
{
    const auto n = static_cast<std::int64_t>(re->size());
    std::vector<std::int32_t> c;
    std::vector<std::int32_t> d;
    if (!read_twiddles(a, n, &c, &d))
        return false;
    const fixed_setup setup = {
        a.out.width, a.twiddle_width, a.round, a.round_products, a.overflow, a.inverse, stages};
    std::vector<std::int64_t> overflows;
    const bool ok = fixed_fft(setup, c.data(), d.data(), re, im, &overflows);
    for (std::size_t s = 0; s < overflows.size(); ++s) {
        if (overflows[s] == 0)
            continue;
        if (a.overflow == overflow_error) {
            report("stage %d: %lld values overflow %d bits (--overflow=error): no file written",
                   static_cast<int>(s + 1),
                   static_cast<long long>(overflows[s]),
                   a.out.width);
            break;
        }
        report("stage %d: %lld values %s",
               static_cast<int>(s + 1),
               static_cast<long long>(overflows[s]),
               overflow_verb(a.overflow));
    }
    return ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    program = "fftref";
    proc_init();
    ref_answers a;
    const char* dir = nullptr;
    const int rc = ref_options(argc, argv, &a, &dir);
    if (rc >= 0)
        return rc;
    if (dir != nullptr && !enter_dir(dir))
        return 1;

    std::vector<std::int32_t> re;
    std::vector<std::int32_t> im;
    if (!read_signal(a, &re, &im))
        return 1;
    const auto n = static_cast<std::int64_t>(re.size());
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(a.shift, n, &stages, &why)) {
        report("%s: %s", a.input.c_str(), why.c_str());
        return 1;
    }
    if (a.model == model_fixed) {
        if (n < 2 || !is_pow2(n)) {
            report("%s: %lld words: the fixed model takes a power of two from 2 to 16777216",
                   a.input.c_str(),
                   static_cast<long long>(n));
            return 1;
        }
        if (!run_fixed(a, stages, &re, &im))
            return 1;
    } else {
        std::vector<std::int32_t> yr;
        std::vector<std::int32_t> yi;
        ideal_stats stats;
        ideal_fft(re, im, a.inverse, shift_divisor(a.shift, n), a.out.width, &yr, &yi, &stats);
        re.swap(yr);
        im.swap(yi);
    }

    // The output takes the layout of the twiddle tables.
    const char* ext = fmt_ext(a.out.kind);
    real_file.name = std::string(a.interlaced ? "refs" : "ref_real") + ext;
    imag_file.name = std::string("ref_imag") + ext;
    out_file* const files[] = {&real_file, &imag_file};
    const int count = a.interlaced ? 1 : 2;
    proc_catch(out_remove_temps);
    if (!out_open(files, count))
        return 1;
    bool ok = true;
    const auto un = static_cast<std::uint64_t>(n);
    if (a.interlaced) {
        std::vector<std::int32_t> both(2 * re.size());
        for (std::size_t k = 0; k < re.size(); ++k) {
            both[2 * k] = re[k];
            both[2 * k + 1] = im[k];
        }
        ok = words_write(&real_file, a.out, {"refs", 2 * un, a.command}, both.data(), both.size());
    } else {
        ok = words_write(&real_file, a.out, {"ref_real", un, a.command}, re.data(), re.size()) &&
             words_write(&imag_file, a.out, {"ref_imag", un, a.command}, im.data(), im.size());
    }
    if (!ok || !out_close(files, count)) {
        out_discard(files, count);
        return 1;
    }
    return out_commit(files, count) ? 0 : 1;
}
