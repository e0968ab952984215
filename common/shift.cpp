/*
 * Turns the text of a --shift option into a plan, then the plan into one shift per radix-2 stage
 * or into the total divisor. shift_of_name checks the characters alone. Whether their count fits n
 * is checked in shift_stages, and shift_divisor relies on that check without repeating it.
 */
#include "shift.h"

#include <cmath>

bool shift_of_name(const char* s, shift_plan* plan)
{
    const std::string v = s;
    if (v == "all") {
        *plan = {shift_all, {}};
        return true;
    }
    if (v == "none") {
        *plan = {shift_none, {}};
        return true;
    }
    if (v.empty())
        return false;
    for (const char c : v)
        if (c < '0' || c > '3')
            return false;
    *plan = {shift_digits, v};
    return true;
}

bool shift_stages(const shift_plan& plan, std::int64_t n, std::vector<int>* stages,
                  std::string* why)
{
    stages->clear();
    if (plan.kind == shift_digits) {
        if (!is_pow2(n)) {
            *why = "a schedule of digits needs a number of points that is a power of two, not " +
                   std::to_string(n);
            return false;
        }
        const auto want = static_cast<std::size_t>(log2_of(n));
        if (plan.digits.size() != want) {
            *why = "--shift=" + plan.digits + " has " + std::to_string(plan.digits.size()) +
                   " digits; " + std::to_string(n) + " points have " + std::to_string(want) +
                   " stages";
            return false;
        }
        for (const char c : plan.digits)
            stages->push_back(c - '0');
        return true;
    }
    // For any other n *stages stays empty and the call still succeeds, since "all" and "none"
    // carry no count to match.
    if (is_pow2(n))
        stages->assign(static_cast<std::size_t>(log2_of(n)), plan.kind == shift_all ? 1 : 0);
    return true;
}

double shift_divisor(const shift_plan& plan, std::int64_t n)
{
    if (plan.kind == shift_none)
        return 1.0;
    if (plan.kind == shift_all)
        return static_cast<double>(n);  // n is at most 2^24
    int total = 0;
    for (const char c : plan.digits)
        total += c - '0';
    // Digits 1, 0, 0 add up to 1, so 8 points are divided by 2.
    return std::ldexp(1.0, total);
}
