/*
 * stream_peer.c: the yardstick of `fftref --frames` in tools/bench, a C
 * program that calls CMSIS-DSP's arm_cfft_q15 once a frame, as a firmware
 * test does: the stream of frames read whole from two files of hex words,
 * each frame transformed in place, the output written as 16-bit hex lines
 * ending in CR LF, the layout fftref writes.  Its words are fftref
 * --preset=cmsis-cfft-q15's (tools/bench compares them).
 *
 *   cc -std=c11 -O2 -D__GNUC_PYTHON__ -I CMSIS/Include -I CMSIS/PrivateInclude stream_peer.c
 *      CMSIS's arm_cfft_q15.c, arm_cfft_init_q15.c, arm_cfft_radix4_q15.c,
 *      arm_cfft_radix2_q15.c, arm_bitreversal.c, arm_bitreversal2.c, arm_common_tables.c and
 *      arm_const_structs.c
 *   ./stream_peer N    reads input_real.dat and input_imag.dat, frames of N
 *                      points; writes ref_real.dat and ref_imag.dat
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "arm_math.h"
#include "peer_words.h"

int main(int argc, char *argv[])
{
    const long points = argc > 1 ? strtol(argv[1], NULL, 10) : 0;
    int32_t *re, *im;
    const long n = read_words("input_real.dat", 16, &re);
    arm_cfft_instance_q15 fft;
    q15_t *buf;
    long i;
    if (n < 0 || read_words("input_imag.dat", 16, &im) != n)
        return 1;
    if (points <= 0 || n % points != 0 || arm_cfft_init_q15(&fft, (uint16_t)points) != ARM_MATH_SUCCESS) {
        fprintf(stderr, "%ld words are no frames of %ld points arm_cfft_q15 takes\n", n, points);
        return 1;
    }
    buf = malloc(2 * (size_t)n * sizeof *buf);
    if (buf == NULL)
        return 1;
    for (i = 0; i < n; ++i) {
        buf[2 * i] = (q15_t)re[i];
        buf[2 * i + 1] = (q15_t)im[i];
    }
    for (i = 0; i < n; i += points) /* one call a frame */
        arm_cfft_q15(&fft, buf + 2 * i, 0, 1);
    for (i = 0; i < n; ++i) {
        re[i] = buf[2 * i];
        im[i] = buf[2 * i + 1];
    }
    return write_words("ref_real.dat", re, n) != 0 || write_words("ref_imag.dat", im, n) != 0;
}
