// The rules of a fixed-point datapath, one object each: the roundings of
// a right shift (rounding_rules, a row a rule) and the rules that bring a
// value into a register's width (overflow_rules).  The kernels, the
// bounds, the final shift, the input scaling and the twiddles all take
// their arithmetic from here; the option texts, the help's valid values
// and --fit's grid take their names from the same rows.
#ifndef FFTDATA_DATAPATH_RULES_H
#define FFTDATA_DATAPATH_RULES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "arith/bits.h"

// The steps of a butterfly, inlined into its loop whatever the count of
// the loop's instantiations.
#if defined(__GNUC__)
#define FFTDATA_INLINE [[gnu::always_inline]] inline
#define FFTDATA_LAMBDA_INLINE __attribute__((always_inline))
#else
#define FFTDATA_INLINE inline
#define FFTDATA_LAMBDA_INLINE
#endif

// --- Roundings -------------------------------------------------------------

// The rules, in the order of rounding_rules.
enum rounding_kind : std::uint8_t {
    round_floor,
    round_ceiling,
    round_zero,
    round_away,
    round_half_up,
    round_half_down,
    round_even,
    round_half_away,
    round_half_zero,
    round_add,  // add:C, C held by the rounding
    rounding_kinds
};

// A rounding: its rule and, for add:C, the constant.
struct rounding {
    rounding_kind kind = round_half_up;
    std::int64_t add = 0;
    friend bool operator==(const rounding&, const rounding&) = default;
};

constexpr rounding round_with(rounding_kind k) { return {k, 0}; }

// A rule of rounding for a right shift by k >= 1 bits, as the constant
// added before the floor shift: f 2^k + h 2^(k-1) + one, for a value at
// or above zero and for one below (one is 0 or -1: just below the half
// or the whole, so that a tie goes down), plus, where odd, the bit above
// the cut (halves to even).  A shift by 0 cuts no bits and is the value
// itself under every rule.
struct rounding_rule {
    const char* name;   // as the options take it
    const char* about;  // what it does, for the help and the manual
    int pos_f, pos_h, pos_one;
    int neg_f, neg_h, neg_one;
    bool odd;
};

extern const rounding_rule rounding_rules[rounding_kinds];

// The names of the rules, "floor|ceiling|...|half-zero" (add:C not among
// them), as --twiddle-round takes them; rounding_valid the help's and the
// refusal's text of every rule, add:C with them.
const char* rounding_names();
const char* rounding_valid();

// A rounding from its text: a rule's name, or add:C (C decimal or 0x-hex,
// 0 to 2^62); false where it is none.
bool rounding_of(const char* text, std::size_t n, rounding* r);
std::string rounding_text(const rounding& r);

// A shift resolved for the lanes: v shifted left by left bits (k < 0), or
// add (and, where v < 0, neg more; and, where odd is 1, the bit above the
// cut) added and v shifted right by right bits.
struct shift_terms {
    int left = 0;
    int right = 0;
    i128 add = 0;
    i128 neg = 0;
    i128 odd = 0;
};

shift_terms shift_terms_of(int k, const rounding& r);

// R(v, k) of resolved terms, in any signed integer type; the flags say
// which terms may be other than zero (constants in a known kernel).
// The terms added to v (shifted left already) before its right shift.
template <typename L>
FFTDATA_INLINE L shift_terms_at(L v, int right, L add, L neg, L odd, bool has_sign, bool has_odd)
{
    L a = add;
    if (has_sign)
        a = static_cast<L>(a + (static_cast<L>(v >> (8 * sizeof(L) - 1)) & neg));
    if (has_odd)
        a = static_cast<L>(a + ((v >> right) & odd));
    return a;
}

template <typename L>
FFTDATA_INLINE L shift_by(L v, int left, int right, L add, L neg, L odd, bool has_left,
                          bool has_sign, bool has_odd)
{
    if (has_left)
        v = static_cast<L>(v << left);
    return static_cast<L>((v + shift_terms_at(v, right, add, neg, odd, has_sign, has_odd)) >>
                          right);
}

// R(v, k): v shifted by k bits (right for k > 0, left for k < 0) under r;
// a left shift, which no rounding touches, inline.
i128 round_shift_right(i128 v, int k, const rounding& r);
inline i128 round_shift(i128 v, int k, const rounding& r)
{
    return k <= 0 ? v * (static_cast<i128>(1) << -k) : round_shift_right(v, k, r);
}

// a / d (d > 0) rounded by r, exactly (|a|, d below 2^61).
std::int64_t round_divide(std::int64_t a, std::int64_t d, const rounding& r);

// floor(v) + what r adds to it for a value v that is no integer (nor,
// under a rule of halves, a half): q is floor(v), or for the rules of
// halves floor(v + 1/2).
bool rounding_of_halves(const rounding& r);
std::int64_t round_from_floor(std::int64_t q, const rounding& r);

// --- Overflow ----------------------------------------------------------------

// The rules of the registers, in the order of overflow_rules.
enum overflow_rule : std::uint8_t { overflow_saturate, overflow_wrap, overflow_error };

struct overflow_row {
    const char* name;
    const char* about;
    bool wraps;    // modulo 2^w, else to the nearest end
    bool refuses;  // a value brought into range refuses the run
};

extern const overflow_row overflow_rules[3];

// "saturate|wrap|error".
const char* overflow_names();

// v brought into the w-bit range lo ... hi (mask 2^w - 1), saturated or
// wrapped, in any signed type L with its unsigned U.
template <typename L, typename U> FFTDATA_INLINE L saturated_to(L v, L lo, L hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

template <typename L, typename U> FFTDATA_INLINE L wrapped_to(L v, L lo, U mask)
{
    return static_cast<L>(((static_cast<U>(v) - static_cast<U>(lo)) & mask) + static_cast<U>(lo));
}

// v into w bits under the rule (error: saturated, the caller refusing).
inline i128 into_width(i128 v, int w, bool wrap)
{
    const i128 lo = -(static_cast<i128>(1) << (w - 1));
    const i128 hi = (static_cast<i128>(1) << (w - 1)) - 1;
    if (wrap)
        return wrapped_to<i128, u128>(v, lo, (static_cast<u128>(1) << w) - 1);
    return saturated_to<i128, u128>(v, lo, hi);
}

#endif
