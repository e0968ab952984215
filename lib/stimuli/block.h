// The sample loop in blocks of sample times: the time base stepped
// serially, then per block the phases, the cosines (vectorised), the sums,
// the quotients, the words and their lines.  A block needs only its first
// time (or, in the exact mode, its first sample number), so blocks can be
// computed apart and in any order, and give the bytes of the scalar loop.
#ifndef SAMPGEN_BLOCK_H
#define SAMPGEN_BLOCK_H

#include <cstddef>
#include <cstdint>

#include "stimuli/stim.h"
#include "stimuli/synth.h"
#include "stimuli/vcos.h"
#include "words/format.h"

constexpr int block_len = 4096;  // samples a block, a multiple of vcos_width

// What every block of a run needs.
struct smp_work {
    bool exact;
    int16_t waves;
    data_format format;   // of the lines
    std::uint64_t count;  // samples in the file
    std::uint64_t line0;  // the file's line of sample 0 (a frame of a stream: f N)
    vcos_kernel cos;
    bool avx2;  // the kernels written for AVX2, where the processor has it
    // The arithmetic of the dialogue.
    smp_rate rate[max_waves];
    std::int32_t d;
    double d_inv;
    float t_smp;
    // The exact signal.
    float fs;
    float fwv[max_waves];
    int16_t guard;
    // The stimuli (stim.h), which take the place of the exact signal.
    const stim_signal* stim;
};

smp_work smp_work_of(bool exact, float fsmp, int16_t waves, const float fwv[], int16_t guard,
                     const data_format& format, std::uint64_t count, vcos_kernel cos);

// Whether c + csum, computed as the double s, gives the model's float as
// (float)s when c is within bound ulps of the C library's cosine (bound 0:
// it is that cosine).
bool sum_clear(double c, double s, std::uint64_t bound);

// One block: n samples (at most block_len) from time t0, or from sample n0
// in the exact mode.
struct smp_job {
    float t0;
    std::uint64_t n0;
    int n;
};

// The time after n more steps of the time base from t.  A plain float add
// is the model's step: the exact sum of two floats, rounded once to 64 bits
// and then to a float, is the float nearest to it, for the 64-bit rounding
// is exact unless t_smp is below 2^-40 of t, and then the sum rounds to t
// either way (it is far from a halfway point between floats).
inline float smp_advance(float t, float t_smp, int n)
{
    for (int k = 0; k < n; ++k)
        t = t + t_smp;
    return t;
}

// The words of a block into words[0..n); each sum whose vectorised cosine
// could not be accepted adds 1 to *fallbacks.
void smp_block(const smp_work& w, const smp_job& job, std::int32_t* words,
               std::uint64_t* fallbacks);

// The lines of a block into text (room for block_len x fmt_line_max chars
// of the run's format; packed, each word with an imaginary part of 0);
// returns their length.
std::size_t smp_block_text(const smp_work& w, const smp_job& job, char* text,
                           std::uint64_t* fallbacks);

// The lines of a block of the stimuli: of the real parts into text and, in
// a complex signal, of the imaginary parts into text_im (each with room
// for block_len x fmt_line_max chars); their lengths into *len and
// *len_im.  Packed, both parts go to text (the imaginary one 0 in a real
// signal), none to text_im.  Each word clamped adds 1 to *clamped.
void smp_stim_text(const smp_work& w, const smp_job& job, char* text, std::size_t* len,
                   char* text_im, std::size_t* len_im, std::uint64_t* clamped);

#endif
