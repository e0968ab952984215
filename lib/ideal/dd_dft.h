// The transform in double-double, for the bins that double precision
// cannot decide: bin by bin as direct sums, or whole in O(n log n).  Only
// +, -, x and splitting (arith/dd.h), the twiddles from turn tables: the
// same bits on every platform.
#ifndef FFTREF_DD_DFT_H
#define FFTREF_DD_DFT_H

#include <cstdint>
#include <vector>

#include "arith/dd.h"

// Each takes the input's words as vectors of W, std::int32_t or
// std::int64_t (of magnitude at most 2^31).
//
// X[k] = sum over j of (re[j] + i im[j]) e^(-+2 pi i jk / n) (+ with
// inverse), as a direct sum; circle is turn_table_of(n).  Each part is
// within dd_bin_bound(re, im) of the exact sum.
template <typename W>
cdd dd_bin(const std::vector<W>& re, const std::vector<W>& im, const turn_table& circle,
           std::int64_t k, bool inverse);
template <typename W> double dd_bin_bound(const std::vector<W>& re, const std::vector<W>& im);

// The whole transform, held for reading bin by bin: radix 2 for a power of
// two (the bins themselves), otherwise Bluestein's algorithm on m = 2^a
// 3^b >= 2n - 1 points (the convolution, in m points of double-double and
// half as many of the chirp's transform while it is made: 48 bytes a point
// of m at most).  Each part of each bin is within dd_dft_bound(re, im) of
// the exact sum.
struct dd_whole {
    std::size_t n = 0;
    bool inverse = false;
    bool chirp = false;
    std::size_t part = 0;  // P: for a power of two, Q = n / P transforms of P points
    std::vector<cdd> buf;  // the bins, the convolution, or the Q transforms
    turn_table half;       // of 2n, for the chirp
    turn_table circle;     // of n, for the sums of the Q transforms' bins
};
template <typename W>
void dd_dft(const std::vector<W>& re, const std::vector<W>& im, bool inverse, dd_whole* w);
cdd dd_whole_bin(const dd_whole& w, std::size_t k);
template <typename W> double dd_dft_bound(const std::vector<W>& re, const std::vector<W>& im);

// For a power of two n and a few bins: the Q = n / P transforms of P points
// of x[r + Qj] (r < Q), and bin k the sum over r of e^(-+2 pi i rk / n)
// Y_r[k mod P], each part within dd_part_bound(re, im, P) of the exact
// sum.  P = n is the whole transform, P = 1 the direct sums.
template <typename W>
void dd_dft_part(const std::vector<W>& re, const std::vector<W>& im, bool inverse, std::size_t part,
                 dd_whole* w);
template <typename W>
double dd_part_bound(const std::vector<W>& re, const std::vector<W>& im, std::size_t part);
// The P of least cost for that many bins of n points (a power of two), and
// its cost.
std::size_t dd_best_part(std::size_t n, std::size_t bins, double* cost);

// What bins direct sums of n terms cost, and what the whole transform of n
// points costs, in seconds of the machine they were measured on (see
// dd_dft.cpp): the one to choose is the cheaper.
double dd_bins_cost(std::size_t n, std::size_t bins);
double dd_whole_cost(std::size_t n);

// Bluestein's size for n points: the least 2^a 3^b >= 2n - 1.
std::size_t bluestein_size(std::size_t n);

// The stages of the transforms that dd_dft (part 0) or dd_dft_part (part
// P) runs for n points: each counts one unit of their progress
// (progress.h), which the caller begins.
std::uint64_t dd_stages(std::size_t n, std::size_t part);

#endif
