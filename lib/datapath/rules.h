// The rules of a fixed-point datapath: the rounding of a right shift and
// the rule that brings a value into a register's width, their names as the
// command line takes them, and the rounding chosen at compile time.
#ifndef FFTDATA_DATAPATH_RULES_H
#define FFTDATA_DATAPATH_RULES_H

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
#define FFTDATA_INLINE [[gnu::always_inline]] inline
#define FFTDATA_LAMBDA_INLINE __attribute__((always_inline))
#else
#define FFTDATA_INLINE inline
#define FFTDATA_LAMBDA_INLINE
#endif

// R(v, k): v shifted right by k >= 0 bits with the rounding R, for any
// integer type (v itself for k = 0: half is then 0).  Right shifts of
// negative values are arithmetic (C++20).
template <rounding R, typename V> FFTDATA_INLINE V shifted(V v, int k)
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

#endif
