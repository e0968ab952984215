/* The peer of fftref's ideal model in tools/bench: what a C user writes
 * with FFTW for the same words.  Reads input.dat (16-bit two's-complement
 * words, four hexadecimal digits a line, CR LF or LF), transforms it with
 * FFTW (FFTW_ESTIMATE, complex to complex, in place), divides by N, rounds
 * to the nearest integer with halves away from zero, saturates to 16 bits
 * and writes ref_real.dat and ref_imag.dat as fftref writes them by
 * default (four upper-case hexadecimal digits and CR LF a line).
 *
 *     cc -O2 -o fftw_ref tools/fftw_ref.c -lfftw3 -lm && ./fftw_ref [DIR]
 *
 * Debian's libfftw3-dev; the benchmark alone needs it. */
#include <fftw3.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void fail(const char* what)
{
    perror(what);
    exit(1);
}

static char* slurp(const char* name, size_t* len)
{
    FILE* f = fopen(name, "rb");
    if (f == NULL)
        fail(name);
    if (fseek(f, 0, SEEK_END) != 0)
        fail(name);
    const long size = ftell(f);
    if (size < 0 || fseek(f, 0, SEEK_SET) != 0)
        fail(name);
    char* buf = malloc((size_t)size + 1);
    if (buf == NULL)
        fail("malloc");
    if (fread(buf, 1, (size_t)size, f) != (size_t)size || fclose(f) != 0)
        fail(name);
    buf[size] = '\n';
    *len = (size_t)size;
    return buf;
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* y rounded to nearest, halves away from zero, saturated to 16 bits. */
static int word_of(double y)
{
    const double a = fabs(y);
    const double fl = floor(a);
    double q = a - fl >= 0.5 ? fl + 1.0 : fl;
    if (y < 0)
        q = -q;
    return q > 32767.0 ? 32767 : q < -32768.0 ? -32768 : (int)q;
}

static void put(const char* name, const fftw_complex* x, size_t n, int part, double scale)
{
    static const char digits[] = "0123456789ABCDEF";
    char* text = malloc(6 * n);
    if (text == NULL)
        fail("malloc");
    char* p = text;
    for (size_t k = 0; k < n; ++k) {
        const unsigned w = (unsigned)word_of(x[k][part] * scale) & 0xFFFFu;
        p[0] = digits[w >> 12];
        p[1] = digits[(w >> 8) & 15];
        p[2] = digits[(w >> 4) & 15];
        p[3] = digits[w & 15];
        p[4] = '\r';
        p[5] = '\n';
        p += 6;
    }
    FILE* f = fopen(name, "wb");
    if (f == NULL)
        fail(name);
    if (fwrite(text, 1, 6 * n, f) != 6 * n || fclose(f) != 0)
        fail(name);
    free(text);
}

int main(int argc, char** argv)
{
    if (argc > 1 && chdir(argv[1]) != 0)
        fail(argv[1]);
    size_t len = 0;
    char* text = slurp("input.dat", &len);
    size_t lines = 0;
    for (size_t i = 0; i < len; ++i)
        lines += text[i] == '\n';
    fftw_complex* x = fftw_malloc(sizeof(fftw_complex) * (lines + 1));
    if (x == NULL)
        fail("fftw_malloc");
    size_t n = 0;
    const char* p = text;
    const char* end = text + len;
    while (p < end) {
        int v = 0;
        int count = 0;
        int d;
        while ((d = hex_digit(*p)) >= 0) {
            v = v * 16 + d;
            ++p;
            ++count;
        }
        if (*p == '\r')
            ++p;
        if (*p != '\n' || count != 4) {
            fprintf(stderr, "fftw_ref: input.dat:%zu: not a 16-bit hex word\n", n + 1);
            return 1;
        }
        ++p;
        x[n][0] = (double)(v >= 32768 ? v - 65536 : v);
        x[n][1] = 0.0;
        ++n;
    }
    free(text);
    if (n == 0) {
        fprintf(stderr, "fftw_ref: input.dat: no words\n");
        return 1;
    }
    fftw_plan plan = fftw_plan_dft_1d((int)n, x, x, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    const double scale = 1.0 / (double)n;
    put("ref_real.dat", x, n, 0, scale);
    put("ref_imag.dat", x, n, 1, scale);
    fftw_destroy_plan(plan);
    fftw_free(x);
    return 0;
}
