// Integers as bits: powers of two, bit-reversed order, and the 128-bit
// integers that exact sums of products need.
#ifndef FFTDATA_BITS_H
#define FFTDATA_BITS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// Whether n is a power of two (1 included), and log2 of the least power of
// two at least n.
constexpr bool is_pow2(std::int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

constexpr int log2_of(std::int64_t n)
{
    int l = 0;
    while ((std::int64_t{1} << l) < n)
        ++l;
    return l;
}

// k with its low bits reversed.
constexpr std::uint32_t bit_reverse(std::uint32_t k, int bits)
{
    std::uint32_t r = 0;
    for (int b = 0; b < bits; ++b) {
        r = (r << 1) | (k & 1u);
        k >>= 1;
    }
    return r;
}

// The next index in bit-reversed counting over n points (a power of two):
// bitrev(k + 1) from rev = bitrev(k), by a carry from the top bit down.
constexpr std::size_t bitrev_next(std::size_t rev, std::size_t n)
{
    std::size_t bit = n >> 1;
    while ((rev & bit) != 0) {
        rev ^= bit;
        bit >>= 1;
    }
    return rev | bit;
}

// Puts v[0..n) (n a power of two) in bit-reversed order, in place: entry k
// takes entry bitrev(k).  The order is its own inverse.  With k's m bits
// as (a, c, b), a and b of m / 2 bits and c the middle one where m is odd,
// bitrev(k) = (rev(b), c, rev(a)): each pair is exchanged once, from k
// with a < rev(b), so that no test of k against bitrev(k) is taken.
template <typename T> void bitrev_permute(T* v, std::size_t n)
{
    const int m = log2_of(static_cast<std::int64_t>(n));
    const int h = m / 2;
    const std::size_t side = std::size_t{1} << h;
    const std::size_t a_step = side << (m % 2);  // the place of a
    std::vector<std::size_t> rev(side);
    for (std::size_t k = 1; k < side; ++k)
        rev[k] = (rev[k >> 1] >> 1) | ((k & 1) << (h - 1));
    for (std::size_t c = 0; c < a_step; c += side)
        for (std::size_t b = 0; b < side; ++b) {
            const std::size_t rb = rev[b];
            for (std::size_t a = 0; a < rb; ++a)
                std::swap(v[a * a_step + c + b], v[rb * a_step + c + rev[a]]);
        }
}

#endif
