#include "fixed.h"

#include <utility>

namespace {

__extension__ typedef __int128 wide_int;

// R(v, k) for any integer type; k >= 1.  Right shifts of negative values
// are arithmetic (C++20).
template <typename V> V rounded(V v, int k, ref_round r)
{
    const V half = V{1} << (k - 1);
    switch (r) {
    case round_floor:
        return v >> k;
    case round_half_up:
        return (v + half) >> k;
    case round_even:
        break;
    }
    const V q = v >> k;
    const V rest = v - (q << k);  // 0 <= rest < 2^k
    return rest > half || (rest == half && (q & 1) != 0) ? q + 1 : q;
}

template <typename V> V shifted(V v, int k, ref_round r) { return k == 0 ? v : rounded(v, k, r); }

// The registers' range and the overflow rule.
struct regs {
    std::int64_t lo, hi;
    std::uint64_t mask;  // 2^W - 1
    ref_overflow rule;

    // O(v), counting into *n when v is out of range.
    std::int32_t bring(std::int64_t v, std::int64_t* n) const
    {
        if (v >= lo && v <= hi)
            return static_cast<std::int32_t>(v);
        ++*n;
        if (rule == overflow_wrap) {
            const std::uint64_t bits =
                (static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(lo)) & mask;
            return static_cast<std::int32_t>(static_cast<std::int64_t>(bits) + lo);
        }
        return static_cast<std::int32_t>(v < lo ? lo : hi);  // saturate; and for error, any
    }
};

// One stage: groups of m = 2 h points, the twiddles at a stride of n / m.
// P holds the products' sums: with |b| <= 2^(W-1) and |c|, |d| <= 2^(T-1)
// (-d of the inverse included) a sum is at most 2^(W+T-1), plus the half
// its rounding adds: int64_t where W + T <= 62, 128 bits otherwise.
template <typename P>
std::int64_t stage(const fixed_setup& su, const regs& g, std::size_t n, std::size_t h,
                   const std::int32_t* c, const std::int32_t* d, int sh, std::int32_t* re,
                   std::int32_t* im)
{
    const std::size_t m = 2 * h;
    const std::size_t stride = n / m;
    const int pk = su.twiddle_width - 1;
    const ref_round rp = su.round_products;
    const ref_round rs = su.round;
    std::int64_t over = 0;
    for (std::size_t j = 0; j < h; ++j) {
        const P wc = c[j * stride];
        const P wd = su.inverse ? -P{d[j * stride]} : P{d[j * stride]};
        for (std::size_t k = j; k < n; k += m) {
            const std::size_t l = k + h;
            const P br = re[l];
            const P bi = im[l];
            const auto tr = static_cast<std::int64_t>(shifted<P>(br * wc - bi * wd, pk, rp));
            const auto ti = static_cast<std::int64_t>(shifted<P>(br * wd + bi * wc, pk, rp));
            const std::int64_t ar = re[k];
            const std::int64_t ai = im[k];
            re[k] = g.bring(shifted<std::int64_t>(ar + tr, sh, rs), &over);
            im[k] = g.bring(shifted<std::int64_t>(ai + ti, sh, rs), &over);
            re[l] = g.bring(shifted<std::int64_t>(ar - tr, sh, rs), &over);
            im[l] = g.bring(shifted<std::int64_t>(ai - ti, sh, rs), &over);
        }
    }
    return over;
}

}  // namespace

std::int64_t shift_round(std::int64_t v, int k, ref_round r) { return shifted(v, k, r); }

bool fixed_fft(const fixed_setup& setup, const std::int32_t* c, const std::int32_t* d,
               std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
               std::vector<std::int64_t>* overflows)
{
    const std::size_t n = re->size();
    const int w = setup.width;
    const regs g = {-(std::int64_t{1} << (w - 1)),
                    (std::int64_t{1} << (w - 1)) - 1,
                    (std::uint64_t{1} << w) - 1,
                    setup.overflow};

    // Bit-reversed order.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap((*re)[i], (*re)[j]);
            std::swap((*im)[i], (*im)[j]);
        }
    }

    const bool wide = w + setup.twiddle_width > 62;
    overflows->assign(setup.stages.size(), 0);
    std::size_t h = 1;
    for (std::size_t s = 0; s < setup.stages.size(); ++s, h *= 2) {
        const int sh = setup.stages[s];
        (*overflows)[s] =
            wide ? stage<wide_int>(setup, g, n, h, c, d, sh, re->data(), im->data())
                 : stage<std::int64_t>(setup, g, n, h, c, d, sh, re->data(), im->data());
        if (setup.overflow == overflow_error && (*overflows)[s] > 0)
            return false;
    }
    return true;
}
