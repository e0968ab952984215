/*
 * Holds the rounding and overflow rules as tables and applies them to shifts and divisions.
 * rounding_of reads a rule from text and rounding_text writes it back; shift_terms_of turns a
 * table row into the constants of a floor shift, which round_shift_right uses, while round_divide
 * applies the same row to a quotient. The tables are indexed by the rule's kind, so the order of
 * the rows must follow the enumeration, with add:C after the named rules.
 */
#include "datapath/rules.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

// A row a rule: the constant before the floor shift is f 2^k + h 2^(k-1)
// + one, for values from zero up and for those below.
const rounding_rule rounding_rules[rounding_kinds] = {
    {"floor", "toward minus infinity (an arithmetic shift)", 0, 0, 0, 0, 0, 0, false},
    {"ceiling", "toward plus infinity", 1, 0, -1, 1, 0, -1, false},
    {"zero", "toward zero (C's / by 2^k)", 0, 0, 0, 1, 0, -1, false},
    {"away", "away from zero", 1, 0, -1, 0, 0, 0, false},
    {"half-up", "to nearest, halves up", 0, 1, 0, 0, 1, 0, false},
    {"half-down", "to nearest, halves down", 0, 1, -1, 0, 1, -1, false},
    {"even", "to nearest, halves to even", 0, 1, -1, 0, 1, -1, true},
    {"half-away", "to nearest, halves away from zero", 0, 1, 0, 0, 1, -1, false},
    {"half-zero", "to nearest, halves toward zero", 0, 1, -1, 0, 1, 0, false},
    {"add:C",
     "C added, then the floor shift (ties go down for C = 2^(k-1) - 1)",
     0,
     0,
     0,
     0,
     0,
     0,
     false},
};

const overflow_row overflow_rules[3] = {
    {"saturate", "to the nearest end of the range", false, false},
    {"wrap", "modulo 2^w, as two's complement registers do", true, false},
    {"error", "a value out of range refuses the run", false, true},
};

namespace {

std::string joined(const char* sep, bool with_add, bool quoted)
{
    // The separator depends on s being empty rather than on k, so a skipped row leaves no stray
    // one.
    std::string s;
    for (int k = 0; k < rounding_kinds; ++k) {
        if (k == round_add && !with_add)
            continue;
        if (!s.empty())
            s += sep;
        if (quoted)
            s += '\'';
        s += rounding_rules[k].name;
        if (quoted)
            s += '\'';
    }
    return s;
}

}  // namespace

// Leaves out add:C, which is a pattern and no fixed word. The string is static so that the pointer
// stays valid after the return.
const char* rounding_names()
{
    static const std::string names = joined("|", false, false);
    return names.c_str();
}

const char* rounding_valid()
{
    static const std::string valid = joined(", ", true, true);
    return valid.c_str();
}

const char* overflow_names()
{
    static const std::string names = [] {
        std::string s;
        for (const overflow_row& r : overflow_rules)
            s += (s.empty() ? "" : "|") + std::string(r.name);
        return s;
    }();
    return names.c_str();
}

// Reads exactly n characters, so text needs no terminator; *r is written only on success.
bool rounding_of(const char* text, std::size_t n, rounding* r)
{
    const std::string_view s(text, n);
    for (int k = 0; k < round_add; ++k)
        if (s == rounding_rules[k].name) {
            *r = round_with(static_cast<rounding_kind>(k));
            return true;
        }
    if (s.substr(0, 4) != "add:")
        return false;
    std::string_view c = s.substr(4);
    int base = 10;
    // A bare "0x" is not taken as a prefix: it is read as decimal, stops at the x and is refused.
    if (c.size() > 2 && c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
        base = 16;
        c.remove_prefix(2);
    }
    // from_chars would accept a minus sign, also after "0x", so signs are refused first.
    if (c.empty() || c[0] == '+' || c[0] == '-')
        return false;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), v, base);
    // Refuses overflow, trailing characters and values above 2^62; 2^62 itself passes.
    if (ec != std::errc() || end != c.data() + c.size() || v > (std::int64_t{1} << 62))
        return false;
    *r = {round_add, v};
    return true;
}

