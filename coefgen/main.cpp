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

// The entries of a table of npts points: npts / 2, or the angle-0 entry
// alone where that is less than 2.
std::int32_t entries_of(std::int32_t npts) { return npts / 2 >= 2 ? npts / 2 : 1; }

// Writes the table of W_npts^k, the angle-0 entry and entries 1 to
// npts / 2 - 1, at width bits, under the stem ("twid", "twid_stage3"):
// the real words to fr and the imaginary words to fi, or both in turn to
// fr, interlaced or packed (fi null).
bool put_table(out_file* fr, out_file* fi, const tw_request& a, std::int32_t npts, int width,
               const std::string& stem)
{
    const std::int32_t count = entries_of(npts);
    const double step = count >= 2 && !a.exact ? ang_step(static_cast<int16_t>(npts)) : 0.0;
    tw_exact exact;
    if (a.exact)
        exact = tw_exact_of(count >= 2 ? npts : 1, width, a.scale);

    data_format f = a.format;
    if (f.packed)
        f.width = width;  // each half of a word
    const auto entries_count = static_cast<std::uint64_t>(count);
    const bool two = fi != nullptr;
    word_file real;
    word_file imag;
    bool ok = words_begin(&real,
                          fr,
                          f,
                          {two ? stem + "_real" : stem == "twid" ? "twids" : stem,
                           two || f.packed ? entries_count : 2 * entries_count,
                           a.command}) &&
              (!two || words_begin(&imag, fi, f, {stem + "_imag", entries_count, a.command}));

    std::vector<std::int32_t> qc(block);
    std::vector<std::int32_t> qs(block);
    std::vector<std::int32_t> words(std::size_t{2} * block);
    const int word = f.packed ? width : f.width;
    for (std::int32_t k0 = 0; ok && k0 < count; k0 += block) {
        const int n = count - k0 < block ? static_cast<int>(count - k0) : block;
        ok = entries(a, a.exact ? &exact : nullptr, step, k0, n, qc.data(), qs.data());
        const auto m = static_cast<std::size_t>(n);
        if (ok && two) {
            for (std::size_t i = 0; i < m; ++i)
                words[i] = tw_word(qc[i], width, word);
            ok = words_put(&real, words.data(), m);
            for (std::size_t i = 0; i < m; ++i)
                words[i] = tw_word(qs[i], width, word);
            ok = ok && words_put(&imag, words.data(), m);
        } else if (ok) {
            for (std::size_t i = 0; i < m; ++i) {
                words[2 * i] = tw_word(qc[i], width, word);
                words[2 * i + 1] = tw_word(qs[i], width, word);
            }
            ok = words_put(&real, words.data(), f.packed ? m : 2 * m);
        }
        progress_add(m);
    }
    return ok && words_end(&real) && (!two || words_end(&imag));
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
    a->layout = opt == 2 ? tw_interlaced : tw_separate;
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

    // The tables: the one of N points, or with --per-stage one a stage,
    // of its span (in time 2, 4, ..., N; in frequency N, N/2, ..., 2).
    struct table {
        std::int32_t npts;
        int width;
        std::string stem;
    };
    std::vector<table> tables;
    if (!a.per_stage)
        tables.push_back({a.npts, a.width, "twid"});
    for (std::size_t s = 0; a.per_stage && s < a.widths.size(); ++s) {
        const std::int32_t span =
            a.decimation == tw_in_time ? std::int32_t{2} << s : a.npts >> s;
        tables.push_back({span, a.widths[s], "twid_stage" + std::to_string(s + 1)});
    }
    const bool two = a.layout == tw_separate;
    const char* ext = fmt_ext(a.format.kind);
    std::vector<out_file> made(tables.size() * (two ? 2 : 1));
    std::vector<out_file*> files;
    std::uint64_t work = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::string& stem = tables[t].stem;
        if (two) {
            made[2 * t].name = stem + "_real" + ext;
            made[2 * t + 1].name = stem + "_imag" + ext;
            files.push_back(&made[2 * t]);
            files.push_back(&made[2 * t + 1]);
        } else {
            made[t].name = (stem == "twid" ? std::string("twids") : stem) + ext;
            files.push_back(&made[t]);
        }
        work += static_cast<std::uint64_t>(entries_of(tables[t].npts));
    }
    const int n = static_cast<int>(files.size());
    proc_catch(out_remove_temps);
    if (!out_open(files.data(), n))
        return 1;
    bool ok = true;
    progress_begin("twiddles", work);
    for (std::size_t t = 0; ok && t < tables.size(); ++t) {
        out_file* fr = two ? files[2 * t] : files[t];
        ok = put_table(fr, two ? files[2 * t + 1] : nullptr, a, tables[t].npts, tables[t].width,
                       tables[t].stem);
    }
    progress_end();
    ok = ok && out_close(files.data(), n);
    // The closing message goes out once the files are written, and before
    // they are put in place: a console that cannot take it fails the run
    // and costs no file.
    if (ok && a.dialogue)
        say(two ? "\nReal Twiddles in file twid_real.dat\nImaginary Twiddles in file "
                  "twid_imag.dat\n"
                : "\nTwiddles in file twids.dat\n");
    if (!ok || !out_flush_stdout()) {
        out_discard(files.data(), n);
        return 1;
    }
    return out_commit(files.data(), n) ? 0 : 1;
}
