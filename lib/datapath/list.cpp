/*
 * Turns the text of a per-stage option into terms, and the terms into one value for each stage.
 * dp_elem_of says what a term may be, dp_parse_list cuts the text at its commas and hands the
 * pieces to value_of, and dp_resolve spreads the terms over the stages. dp_list_ok and
 * dp_list_check run the same parser, one with loose number limits and the other with the real
 * ranges, so that bad grammar and a bad range can be told apart. The fraction and prescale parsers
 * share number_of with it.
 */
#include "datapath/list.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "datapath/datapath.h"

namespace {

constexpr const char trivial_names[] = "multiply|exact";
constexpr const char scale_names[] = "shift|multiply|radix";

// The whole of s has to be a decimal whole number from lo to hi, both included. std::from_chars
// takes no leading plus, so one is dropped first. *v may be overwritten even where the answer is
// false, as the range is tested after the parse.
bool number_of(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t* v)
{
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+')
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
    return ec == std::errc() && end == s.data() + s.size() && *v >= lo && *v <= hi;
}

// The place of s, from 0, among names parted by '|', or -1: in "multiply|exact", "exact" gives 1.
// Whole names are compared, so a prefix does not match.
int index_of(const char* names, std::string_view s)
{
    int i = 0;
    for (const char* n = names;; ++i) {
        const char* end = std::strchr(n, '|');
        const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n);
        if (s == std::string_view(n, len))
            return i;
        if (end == nullptr)
            return -1;
        n = end + 1;
    }
}

bool value_of(std::string_view s, const dp_elem& e, dp_term* t)
{
    if (e.kind == dp_elem::name) {
        const int i = index_of(e.names, s);
        t->a = t->b = i;
        return i >= 0;
    }
    if (e.kind == dp_elem::scaling) {
        // fixed, block, input:T, output:T (T from 0 to 2^62)
        t->b = 0;
        if (s == "fixed" || s == "block") {
            t->a = s == "fixed" ? dp_scaling_fixed : dp_scaling_block;
            return true;
        }
        // A missing colon has to be refused before colon + 1 is used: npos + 1 wraps to 0, and the
        // whole text would be read as the threshold.
        const std::size_t colon = s.find(':');
        const std::string_view what = s.substr(0, colon);
        if (colon == std::string_view::npos || (what != "input" && what != "output"))
            return false;
        t->a = what == "input" ? dp_scaling_input : dp_scaling_output;
        return number_of(s.substr(colon + 1), 0, std::int64_t{1} << 62, &t->b);
    }
    if (e.kind == dp_elem::rule) {
        t->a = t->b = 0;
        return rounding_of(s.data(), s.size(), &t->round);
    }
    if (e.shift) {
        // The rounding is cut off at the first colon, before the number or pair is read, so a rule
        // with a colon of its own stays whole: "3:add:5" gives the number 3 and the rule "add:5".
        const std::size_t colon = s.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view rule = s.substr(colon + 1);
            if (!rounding_of(rule.data(), rule.size(), &t->round))
                return false;
            t->rounded = true;
            s = s.substr(0, colon);
        }
    }
    // A single number stands for both halves of a pair. Outside pairs a slash stays in the text,
    // and number_of refuses it.
    const std::size_t slash = e.kind == dp_elem::pair ? s.find('/') : std::string_view::npos;
    if (slash == std::string_view::npos) {
        if (!number_of(s, e.lo, e.hi, &t->a))
            return false;
        t->b = t->a;
        return true;
    }
    return number_of(s.substr(0, slash), e.lo, e.hi, &t->a) &&
           number_of(s.substr(slash + 1), e.lo, e.hi, &t->b);
}

}  // namespace

