/*
 * Runs the console question-and-answer that fills a request: sampling frequency, wave count, one
 * frequency per wave, sample count, guard bits, output format. Answers are read in that fixed
 * order, and the first failed one ends the dialogue with false, leaving earlier fields already
 * written.
 */
#include "dialogue.h"

#include <cstdio>

#include "cli/answer.h"
#include "files/report.h"

namespace {

void say(const char* s) { std::fputs(s, stdout); }

}  // namespace

bool smp_dialogue(smp_request* a)
{
    char tok[max_token + 1] = {};

    say("Digital Waveform Sampler And Data Generator\n\n");
    say("Generates A Composite Waveform From Up To\n");
    say("Ten Cosine Waves Of Equal Amplitude\n\n");
    say("Data File input.dat Contains 16-Bit Samples\n");
    say("Data File param.dat Contains signal paramemters\n");

    say("Please enter the sampling frequency\n");
    say("Assume All Frequencies Are In Hertz\n");
    if (!ask_real("sampling frequency", &a->fsmp, tok))
        return false;
    // Written as a negated comparison so that a NaN is refused along with zero and negatives.
    if (!(a->fsmp > 0.0f)) {
        report("sampling frequency: %s is not greater than 0", tok);
        return false;
    }

    say("Please enter the number of waves to be sampled\n");
    say("Maximum Number Of Waves Is 10\n");
    if (!ask_int("number of waves", &a->waves, tok))
        return false;
    // Must come before the loop, which uses the count to index fwv.
    if (a->waves > max_waves) {
        report("number of waves: %d is more than %d", a->waves, max_waves);
        return false;
    }

    for (int i = 1; i <= a->waves; ++i) {
        // The longest label, "frequency for wave 10", takes 22 bytes with its terminator.
        char what[32];
        std::snprintf(what, sizeof what, "frequency for wave %d", i);
        std::printf("Please enter the frequency for wave %d\n", i);
        if (!ask_real(what, &a->fwv[i - 1], tok))
            return false;
    }

    say("Please enter the number of samples\n");
    if (!ask_real("number of samples", &a->nsmp, tok))
        return false;
    say("Please enter the number of guard bits\n");
    if (!ask_int("number of guard bits", &a->guard, tok))
        return false;
    say("Output data file in hex or binary? (0 for binary, 1 for hex)\n");
    if (!ask_int("output format", &a->format_code, tok))
        return false;
    // Clears the whole format first, so kind must be set after it; any nonzero code selects hex.
    a->format = {};
    a->format.kind = a->format_code == 0 ? fmt_bin : fmt_hex;
    return true;
}
