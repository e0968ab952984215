// coefgen: writes the twiddle factors of an N-point FFT as words of 24 bits
// (or of the width asked for), in separate real and imaginary files
// (radix-2 layout) or interlaced in one file (radix-4 layout).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arith/ext.h"
#include "cli/answer.h"
#include "cli/cmdline.h"
#include "exact.h"
#include "files/out.h"
#include "files/proc.h"
#include "files/progress.h"
#include "files/report.h"
#include "options.h"
#include "twiddle.h"
#include "words/format.h"
#include "words/words_out.h"

namespace {

out_file real_file;
out_file imag_file;

constexpr int block = 4096;  // entries computed and written together

void say(const char* s) { std::fputs(s, stdout); }

// The quantised values of entries k0 to k0 + n - 1 into qc and qs; false,
// reported, where the exact rounding cannot be decided.
bool entries(const tw_request& a, const tw_exact* exact, double step, std::int32_t k0, int n,
             std::int32_t* qc, std::int32_t* qs)
{
    for (int i = 0; i < n; ++i) {
        const std::int32_t k = k0 + i;
        if (k == 0 && exact == nullptr) {
            qc[i] = 32767;  // cos 0 and -sin 0, without an angle step
            qs[i] = 0;
        } else if (exact == nullptr) {
            tw_entry(static_cast<int16_t>(k), step, &qc[i], &qs[i]);
        } else if (!tw_exact_entry(*exact, k, &qc[i], &qs[i])) {
            report("entry %d of %d points: the rounding cannot be decided",
                   static_cast<int>(k),
                   static_cast<int>(a.npts));
            return false;
        }
    }
    return true;
}

// Writes the table, the angle-0 entry and entries 1 to half - 1: the real
// words to fr and the imaginary words to fi, or both in turn to fr in the
// interlaced layout (fi null).
bool put_table(out_file* fr, out_file* fi, const tw_request& a)
{
    // Entries 1 to half - 1 follow the angle-0 entry; a point count below 4
    // has the angle-0 entry alone and needs no angle step.
    const std::int32_t half = a.npts / 2;
    const std::int32_t count = half >= 2 ? half : 1;
    const double step = half >= 2 && !a.exact ? ang_step(static_cast<int16_t>(a.npts)) : 0.0;
    tw_exact exact;
    if (a.exact)
        exact = tw_exact_of(count >= 2 ? a.npts : 1, a.width);

    const data_format& f = a.format;
    const auto entries_count = static_cast<std::uint64_t>(count);
    word_file real;
    word_file imag;
    bool ok = words_begin(&real,
                          fr,
                          f,
                          {fi != nullptr ? "twid_real" : "twids",
                           fi != nullptr ? entries_count : 2 * entries_count,
                           a.command}) &&
              (fi == nullptr || words_begin(&imag, fi, f, {"twid_imag", entries_count, a.command}));

    std::vector<std::int32_t> qc(block);
    std::vector<std::int32_t> qs(block);
    std::vector<std::int32_t> words(std::size_t{2} * block);
    progress_begin("twiddles", entries_count);
    for (std::int32_t k0 = 0; ok && k0 < count; k0 += block) {
        const int n = count - k0 < block ? static_cast<int>(count - k0) : block;
        ok = entries(a, a.exact ? &exact : nullptr, step, k0, n, qc.data(), qs.data());
        const auto m = static_cast<std::size_t>(n);
        if (ok && fi != nullptr) {
            for (std::size_t i = 0; i < m; ++i)
                words[i] = tw_word(qc[i], a.width, f.width);
            ok = words_put(&real, words.data(), m);
            for (std::size_t i = 0; i < m; ++i)
                words[i] = tw_word(qs[i], a.width, f.width);
            ok = ok && words_put(&imag, words.data(), m);
        } else if (ok) {
            for (std::size_t i = 0; i < m; ++i) {
                words[2 * i] = tw_word(qc[i], a.width, f.width);
                words[2 * i + 1] = tw_word(qs[i], a.width, f.width);
            }
            ok = words_put(&real, words.data(), 2 * m);
        }
        progress_add(m);
    }
    progress_end();
    return ok && words_end(&real) && (fi == nullptr || words_end(&imag));
}

// The title and both questions; false, reported, when an answer is refused,
// the input ends or the console cannot be written.
bool dialogue(tw_request* a)
{
    char tok[max_token + 1] = {};
    say("Quarvel Twiddle Generator for FFT's\t Version 1.00\n");
    say("Built only from this project's own code and the C++ standard library, "
        "each under its licence.\n\n");
    say("Enter number of FFT points\n");
    int16_t npts = 0;
    if (!ask_int("number of FFT points", &npts, tok))
        return false;
    a->npts = npts;
    say("\nEnter twiddle factor format option\n");
    say("1.  Real and Imaginary twiddles in seperate files (as in RAD 2)\n");
    say("2.  Real and Imaginary twiddles interlaced in same file (as in RAD 4)\n");
    int16_t opt = 0;
    if (!ask_int("twiddle factor format option", &opt, tok))
        return false;
    if (opt != 1 && opt != 2) {
        say("ERROR --- invalid option specified\n");
        out_flush_stdout();
        report("twiddle factor format option: %d is neither 1 nor 2", opt);
        return false;
    }
    a->interlaced = opt == 2;
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    program = "coefgen";
    proc_init();
    x_init();
    tw_request a;
    const int rc = tw_options(argc, argv, &a);
    if (rc >= 0)
        return rc;
    if (a.dir != nullptr && !enter_dir(a.dir))
        return 1;
    if (a.dialogue && !dialogue(&a))
        return 1;

    const bool two = !a.interlaced;
    const char* ext = fmt_ext(a.format.kind);
    real_file.name = std::string(two ? "twid_real" : "twids") + ext;
    imag_file.name = std::string("twid_imag") + ext;
    out_file* const files[] = {&real_file, &imag_file};
    const int n = two ? 2 : 1;
    proc_catch(out_remove_temps);
    if (!out_open(files, n))
        return 1;
    bool ok = put_table(&real_file, two ? &imag_file : nullptr, a) && out_close(files, n);
    // The closing message goes out once the files are written, and before
    // they are put in place: a console that cannot take it fails the run
    // and costs no file.
    if (ok && a.dialogue)
        say(two ? "\nReal Twiddles in file twid_real.dat\nImaginary Twiddles in file "
                  "twid_imag.dat\n"
                : "\nTwiddles in file twids.dat\n");
    if (!ok || !out_flush_stdout()) {
        out_discard(files, n);
        return 1;
    }
    return out_commit(files, n) ? 0 : 1;
}
