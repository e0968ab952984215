/*
 * peer_words.h: the files of words of the benchmarks' C peers (fixed_peer.c,
 * stream_peer.c), read whole and parsed by hand, the lines written from a
 * table of digits, as fftref's files hold them: hex, CR LF.
 */
#ifndef PEER_WORDS_H
#define PEER_WORDS_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* The words of a file of hexadecimal lines, each sign-extended from bits
 * bits; their count, or -1. */
static long read_words(const char* name, int bits, int32_t** words)
{
    FILE* f = fopen(name, "rb");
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
        if (digits > 0) {
            v &= (UINT32_C(1) << bits) - 1;
            (*words)[n++] = (v >> (bits - 1)) ? (int32_t)v - (INT32_C(1) << bits) : (int32_t)v;
        }
    }
    free(text);
    return n;
}

static int write_words(const char* name, const int32_t* w, long n)
{
    static const char hex[] = "0123456789ABCDEF";
    FILE* f = fopen(name, "wb");
    char *text = malloc((size_t)n * 6 + 1), *p = text;
    long i;
    if (f == NULL || text == NULL) {
        perror(name);
        return -1;
    }
    for (i = 0; i < n; ++i) {
        const unsigned u = (unsigned)w[i] & 0xFFFFu;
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

#endif
