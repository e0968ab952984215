// Integers as bits: powers of two, bit-reversed order, and the 128-bit
// integers that exact sums of products need.
#ifndef FFTDATA_BITS_H
#define FFTDATA_BITS_H

#include <cstddef>
#include <cstdint>
#include <utility>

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
// takes entry bitrev(k).  The order is its own inverse.
template <typename T> void bitrev_permute(T* v, std::size_t n)
{
    for (std::size_t i = 0, j = 0; i < n; ++i, j = bitrev_next(j, n))
        if (i < j)
            std::swap(v[i], v[j]);
}

#endif