dp_elem dp_elem_of(int kind, bool ranged)
{
    // The loose limit lets a mere range error pass the grammar, to be reported later with the true
    // limits. Names, roundings and scalings are the same with and without ranged.
    const std::int64_t any = std::int64_t{1} << 40;
    const auto range = [&](std::int64_t lo, std::int64_t hi, bool pair, bool shift) {
        return dp_elem{pair ? dp_elem::pair : dp_elem::number,
                       ranged ? lo : -any,
                       ranged ? hi : any,
                       nullptr,
                       shift};
    };
    switch (kind) {
    case dp_list_widths:
        return range(2, 32, false, false);
    case dp_list_shifts:
    case dp_list_final:
        return range(-31, 31, false, true);
    case dp_list_pairs:
        return range(-31, 31, true, true);
    case dp_list_product_shifts:
        return range(0, 64, false, true);
    case dp_list_trivial:
        return {dp_elem::name, 0, 0, trivial_names, false};
    case dp_list_scales:
        return {dp_elem::name, 0, 0, scale_names, false};
    case dp_list_roundings:
        return {dp_elem::rule, 0, 0, nullptr, false};
    case dp_list_radices:
        return range(2, dp_most_points, false, false);
    case dp_list_scalings:
        return {dp_elem::scaling, 0, 0, nullptr, false};
    case dp_list_constants:
        return range(-(std::int64_t{1} << 31), std::int64_t{1} << 31, false, false);
    default:
        return {dp_elem::name, 0, 0, dp_products_names, false};
    }
}

// Pieces lie between commas; at most one may stand in brackets and at most one may end in a star.
// The star's index counts only the unbracketed terms: "[1],2*,3" gives bracket 1, terms 2 and 3,
// and star 0. On false, p holds what was read so far.
bool dp_parse_list(std::string_view text, const dp_elem& e, dp_parsed* p)
{
    *p = {};
    if (text.empty())
        return false;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view raw = text.substr(0, comma);
        if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
            if (p->bracketed || !value_of(raw.substr(1, raw.size() - 2), e, &p->bracket))
                return false;
            p->bracketed = true;
        } else {
            const bool starred = !raw.empty() && raw.back() == '*';
            if (starred) {
                if (p->star >= 0)
                    return false;
                p->star = static_cast<int>(p->terms.size());
                raw.remove_suffix(1);
            }
            dp_term t;
            if (!value_of(raw, e, &t))
                return false;
            p->terms.push_back(t);
        }
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

// Tests the grammar with the loose limits. A final shift is a single value and not one for each
// stage, so beside a bracketed one it takes at most one plain term, unstarred.
bool dp_list_ok(const char* text, dp_list_kind kind)
{
    dp_parsed p;
    return dp_parse_list(text, dp_elem_of(kind, false), &p) &&
           (kind != dp_list_final || (p.star < 0 && p.terms.size() <= 1));
}

// Expects text that dp_list_ok has passed: a failure over numbers is then put down to their range,
// and the message gives the limits.
bool dp_list_check(const char* text, dp_list_kind kind, std::string* why)
{
    dp_parsed p;
    const dp_elem e = dp_elem_of(kind, true);
    if (dp_parse_list(text, e, &p))
        return true;
    *why =
        e.kind == dp_elem::name || e.kind == dp_elem::rule
            ? "is not a LIST of its values"
            : "holds a value out of range: " + std::to_string(e.lo) + " to " + std::to_string(e.hi);
    return false;
}

