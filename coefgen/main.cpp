// coefgen: writes the twiddle factors of an N-point FFT as 24-bit words,
// six hexadecimal digits a line, in separate real and imaginary files
// (radix-2 layout) or interlaced in one file (radix-4 layout).
#include <cstdint>
#include <cstdio>

#include "answer.h"
#include "cmdline.h"
#include "exact.h"
#include "ext.h"
#include "options.h"
#include "out.h"
#include "proc.h"
#include "report.h"
#include "twiddle.h"
#include "word.h"

namespace {

out_file real_file;
out_file imag_file;
out_file both_file;

void say(const char* s) { std::fputs(s, stdout); }

bool put_word(out_file* f, std::uint32_t w)
{
    char text[word_line];
    word_text(text, w);
    return out_write(f, text, word_line);
}

// Writes the entries of a table, the angle-0 entry and entries 1 to
// half - 1: each real word to fr and then its imaginary word to fi, which
// is the same file in the interlaced layout.
bool put_table(out_file* fr, out_file* fi, const tw_answers& a)
{
    // Entries 1 to half - 1 follow the angle-0 entry; a point count below 4
    // has the angle-0 entry alone and needs no angle step.
    const auto half = static_cast<int16_t>(a.npts / 2);
    const double step = half >= 2 && !a.exact ? ang_step(a.npts) : 0.0;
    bool ok = put_word(fr, tw_real0) && put_word(fi, tw_imag0);
    for (int16_t k = 1; ok && k < half; ++k) {
        std::uint32_t re = 0;
        std::uint32_t im = 0;
        if (a.exact)
            tw_exact_entry(k, a.npts, &re, &im);
        else
            tw_entry(k, step, &re, &im);
        ok = put_word(fr, re) && put_word(fi, im);
    }
    return ok;
}

// The title and both questions; false, reported, when an answer is refused,
// the input ends or the console cannot be written.
bool dialogue(tw_answers* a)
{
    char tok[max_token + 1] = {};
    say("Quarvel Twiddle Generator for FFT's\t Version 1.00\n");
    say("Built only from this project's own code and the C++ standard library, "
        "each under its licence.\n\n");
    say("Enter number of FFT points\n");
    if (!ask_int("number of FFT points", &a->npts, tok))
        return false;
    say("\nEnter twiddle factor format option\n");
    say("1.  Real and Imaginary twiddles in seperate files (as in RAD 2)\n");
    say("2.  Real and Imaginary twiddles interlaced in same file (as in RAD 4)\n");
    if (!ask_int("twiddle factor format option", &a->opt, tok))
        return false;
    if (a->opt != 1 && a->opt != 2) {
        say("ERROR --- invalid option specified\n");
        out_flush_stdout();
        report("twiddle factor format option: %d is neither 1 nor 2", a->opt);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    program = "coefgen";
    proc_init();
    x_init();
    tw_answers a = {};
    bool asks = true;
    const char* dir = nullptr;
    const int rc = tw_options(argc, argv, &a, &asks, &dir);
    if (rc >= 0)
        return rc;
    if (dir != nullptr && !enter_dir(dir))
        return 1;
    if (asks && !dialogue(&a))
        return 1;

    real_file.name = "twid_real.dat";
    imag_file.name = "twid_imag.dat";
    both_file.name = "twids.dat";
    out_file* const separate[] = {&real_file, &imag_file};
    out_file* const interlaced[] = {&both_file};
    const bool two = a.opt == 1;
    out_file* const* files = two ? separate : interlaced;
    const int n = two ? 2 : 1;
    proc_catch();
    if (!out_open(files, n))
        return 1;
    out_file* fr = two ? &real_file : &both_file;
    out_file* fi = two ? &imag_file : &both_file;
    bool ok = put_table(fr, fi, a) && out_close(files, n);
    // The closing message goes out once the files are written, and before
    // they are put in place: a console that cannot take it fails the run
    // and costs no file.
    if (ok && asks)
        say(two ? "\nReal Twiddles in file twid_real.dat\nImaginary Twiddles in file "
                  "twid_imag.dat\n"
                : "\nTwiddles in file twids.dat\n");
    if (!ok || !out_flush_stdout()) {
        out_discard(files, n);
        return 1;
    }
    return out_commit(files, n) ? 0 : 1;
}
