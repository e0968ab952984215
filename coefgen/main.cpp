// coefgen: writes the twiddle factors of an N-point FFT as 24-bit words,
// six hexadecimal digits a line, in separate real and imaginary files
// (radix-2 layout) or interlaced in one file (radix-4 layout).
#include <cstdint>
#include <cstdio>

#include "answer.h"
#include "ext.h"
#include "out.h"
#include "report.h"
#include "twiddle.h"
#include "word.h"

namespace {

const char* const real_name = "twid_real.dat";
const char* const imag_name = "twid_imag.dat";
const char* const both_name = "twids.dat";

void say(const char* s) { std::fputs(s, stdout); }

bool put_word(std::FILE* f, const char* name, std::uint32_t w)
{
    char text[word_line];
    word_text(text, w);
    return out_write(f, name, text, word_line);
}

// Writes the entries of a table, the angle-0 entry and entries 1 to
// half - 1: each real word to fr and then its imaginary word to fi, which
// is the same file in the interlaced layout.
bool put_table(std::FILE* fr, const char* r_name, std::FILE* fi, const char* i_name, int16_t half,
               double step)
{
    bool ok = put_word(fr, r_name, tw_real0) && put_word(fi, i_name, tw_imag0);
    for (int16_t k = 1; ok && k < half; ++k) {
        std::uint32_t re = 0;
        std::uint32_t im = 0;
        tw_entry(k, step, &re, &im);
        ok = put_word(fr, r_name, re) && put_word(fi, i_name, im);
    }
    return ok;
}

}  // namespace

int main()
{
    program = "coefgen";
    x_init();
    int16_t npts = 0;
    int16_t opt = 0;
    char tok[max_token + 1] = {};

    say("Quarvel Twiddle Generator for FFT's\t Version 1.00\n");
    say("Built only from this project's own code and the C++ standard library, "
        "each under its licence.\n\n");
    say("Enter number of FFT points\n");
    if (!ask_int("number of FFT points", &npts, tok))
        return 1;
    say("\nEnter twiddle factor format option\n");
    say("1.  Real and Imaginary twiddles in seperate files (as in RAD 2)\n");
    say("2.  Real and Imaginary twiddles interlaced in same file (as in RAD 4)\n");
    if (!ask_int("twiddle factor format option", &opt, tok))
        return 1;
    if (opt != 1 && opt != 2) {
        say("ERROR --- invalid option specified\n");
        out_flush_stdout();
        return 1;
    }

    // Entries 1 to half - 1 follow the angle-0 entry; a point count below 4
    // has the angle-0 entry alone and needs no angle step.
    const auto half = static_cast<int16_t>(npts / 2);
    const double step = half >= 2 ? ang_step(npts) : 0.0;
    bool ok = false;

    if (opt == 1) {
        std::FILE* fr = out_create(real_name);
        if (fr == nullptr)
            return 1;
        std::FILE* fi = out_create(imag_name);
        if (fi == nullptr) {
            out_close(fr, real_name);
            return 1;
        }
        ok = put_table(fr, real_name, fi, imag_name, half, step);
        ok = out_close(fr, real_name) && ok;
        ok = out_close(fi, imag_name) && ok;
        if (ok) {
            say("\nReal Twiddles in file twid_real.dat\n");
            say("Imaginary Twiddles in file twid_imag.dat\n");
        }
    } else {
        std::FILE* f = out_create(both_name);
        if (f == nullptr)
            return 1;
        ok = put_table(f, both_name, f, both_name, half, step);
        ok = out_close(f, both_name) && ok;
        if (ok)
            say("\nTwiddles in file twids.dat\n");
    }
    return ok && out_flush_stdout() ? 0 : 1;
}