// The bracketed term goes to the stages flagged in r2, the plain terms in order to the rest;
// without a bracketed term the flagged stages count among the rest. On false, out may be resized
// and partly filled, so its content must not be used.
bool dp_resolve(const std::string& text, int kind, const std::vector<bool>& r2, const char* option,
                std::vector<dp_term>* out, std::string* why)
{
    dp_parsed p;
    if (!dp_parse_list(text, dp_elem_of(kind, true), &p)) {
        *why = std::string("--") + option + "=" + text + ": not a list of its values";
        return false;
    }
    out->assign(r2.size(), dp_term{});
    std::vector<std::size_t> rest;
    for (std::size_t s = 0; s < r2.size(); ++s) {
        if (r2[s] && p.bracketed)
            (*out)[s] = p.bracket;
        else
            rest.push_back(s);
    }
    const std::size_t n = rest.size();
    const std::size_t fixed = p.terms.size() - (p.star >= 0 ? 1 : 0);
    const auto refuse = [&](const char* what) {
        *why = std::string("--") + option + "=" + text + ": " + what + " for " + std::to_string(n) +
               (n == 1 ? " stage" : " stages");
        return false;
    };
    // No stage is left for the plain terms, so their number is not checked.
    if (n == 0)
        return true;
    if (p.terms.empty())
        return refuse("no value");
    if (p.terms.size() == 1 && p.star < 0) {
        for (const std::size_t s : rest)
            (*out)[s] = p.terms[0];
        return true;
    }
    // Without a star the counts have to match. With one, n need only reach the number of unstarred
    // terms, since the star may fill no stage at all.
    if (p.star < 0 ? n != fixed : n < fixed)
        return refuse((std::to_string(fixed) + (fixed == 1 ? " value" : " values")).c_str());
    const std::size_t star = p.star >= 0 ? static_cast<std::size_t>(p.star) : fixed;
    // Terms before the star go to the first stages, those after it to the last, and the starred
    // one fills the n - fixed between. "8,4*,2" over 5 stages has star = 1 and fixed = 2: i = 0
    // takes 8, i = 1 to 3 take 4, and i = 4 takes term 4 + 2 + 1 - 5 = 2, the value 2.
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t t = i;
        if (i >= star)
            t = i + fixed < n + star ? star : i + fixed + 1 - n;
        (*out)[rest[i]] = p.terms[std::min(t, p.terms.size() - 1)];
    }
    return true;
}

// "0.25" becomes the digits 025 over 100, reduced to 1/4; P/Q is read as two whole numbers. f is
// written only on success.
bool dp_parse_fraction(const char* text, dp_fraction* f)
{
    const std::string_view s = text;
    const std::size_t slash = s.find('/');
    std::int64_t p = 0;
    std::int64_t q = 1;
    if (slash == std::string_view::npos) {
        // A decimal: digits, an optional point and at most six more.
        const std::size_t point = s.find('.');
        std::string digits(s.substr(0, point));
        if (point != std::string_view::npos) {
            // A sign after the point has to be refused here, or ".-5" would join to "-5" and pass.
            // Six places at most keep q at 10^6 or less, below 2^20 = 1048576.
            const std::string_view frac = s.substr(point + 1);
            if (frac.empty() || frac.size() > 6 || frac.find_first_of("+-") != std::string::npos)
                return false;
            digits += frac;
            for (std::size_t i = 0; i < frac.size(); ++i)
                q *= 10;
        }
        if (digits == "-" || digits == "+")
            digits += "0";
        if (!number_of(digits, -(std::int64_t{1} << 40), std::int64_t{1} << 40, &p))
            return false;
    } else if (!number_of(
                   s.substr(0, slash), -(std::int64_t{1} << 20), std::int64_t{1} << 20, &p) ||
               !number_of(s.substr(slash + 1), 1, std::int64_t{1} << 20, &q)) {
        return false;
    }
    // Reduced, and below 1 in magnitude.
    std::int64_t a = p < 0 ? -p : p;
    std::int64_t b = q;
    // Euclid's algorithm leaves the greatest common divisor in a. For 0/100 that is 100, so zero
    // is reduced to 0/1.
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    if (a > 1) {
        p /= a;
        q /= a;
    }
    if (q > (std::int64_t{1} << 20) || p >= q || -p >= q)
        return false;
    f->p = p;
    f->q = q;
    return true;
}

// Reads C,S or C,S,RULE, where all that follows the second comma is the rule. The result is built
// in r, so p keeps its old value where a part fails.
bool dp_parse_prescale(const char* text, dp_prescale* p)
{
    const std::string_view s = text;
    const std::size_t a = s.find(',');
    if (a == std::string_view::npos)
        return false;
    const std::size_t b = s.find(',', a + 1);
    dp_prescale r;
    std::int64_t shift = 0;
    if (!number_of(s.substr(0, a), -(std::int64_t{1} << 31), std::int64_t{1} << 31, &r.c) ||
        !number_of(
            s.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1),
            0,
            62,
            &shift))
        return false;
    r.s = static_cast<int>(shift);
    if (b != std::string_view::npos) {
        const std::string_view rule = s.substr(b + 1);
        if (!rounding_of(rule.data(), rule.size(), &r.round))
            return false;
        r.rounded = true;
    }
    r.active = true;
    *p = r;
    return true;
}
