/*
 * device_peer.c: the yardstick of the presets' speed in tools/bench, one of
 * the libraries' own fixed-point FFTs of ../shared/devices run on one frame
 * again and again, as a program that calls it does: CMSIS-DSP's complex
 * FFTs (built as generic C, the frame copied into the buffer before each
 * transform, bit reversal on), or, built with -DFIXED_POINT=32 and
 * kiss_fft.c, KISS FFT (out of place).
 *
 *   gcc -std=c11 -O2 -w -D__GNUC_PYTHON__ -I$C/Include -I$C/PrivateInclude \
 *       -o device_peer device_peer.c $C/Source/TransformFunctions/arm_cfft_*.c ...
 *   ./device_peer DEVICE N COUNT
 *
 * DEVICE: cmsis-cfft-q31, cmsis-cfft-radix2-q31, cmsis-cfft-radix4-q31,
 * cmsis-cfft-q15, cmsis-cfft-radix2-q15, cmsis-cfft-radix4-q15 (or, built
 * for KISS FFT, kissfft-int32).  It prints a 64-bit FNV-1a hash of the
 * output words in natural order, the real part and the imaginary part of
 * each bin in turn as 32-bit words: `fftref_bench --frames PRESET N COUNT`
 * transforms the same frame and prints the hash of its words.
 *
 * The frame: word i of the real part, then of the imaginary part, the top
 * B bits (B = 32, or 16 for q15) of s = 1664525 s + 1013904223 (mod 2^32,
 * from s = 12345) as a signed word.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef FIXED_POINT
#include "kiss_fft.h"
#else
#include "arm_math.h"
#endif

static void make_frame(long n, int bits, int32_t *re, int32_t *im)
{
    uint32_t s = 12345u;
    long i;
    for (i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        re[i] = (int32_t)s >> (32 - bits);
        s = s * 1664525u + 1013904223u;
        im[i] = (int32_t)s >> (32 - bits);
    }
}

static unsigned long long hash_words(const int32_t *re, const int32_t *im, long n)
{
    unsigned long long h = 14695981039346656037ull;
    long i;
    for (i = 0; i < n; ++i) {
        h = (h ^ (uint32_t)re[i]) * 1099511628211ull;
        h = (h ^ (uint32_t)im[i]) * 1099511628211ull;
    }
    return h;
}

int main(int argc, char **argv)
{
    const char *dev = argc == 4 ? argv[1] : "";
    const long n = argc == 4 ? atol(argv[2]) : 0;
    const long count = argc == 4 ? atol(argv[3]) : 0;
    const int bits = strstr(dev, "q15") != NULL ? 16 : 32;
    int32_t *re = malloc((size_t)(n > 0 ? n : 1) * sizeof *re);
    int32_t *im = malloc((size_t)(n > 0 ? n : 1) * sizeof *im);
    long i, r;
    if (n < 16 || n > 4096 || count < 1 || re == NULL || im == NULL) {
        fprintf(stderr, "usage: device_peer DEVICE N COUNT (N from 16 to 4096)\n");
        return 2;
    }
    make_frame(n, bits, re, im);
#ifdef FIXED_POINT
    {
        kiss_fft_cpx *in = malloc((size_t)n * sizeof *in), *out = malloc((size_t)n * sizeof *out);
        kiss_fft_cfg cfg = kiss_fft_alloc((int)n, 0, NULL, NULL);
        if (strcmp(dev, "kissfft-int32") != 0 || in == NULL || out == NULL || cfg == NULL) {
            fprintf(stderr, "device_peer: %s: not a device of this build\n", dev);
            return 2;
        }
        for (i = 0; i < n; ++i) {
            in[i].r = re[i];
            in[i].i = im[i];
        }
        for (r = 0; r < count; ++r)
            kiss_fft(cfg, in, out);
        for (i = 0; i < n; ++i) {
            re[i] = out[i].r;
            im[i] = out[i].i;
        }
    }
#else
    if (bits == 32) {
        q31_t *frame = malloc(2 * (size_t)n * sizeof *frame), *buf = malloc(2 * (size_t)n * sizeof *buf);
        arm_cfft_instance_q31 cfft;
        arm_cfft_radix2_instance_q31 radix2;
        arm_cfft_radix4_instance_q31 radix4;
        const int which = !strcmp(dev, "cmsis-cfft-q31") ? 0 : !strcmp(dev, "cmsis-cfft-radix2-q31") ? 1
                          : !strcmp(dev, "cmsis-cfft-radix4-q31")                                 ? 2
                                                                                                   : -1;
        if (frame == NULL || buf == NULL || which < 0 ||
            (which == 0 && arm_cfft_init_q31(&cfft, (uint16_t)n) != ARM_MATH_SUCCESS) ||
            (which == 1 && arm_cfft_radix2_init_q31(&radix2, (uint16_t)n, 0, 1) != ARM_MATH_SUCCESS) ||
            (which == 2 && arm_cfft_radix4_init_q31(&radix4, (uint16_t)n, 0, 1) != ARM_MATH_SUCCESS)) {
            fprintf(stderr, "device_peer: %s: no such device, or %ld points refused\n", dev, n);
            return 2;
        }
        for (i = 0; i < n; ++i) {
            frame[2 * i] = re[i];
            frame[2 * i + 1] = im[i];
        }
        for (r = 0; r < count; ++r) {
            memcpy(buf, frame, 2 * (size_t)n * sizeof *buf);
            if (which == 0)
                arm_cfft_q31(&cfft, buf, 0, 1);
            else if (which == 1)
                arm_cfft_radix2_q31(&radix2, buf);
            else
                arm_cfft_radix4_q31(&radix4, buf);
        }
        for (i = 0; i < n; ++i) {
            re[i] = buf[2 * i];
            im[i] = buf[2 * i + 1];
        }
    } else {
        q15_t *frame = malloc(2 * (size_t)n * sizeof *frame), *buf = malloc(2 * (size_t)n * sizeof *buf);
        arm_cfft_instance_q15 cfft;
        arm_cfft_radix2_instance_q15 radix2;
        arm_cfft_radix4_instance_q15 radix4;
        const int which = !strcmp(dev, "cmsis-cfft-q15") ? 0 : !strcmp(dev, "cmsis-cfft-radix2-q15") ? 1
                          : !strcmp(dev, "cmsis-cfft-radix4-q15")                                 ? 2
                                                                                                   : -1;
        if (frame == NULL || buf == NULL || which < 0 ||
            (which == 0 && arm_cfft_init_q15(&cfft, (uint16_t)n) != ARM_MATH_SUCCESS) ||
            (which == 1 && arm_cfft_radix2_init_q15(&radix2, (uint16_t)n, 0, 1) != ARM_MATH_SUCCESS) ||
            (which == 2 && arm_cfft_radix4_init_q15(&radix4, (uint16_t)n, 0, 1) != ARM_MATH_SUCCESS)) {
            fprintf(stderr, "device_peer: %s: no such device, or %ld points refused\n", dev, n);
            return 2;
        }
        for (i = 0; i < n; ++i) {
            frame[2 * i] = (q15_t)re[i];
            frame[2 * i + 1] = (q15_t)im[i];
        }
        for (r = 0; r < count; ++r) {
            memcpy(buf, frame, 2 * (size_t)n * sizeof *buf);
            if (which == 0)
                arm_cfft_q15(&cfft, buf, 0, 1);
            else if (which == 1)
                arm_cfft_radix2_q15(&radix2, buf);
            else
                arm_cfft_radix4_q15(&radix4, buf);
        }
        for (i = 0; i < n; ++i) {
            re[i] = buf[2 * i];
            im[i] = buf[2 * i + 1];
        }
    }
#endif
    printf("%016llx\n", hash_words(re, im, n));
    return 0;
}
