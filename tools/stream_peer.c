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

/* The words of a file of hex lines, each sign-extended from 16 bits; their
 * count, or -1. */
static long read_words(const char *name, int32_t **words)
{
    FILE *f = fopen(name, "rb");
    long size, n = 0;
    char *text, *p, *end;
    if (f == NULL || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 ||
        fseek(f, 0, SEEK_SET) != 0) {
        perror(name);
        return -1;
    }
    text = malloc((size_t)size + 1);
    *words = malloc(((size_t)size / 2 + 1) * sizeof **words);
    if (text == NULL || *words == NULL || fread(text, 1, (size_t)size, f) != (size_t)size) {
        perror(name);
        return -1;
    }
    fclose(f);
    for (p = text, end = text + size; p < end;) {
        uint32_t v = 0;
        int digits = 0;
        for (; p < end && *p != '\r' && *p != '\n'; ++p, ++digits) {
            const int c = *p;
            v = v << 4 | (uint32_t)(c <= '9' ? c - '0' : (c | 32) - 'a' + 10);
        }
        while (p < end && (*p == '\r' || *p == '\n'))
            ++p;
        if (digits > 0)
            (*words)[n++] = (int16_t)(uint16_t)v;
    }
    free(text);
    return n;
}

static int write_words(const char *name, const q15_t *buf, long n, int part)
{
    static const char hex[] = "0123456789ABCDEF";
    FILE *f = fopen(name, "wb");
    char *text = malloc((size_t)n * 6 + 1), *p = text;
    long i;
    if (f == NULL || text == NULL) {
        perror(name);
        return -1;
    }
    for (i = 0; i < n; ++i) {
        const unsigned u = (unsigned)(uint16_t)buf[2 * i + part];
        p[0] = hex[u >> 12];
        p[1] = hex[u >> 8 & 15];
        p[2] = hex[u >> 4 & 15];
        p[3] = hex[u & 15];
        p[4] = '\r';
        p[5] = '\n';
        p += 6;
    }
    if (fwrite(text, 1, (size_t)(p - text), f) != (size_t)(p - text) || fclose(f) != 0) {
        perror(name);
        return -1;
    }
    free(text);
    return 0;
}

int main(int argc, char *argv[])
{
    const long points = argc > 1 ? strtol(argv[1], NULL, 10) : 0;
    int32_t *re, *im;
    const long n = read_words("input_real.dat", &re);
    arm_cfft_instance_q15 fft;
    q15_t *buf;
    long i;
    if (n < 0 || read_words("input_imag.dat", &im) != n)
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
    return write_words("ref_real.dat", buf, n, 0) != 0 || write_words("ref_imag.dat", buf, n, 1) != 0;
}
