// sampgen: writes a test signal for 16-bit fixed-point FFT programs, the
// sum of up to ten cosines of equal amplitude, as one sample word a line to
// "input.dat", and its parameters to "param.dat".
#include <cstdint>
#include <cstdio>

#include "answer.h"
#include "ext.h"
#include "line.h"
#include "out.h"
#include "param.h"
#include "report.h"
#include "synth.h"

namespace {

const char* const smp_name = "input.dat";
const char* const par_name = "param.dat";

void say(const char* s) { std::fputs(s, stdout); }

bool log_line(std::FILE* fq, const char* line, int n)
{
    return out_write(fq, par_name, line, static_cast<std::size_t>(n));
}

// Closes "param.dat", then "input.dat", and gives the exit status of a run
// that has so far gone well (ok) or not.
int finish(std::FILE* fp, std::FILE* fq, bool ok)
{
    ok = out_close(fq, par_name) && ok;
    ok = out_close(fp, smp_name) && ok;
    ok = ok && out_flush_stdout();  // a console failure is reported once
    return ok ? 0 : 1;
}

}  // namespace

int main()
{
    program = "sampgen";
    x_init();
    std::FILE* fp = out_create(smp_name);
    if (fp == nullptr)
        return 1;
    std::FILE* fq = out_create(par_name);
    if (fq == nullptr) {
        out_close(fp, smp_name);
        return 1;
    }

    float fsmp = 0.0f;
    int16_t j = 0;
    float fwv[max_waves] = {};
    float nsmp = 0.0f;
    int16_t exp = 0;
    int16_t bin = 0;
    std::int32_t div_mod = 1;
    char tok[max_token + 1] = {};
    char line[max_param_line] = {};

    say("Digital Waveform Sampler And Data Generator\n\n");
    say("Generates A Composite Waveform From Up To\n");
    say("Ten Cosine Waves Of Equal Amplitude\n\n");
    say("Data File input.dat Contains 16-Bit Samples\n");
    say("Data File param.dat Contains signal paramemters\n");

    say("Please enter the sampling frequency\n");
    say("Assume All Frequencies Are In Hertz\n");
    if (!ask_real("sampling frequency", &fsmp, tok))
        return finish(fp, fq, false);
    if (!(fsmp > 0.0f)) {
        report("sampling frequency: %s is not greater than 0", tok);
        return finish(fp, fq, false);
    }
    if (!log_line(fq, line, log_fsmp(line, fsmp)))
        return finish(fp, fq, false);

    say("Please enter the number of waves to be sampled\n");
    say("Maximum Number Of Waves Is 10\n");
    if (!ask_int("number of waves", &j, tok))
        return finish(fp, fq, false);
    if (j > max_waves) {
        report("number of waves: %d is more than %d", j, max_waves);
        return finish(fp, fq, false);
    }

    for (int i = 1; i <= j; ++i) {
        char what[32];
        std::snprintf(what, sizeof what, "frequency for wave %d", i);
        std::printf("Please enter the frequency for wave %d\n", i);
        if (!ask_real(what, &fwv[i - 1], tok))
            return finish(fp, fq, false);
        if (!log_line(fq, line, log_wave(line, i, fwv[i - 1])))
            return finish(fp, fq, false);
    }

    say("Please enter the number of samples\n");
    if (!ask_real("number of samples", &nsmp, tok))
        return finish(fp, fq, false);
    if (!log_line(fq, line, log_nsmp(line, nsmp)))
        return finish(fp, fq, false);

    say("Please enter the number of guard bits\n");
    if (!ask_int("number of guard bits", &exp, tok))
        return finish(fp, fq, false);
    if (!log_line(fq, line, log_guard(line, exp)))
        return finish(fp, fq, false);

    say("Output data file in hex or binary? (0 for binary, 1 for hex)\n");
    if (!ask_int("output format", &bin, tok))
        return finish(fp, fq, false);

    // 2 to the guard bits; from max_guard on every sample is 0 all the same.
    for (int i = 0; i < exp && i < max_guard; ++i)
        div_mod *= 2;

    if (bin != enc_binary && bin != enc_hex) {
        report("warning: output format %d is neither 0 (binary) nor 1 (hex); "
               "no samples were written to %s",
               bin,
               smp_name);
        return finish(fp, fq, false);
    }

    std::uint64_t count = 0;
    int wave = 0;
    switch (smp_check(fsmp, j, fwv, nsmp, &count, &wave)) {
    case smp_ends:
        break;
    case smp_endless:
        report("number of samples: %g samples at %g Hz cannot be reached: the "
               "single-precision sample time stops advancing after %llu samples",
               static_cast<double>(nsmp),
               static_cast<double>(fsmp),
               static_cast<unsigned long long>(count));
        return finish(fp, fq, false);
    case smp_phase:
        report("frequency for wave %d: the phase of %g Hz over %g samples at %g Hz "
               "is beyond the range of a float",
               wave,
               static_cast<double>(fwv[wave - 1]),
               static_cast<double>(nsmp),
               static_cast<double>(fsmp));
        return finish(fp, fq, false);
    }

    // Lines are gathered into blocks and written a block at a time.
    static char block[1 << 16];
    std::size_t used = 0;
    bool ok = true;
    smp_loop(fsmp, j, fwv, nsmp, div_mod, [&](int16_t fval) {
        if (used + max_line > sizeof block) {
            ok = out_write(fp, smp_name, block, used);
            used = 0;
        }
        used += static_cast<std::size_t>(smp_line(block + used, bin, fval));
        return ok;
    });
    ok = ok && out_write(fp, smp_name, block, used);
    return finish(fp, fq, ok);
}
