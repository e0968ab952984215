// fftcmp: compares the output of an FFT with the expected one, or with the
// ideal transform of its input, reports what differs, by how much and the
// mistake that fits, and exits as cmp does: 0 the same (within the
// tolerance), 1 not, 2 trouble.
#include <cstdio>
#include <string>
#include <vector>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "bits.h"
#include "cmdline.h"
#include "compare.h"
#include "hints.h"
#include "load.h"
#include "options.h"
#include "out.h"
#include "proc.h"
#include "report.h"
#include "summary.h"

namespace {

constexpr int exit_trouble = 2;

// Reads the expected set (from files, or the ideal transform of the input)
// and the actual one; false, reported, on any trouble.
bool load_all(const cmp_request& a, word_set* x, std::vector<double>* yre, std::vector<double>* yim,
              word_set* act)
{
    const std::string* actual_names = a.names;
    const data_format f = {a.kind, a.width, true, a.packed};
    const int files = a.interlaced || a.packed ? 1 : 2;
    if (a.ideal.empty()) {
        if (!load_set(a.names, a.interlaced, f, x))
            return false;
        actual_names = a.names + files;
    }
    if (!load_set(actual_names, a.interlaced, f, act))
        return false;
    const std::size_t n = act->re.size();
    if (a.ideal.empty() && x->re.size() != n) {
        report("the expected set (%s) holds %llu points, the actual one (%s) %llu",
               set_names(a.names, files).c_str(),
               static_cast<unsigned long long>(x->re.size()),
               set_names(actual_names, files).c_str(),
               static_cast<unsigned long long>(n));
        return false;
    }
    if (a.order == order_bitrev) {
        if (n != 0 && !is_pow2(static_cast<std::int64_t>(n))) {
            report("--actual-order=bitrev needs a number of points that is a power of two, not "
                   "%llu",
                   static_cast<unsigned long long>(n));
            return false;
        }
        bitrev_permute(act->re.data(), n);
        bitrev_permute(act->im.data(), n);
    }
    if (a.ideal.empty())
        return true;

    word_set in;
    const std::string input[] = {a.ideal, a.imag};
    if (!load_input(input, {a.input_kind, a.input_width, true, a.packed}, &in))
        return false;
    if (in.re.size() != n) {
        report("the input (%s) holds %llu points, the actual output (%s) %llu",
               set_names(input, a.imag.empty() ? 1 : 2).c_str(),
               static_cast<unsigned long long>(in.re.size()),
               set_names(actual_names, files).c_str(),
               static_cast<unsigned long long>(n));
        return false;
    }
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(a.shift, static_cast<std::int64_t>(n), &stages, &why)) {
        report("%s", why.c_str());
        return false;
    }
    ideal_of(
        in.re, in.im, shift_divisor(a.shift, static_cast<std::int64_t>(n)), a.inverse, yre, yim);
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    program = "fftcmp";
    proc_init();
    proc_fatal_status(exit_trouble);
    cmp_request a;
    const int rc = cmp_options(argc, argv, &a);
    if (rc >= 0)
        return rc;
    if (a.dir != nullptr && !enter_dir(a.dir))
        return exit_trouble;

    word_set x;
    word_set act;
    std::vector<double> yre;
    std::vector<double> yim;
    if (!load_all(a, &x, &yre, &yim, &act))
        return exit_trouble;

    const bool ideal = !a.ideal.empty();
    cmp_result r;
    if (ideal)
        compare_ideal(yre, yim, act, &r);
    else
        compare_words(x, act, &r);
    const bool pass = cmp_passes(r, a.tolerance, a.has_min_snr, a.min_snr);
    if (a.quiet)
        return pass ? 0 : 1;

    summary_about about = {ideal, {}, {}, pass};
    if (ideal) {
        about.files.push_back(a.ideal);
        if (!a.imag.empty())
            about.files.push_back(a.imag);
    }
    for (int i = 0; i < a.count; ++i)
        about.files.push_back(a.names[i]);
    if (r.noise > 0.0) {
        const hint_input h = {yre.data(),
                              yim.data(),
                              ideal ? nullptr : x.re.data(),
                              ideal ? nullptr : x.im.data(),
                              act.re.data(),
                              act.im.data(),
                              r.points,
                              a.order == order_bitrev,
                              a.width};
        about.hints = find_hints(h);
    }
    std::string text;
#if defined(_WIN32)
    // The report's lines end in LF on every platform, as a script reads them.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (a.json)
        summary_json(r, about, &text);
    else
        summary_text(r, about, &text);
    std::fputs(text.c_str(), stdout);
    if (!out_flush_stdout())
        return exit_trouble;
    return pass ? 0 : 1;
}
