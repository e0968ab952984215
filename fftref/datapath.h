// The parts of a fixed-point datapath, for the models built of them: the
// rounding of a right shift, the rule that brings a value into the
// registers' width, and the choice of a rounding at compile time.
#ifndef FFTREF_DATAPATH_H
#define FFTREF_DATAPATH_H

#include <cstdint>
#include <type_traits>

enum rounding { round_floor, round_half_up, round_even };
enum overflow_rule { overflow_saturate, overflow_wrap, overflow_error };

// The names of the roundings and rules, as --round and --overflow take them.
constexpr const char rounding_names[] = "floor|half-up|even";
constexpr const char overflow_names[] = "saturate|wrap|error";

// The steps of a butterfly, inlined into its loop whatever the count of
// the loop's instantiations.
#if defined(__GNUC__)
#define FFTREF_INLINE [[gnu::always_inline]] inline
#define FFTREF_LAMBDA_INLINE __attribute__((always_inline))
#else
#define FFTREF_INLINE inline
#define FFTREF_LAMBDA_INLINE
#endif

// R(v, k): v shifted right by k >= 0 bits with the rounding R, for any
// integer type (v itself for k = 0: half is then 0).  Right shifts of
// negative values are arithmetic (C++20).
template <rounding R, typename V> FFTREF_INLINE V shifted(V v, int k)
{
    const V half = (V{1} << k) >> 1;
    if constexpr (R == round_floor) {
        return v >> k;
    } else if constexpr (R == round_half_up) {
        return (v + half) >> k;
    } else {
        if (k == 0)
            return v;
        const V q = v >> k;
        const V rest = v - (q << k);  // 0 <= rest < 2^k
        return rest > half || (rest == half && (q & 1) != 0) ? q + 1 : q;
    }
}

// f called with the rounding r as a compile-time constant, R::value.
template <typename F> auto with_round(rounding r, F f)
{
    switch (r) {
    case round_floor:
        return f(std::integral_constant<rounding, round_floor>{});
    case round_half_up:
        return f(std::integral_constant<rounding, round_half_up>{});
    case round_even:
        break;
    }
    return f(std::integral_constant<rounding, round_even>{});
}

// v shifted right by k bits, rounded as r.
inline std::int64_t shift_round(std::int64_t v, int k, rounding r)
{
    return with_round(r, [&](auto rr) { return shifted<decltype(rr)::value>(v, k); });
}

// The registers' range, -2^(W-1) to 2^(W-1) - 1, and the overflow rule.
struct regs {
    std::int64_t lo, hi;
    std::uint64_t mask;  // 2^W - 1
    overflow_rule rule;

    // O(v): v brought into the range, counting into *n when it is out of it.
    FFTREF_INLINE std::int32_t bring(std::int64_t v, std::int64_t* n) const
    {
        // lo <= v <= hi in one comparison.
        if (static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(lo) <= mask) [[likely]]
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

// The registers of W bits under the rule.
inline regs regs_of(int width, overflow_rule rule)
{
    return {-(std::int64_t{1} << (width - 1)),
            (std::int64_t{1} << (width - 1)) - 1,
            (std::uint64_t{1} << width) - 1,
            rule};
}

#endif
