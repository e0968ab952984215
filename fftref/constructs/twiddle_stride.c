/*
 * twiddle_stride.c: the textbook radix-2 FFT (a shift of one bit a stage
 * and the Q15 products rounded half up, saturation) that reads its
 * twiddles from the tables of a 4096-point FFT, twid_real.dat and
 * twid_imag.dat as coefgen -n 4096 writes them (the Q15 value in the upper
 * 16 bits of 24), W_n^k at entry k 4096 / n.  The inverse conjugates them.
 *
 * fftref: --model=fixed --twiddle-length=4096
 * files: coefgen -n 4096
 * sizes: 16 64 256
 */
#include "construct.h"

const int out_bits = 16;

#define LENGTH 4096

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    static int32_t tc[LENGTH / 2], td[LENGTH / 2];
    long h, g, j;
    if (n < 2 || (n & (n - 1)) != 0 || n > LENGTH ||
        read_words("twid_real.dat", 24, tc, LENGTH / 2) != LENGTH / 2 ||
        read_words("twid_imag.dat", 24, td, LENGTH / 2) != LENGTH / 2)
        return -1;
    bit_reverse(n, re, im);
    for (h = 1; h < n; h *= 2) {
        for (j = 0; j < h; ++j) {
            long at = j * (LENGTH / (2 * h));
            int64_t c = tc[at] >> 8, d = td[at] >> 8;
            if (inverse)
                d = -d;
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = (re[b] * c - im[b] * d + 0x4000) >> 15;
                int64_t ti = (im[b] * c + re[b] * d + 0x4000) >> 15;
                int64_t ar = re[a], ai = im[a];
                re[a] = sat((ar + tr + 1) >> 1, 16);
                im[a] = sat((ai + ti + 1) >> 1, 16);
                re[b] = sat((ar - tr + 1) >> 1, 16);
                im[b] = sat((ai - ti + 1) >> 1, 16);
            }
        }
    }
    return 0;
}
