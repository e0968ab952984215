/* A device for fftcmp --stages: a radix-2 decimation-in-time FFT of 16-bit
 * registers that dumps its memory after each stage, as a device under
 * test would through its debug port.
 *
 *   ./stages_device N DIR     reads input.dat (N hex words), twid_real.dat
 *                             and twid_imag.dat (coefgen -n N: N/2 words
 *                             each, the value in the upper 16 bits of 24),
 *                             writes DIR/stage0_real.dat ... stageS_imag.dat
 *
 * The datapath: the input in bit-reversed order; a stage of span m, its
 * butterflies j of each group taking the points j and j + m/2; the second
 * operand times W_m^j = c + j t (c, t the table's entries at j N/m), each
 * part's sum of products shifted right by 15 bits rounded half up; the
 * sum and the difference shifted right by one bit rounded half up; every
 * result saturated to 16 bits.
 *
 * Built with -DODD_STAGE=S -DODD_GROUP=G -DODD_INDEX=J, butterfly J of
 * group G of stage S (1 is the first) drops the bit of its shift instead
 * of rounding it (a right shift alone): the mistake fftcmp --stages is to
 * find there.
 */
#include <stdio.h>
#include <stdlib.h>

#define MOST 4096

static long re[MOST], im[MOST], tc[MOST / 2], ts[MOST / 2];

static long sat(long v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}

/* v / 2^k rounded half up (k >= 1), or with the bits dropped. */
static long shifted(long v, int k, int drop)
{
    return drop ? v >> k : (v + (1L << (k - 1))) >> k;
}

/* count hex words of a file, each the upper bits of a word of bits bits. */
static int read_words(const char *name, int bits, long *to, long count)
{
    FILE *f = fopen(name, "rb");
    long i;
    if (f == NULL)
        return 0;
    for (i = 0; i < count; ++i) {
        unsigned long w;
        if (fscanf(f, "%lx", &w) != 1)
            break;
        w &= (1UL << bits) - 1;
        to[i] = (w & (1UL << (bits - 1))) ? (long)w - (1L << bits) : (long)w;
        to[i] >>= bits - 16;
    }
    fclose(f);
    return i == count;
}

static int dump(const char *dir, int s, long n)
{
    int part;
    for (part = 0; part < 2; ++part) {
        char name[512];
        FILE *f;
        long k;
        sprintf(name, "%.400s/stage%d_%s.dat", dir, s, part == 0 ? "real" : "imag");
        f = fopen(name, "wb");
        if (f == NULL)
            return 0;
        for (k = 0; k < n; ++k)
            fprintf(f, "%04lX\r\n", (unsigned long)((part == 0 ? re[k] : im[k]) & 0xFFFF));
        if (fclose(f) != 0)
            return 0;
    }
    return 1;
}

int main(int argc, char **argv)
{
    long n, k, bits = 0, m;
    int s = 0;
    long x[MOST];
    if (argc != 3 || (n = atol(argv[1])) < 2 || n > MOST || (n & (n - 1)) != 0) {
        fprintf(stderr, "usage: stages_device N DIR (N a power of two up to %d)\n", MOST);
        return 2;
    }
    while ((1L << bits) < n)
        ++bits;
    if (!read_words("input.dat", 16, x, n) || !read_words("twid_real.dat", 24, tc, n / 2) ||
        !read_words("twid_imag.dat", 24, ts, n / 2)) {
        fprintf(stderr, "stages_device: cannot read input.dat or the twiddle tables\n");
        return 1;
    }
    for (k = 0; k < n; ++k) {
        long r = 0, b;
        for (b = 0; b < bits; ++b)
            r |= ((k >> b) & 1) << (bits - 1 - b);
        re[r] = x[k];
        im[r] = 0;
    }
    if (!dump(argv[2], 0, n))
        return 1;
    for (m = 2; m <= n; m *= 2) {
        long h = m / 2, g, j;
        ++s;
        for (g = 0; g < n / m; ++g)
            for (j = 0; j < h; ++j) {
                long *ar = &re[g * m + j], *ai = &im[g * m + j];
                long *br = &re[g * m + j + h], *bi = &im[g * m + j + h];
                long c = tc[j * (n / m)], t = ts[j * (n / m)];
                long pr = shifted(*br * c - *bi * t, 15, 0);
                long pi = shifted(*bi * c + *br * t, 15, 0);
                int drop = 0;
#ifdef ODD_STAGE
                drop = s == ODD_STAGE && g == ODD_GROUP && j == ODD_INDEX;
#endif
                *br = sat(shifted(*ar - pr, 1, drop));
                *bi = sat(shifted(*ai - pi, 1, drop));
                *ar = sat(shifted(*ar + pr, 1, drop));
                *ai = sat(shifted(*ai + pi, 1, drop));
            }
        if (!dump(argv[2], s, n))
            return 1;
    }
    return 0;
}
