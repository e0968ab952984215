// The public API's values as the internal library holds them.
#ifndef FFTDATA_API_CONVERT_H
#define FFTDATA_API_CONVERT_H

#include <string>
#include <vector>

#include "fftdata/error.h"
#include "fftdata/words.h"
#include "words/format.h"

namespace fftdata::calls {

static_assert(static_cast<int>(format::hex) == fmt_hex &&
              static_cast<int>(format::bin) == fmt_bin &&
              static_cast<int>(format::dec) == fmt_dec &&
              static_cast<int>(format::coe) == fmt_coe &&
              static_cast<int>(format::mif) == fmt_mif && static_cast<int>(format::c) == fmt_c &&
              static_cast<int>(format::vhdl) == fmt_vhdl);

inline data_format internal(const word_format& f)
{
    if (static_cast<int>(f.kind) < 0 || static_cast<int>(f.kind) >= fmt_count)
        throw error("no such format");
    if (f.width < min_word_bits || f.width > max_word_bits)
        throw error("a word of " + std::to_string(f.width) + " bits: words have 2 to 32");
    return {static_cast<fmt_kind>(f.kind), f.width, f.crlf, f.packed};
}

// Error where x has imaginary parts of another count than its real ones.
inline void imag_fits(const frame& x)
{
    if (!x.im.empty() && x.im.size() != x.re.size())
        throw error("a frame of " + std::to_string(x.re.size()) + " real and " +
                    std::to_string(x.im.size()) + " imaginary parts");
}

// The imaginary parts of x, without a copy where it has them: its own, or
// the zeros of *zeros where it has none; error where it has another count.
inline const std::vector<std::int32_t>& imag_in(const frame& x, std::vector<std::int32_t>* zeros)
{
    if (x.im.empty()) {
        zeros->assign(x.re.size(), 0);
        return *zeros;
    }
    imag_fits(x);
    return x.im;
}

// The imaginary parts of x: its own, or zeros where it has none; error
// where it has another count.
inline std::vector<std::int32_t> imag_of(const frame& x)
{
    if (x.im.empty())
        return std::vector<std::int32_t>(x.re.size(), 0);
    imag_fits(x);
    return x.im;
}

}  // namespace fftdata::calls

#endif
