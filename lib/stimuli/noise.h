// Repeatable white Gaussian noise, keyed by (seed, sample number) alone so
// that any block of samples can be computed on its own, by any thread:
//
//   generator  SplitMix64 (Steele, Lea and Flood): output i of the sequence
//              of seed s is mix(s + (i + 1) x 0x9E3779B97F4A7C15), mix the
//              finaliser of SplitMix64; sample n takes outputs 2n and 2n + 1.
//   transform  Box-Muller: u1 = (1 + the top 53 bits of output 2n) / 2^53 in
//              (0, 1], u2 = (the top 53 bits of output 2n + 1) / 2^53 in
//              [0, 1);
//              the pair is sqrt(-2 ln u1) x (cos 2 pi u2, sin 2 pi u2), the
//              logarithm, root, cosine and sine in double-double (dd_log,
//              dd_sqrt, dd_turn), the same bits on every platform.
#ifndef SAMPGEN_NOISE_H
#define SAMPGEN_NOISE_H

#include <cstdint>

#include "arith/dd.h"

// Output i of SplitMix64 seeded with seed.
inline std::uint64_t splitmix64(std::uint64_t seed, std::uint64_t i)
{
    std::uint64_t z = seed + (i + 1) * 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// The two standard normal values of sample n: *g1 (cosine) and *g2
// (sine), each within 2^-96 of the value of the definition above.
void gauss_pair(std::uint64_t seed, std::uint64_t n, dd* g1, dd* g2);

// The same pair in double precision, for the stimuli's first pass, which
// decides a word only where its error bound allows: *g1 and, where g2 is
// not null, *g2, each within 2^-46 of the value of the definition.  The
// logarithm, cosine and sine are this program's own (noise_log,
// turn_cos), so the bound holds on every platform.
void gauss_pair_d(std::uint64_t seed, std::uint64_t n, double* g1, double* g2);

// ln x for x in (0, 1], within 2^-50 of it (relative).
double noise_log(double x);

#endif
