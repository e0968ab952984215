// The transform in double-double, for the bins that double precision
// cannot decide: bin by bin as direct sums, or whole in O(n log n).  Only
// +, -, x and splitting (common/dd.h), the twiddles from turn tables: the
// same bits on every platform.
#ifndef FFTREF_DD_DFT_H
#define FFTREF_DD_DFT_H

#include <cstdint>
#include <vector>

#include "dd.h"

// X[k] = sum over j of (re[j] + i im[j]) e^(-+2 pi i jk / n) (+ with
// inverse), as a direct sum; circle is turn_table_of(n).  Each part is
// within dd_bin_bound(re, im) of the exact sum.
cdd dd_bin(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
           const turn_table& circle, std::int64_t k, bool inverse);
double dd_bin_bound(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im);

// The whole transform: radix 2 for a power of two, otherwise Bluestein's
// algorithm on a power of two.  Each part of each bin is within
// dd_dft_bound(re, im) of the exact sum.
std::vector<cdd> dd_dft(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
                        bool inverse);
double dd_dft_bound(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im);

#endif