// The constant is written in decimal: "add:0x10" comes back as "add:16".
std::string rounding_text(const rounding& r)
{
    if (r.kind == round_add)
        return "add:" + std::to_string(r.add);
    return rounding_rules[r.kind].name;
}

// A negative k is a left shift by -k and, like k = 0, needs no rounding terms.
shift_terms shift_terms_of(int k, const rounding& r)
{
    shift_terms s;
    if (k < 0) {
        s.left = -k;
        return s;
    }
    s.right = k;
    if (k == 0)
        return s;
    if (r.kind == round_add) {
        s.add = r.add;
        return s;
    }
    const rounding_rule& q = rounding_rules[r.kind];
    const i128 f = static_cast<i128>(1) << k;
    const i128 h = f >> 1;
    s.add = q.pos_f * f + q.pos_h * h + q.pos_one;
    // neg is the difference to add for values below zero. half-away at k = 4 has add = 8 and neg =
    // -1: 24 gives 32 >> 4 = 2, and -24 gives -17 >> 4 = -2.
    s.neg = q.neg_f * f + q.neg_h * h + q.neg_one - s.add;
    s.odd = q.odd ? 1 : 0;
    return s;
}

i128 round_shift_right(i128 v, int k, const rounding& r)
{
    const shift_terms t = shift_terms_of(k, r);
    // The left shift is passed as 0, so k must be zero or more.
    return shift_by<i128>(v, 0, t.right, t.add, t.neg, t.odd, false, true, true);
}

std::int64_t round_divide(std::int64_t a, std::int64_t d, const rounding& r)
{
    // floor((2a + 2 f d + h d + one) / 2d), the doubled terms of the row;
    // even: a tie (2 rem = d) with an odd quotient goes up.  In 64 bits
    // where the terms fit (|a| and d below 2^59), else in 128.
    const std::int64_t q0 = a >= 0 ? a / d : -((-a + d - 1) / d);
    if (r.kind == round_add)
        return q0;  // the twiddles refuse add:C
    const rounding_rule& row = rounding_rules[r.kind];
    const bool neg = a < 0;
    const std::int64_t f = neg ? row.neg_f : row.pos_f;
    const std::int64_t h = neg ? row.neg_h : row.pos_h;
    const std::int64_t one = neg ? row.neg_one : row.pos_one;
    std::int64_t q = 0;
    constexpr std::int64_t small = std::int64_t{1} << 59;
    if (a > -small && a < small && d < small) {
        // Everything is doubled because h d / 2 is no integer for an odd d. half-up of 7 / 2: (14
        // + 2) / 4 = 4.
        const std::int64_t num = 2 * a + 2 * f * d + h * d + one;
        const std::int64_t den = 2 * d;
        q = num >= 0 ? num / den : -((-num + den - 1) / den);
    } else {
        const i128 num = 2 * i128{a} + 2 * i128{f} * i128{d} + i128{h} * i128{d} + i128{one};
        const i128 den = 2 * static_cast<i128>(d);
        q = static_cast<std::int64_t>(num >= 0 ? num / den : -((-num + den - 1) / den));
    }
    // For "even" the row alone sends ties down: 7 / 2 gives 15 / 4 = 3, which is odd and becomes
    // 4, while 5 / 2 stays at 2.
    if (row.odd && 2 * (a - q0 * d) == d && (q0 & 1) != 0)
        q = q0 + 1;
    return q;
}

bool rounding_of_halves(const rounding& r)
{
    return r.kind != round_add && rounding_rules[r.kind].pos_h != 0;
}

// Corrects a floor quotient for the directed rules, and holds only where the division left a
// remainder: an exact 2 under "ceiling" would become 3. For -2.5 the floor is -3, and "zero" makes
// it -2. Rules to nearest and add:C return q unchanged.
std::int64_t round_from_floor(std::int64_t q, const rounding& r)
{
    if (rounding_of_halves(r) || r.kind == round_add)
        return q;
    const rounding_rule& row = rounding_rules[r.kind];
    return q + (q >= 0 ? row.pos_f : row.neg_f);
}
