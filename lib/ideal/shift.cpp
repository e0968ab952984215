/*
 * Parses the text of a shift schedule into a shift_plan, and derives from the plan its name, the
 * shift of each stage, the divisor of the whole transform and a comma-separated list.
 * shift_of_name checks the spelling alone; whether the plan suits a number of points is decided by
 * shift_stages, so that call comes before shift_divisor, which checks nothing.
 */
#include "ideal/shift.h"

#include <cmath>

std::string shift_name(const shift_plan& plan)
{
    switch (plan.kind) {
    case shift_all:
        return "all";
    case shift_none:
        return "none";
    case shift_digits:
        return plan.digits;
    case shift_total:
        break;
    }
    return "total:" + std::to_string(plan.total);
}

bool shift_of_name(const char* s, shift_plan* plan)
{
    const std::string v = s;
    if (v == "all") {
        *plan = {shift_all, {}, 0};
        return true;
    }
    if (v == "none") {
        *plan = {shift_none, {}, 0};
        return true;
    }
    const std::string prefix = "total:";
    // A string shorter than the prefix compares unequal, so "total" without its colon goes on to
    // the digit loop and is refused at its first letter.
    if (v.compare(0, prefix.size(), prefix) == 0) {
        // At most two digits, no sign, no leading zero but "0" itself.
        const std::string t = v.substr(prefix.size());
        if (t.empty() || t.size() > 2 || (t.size() == 2 && t[0] == '0'))
            return false;
        int total = 0;
        for (const char c : t) {
            if (c < '0' || c > '9')
                return false;
            total = 10 * total + (c - '0');
        }
        // Two digits reach 99 at most, so the sum cannot overflow and only 73 to 99 are left to
        // refuse here.
        if (total > max_total_shift)
            return false;
        *plan = {shift_total, {}, total};
        return true;
    }
    // The loop below would accept an empty string, having no character to refuse.
    if (v.empty())
        return false;
    for (const char c : v)
        if (c < '0' || c > '3')
            return false;
    *plan = {shift_digits, v, 0};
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
    if (plan.kind == shift_total) {
        // The most the stages of a radix-2 schedule of n points could shift.
        int stages_of_n = 0;
        // Ends at the smallest count with 2^count >= n: 12 points give 4, so a total up to 12
        // fits; 1 point gives 0, so only total 0 does.
        while ((std::int64_t{1} << stages_of_n) < n)
            ++stages_of_n;
        if (plan.total > 3 * stages_of_n) {
            *why = "--shift=total:" + std::to_string(plan.total) + " is more than " +
                   std::to_string(n) + (n == 1 ? " point" : " points") + " can shift (at most " +
                   std::to_string(3 * stages_of_n) + ", 3 for each of " +
                   std::to_string(stages_of_n) + (stages_of_n == 1 ? " stage)" : " stages)");
            return false;
        }
        return true;
    }
    // For any other n the list stays empty and the plan still fits, as the divisor needs no
    // stages.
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
    if (plan.kind == shift_total)
        return std::ldexp(1.0, plan.total);
    // Successive shifts multiply their divisors, so the digits add up: "213" gives 6 and a divisor
    // of 64.
    int total = 0;
    for (const char c : plan.digits)
        total += c - '0';
    return std::ldexp(1.0, total);
}

std::string shift_list(const shift_plan& plan)
{
    if (plan.kind != shift_digits)
        return plan.kind == shift_none ? "0" : "1";
    std::string list;
    for (const char c : plan.digits)
        list += (list.empty() ? "" : ",") + std::string(1, c);
    return list;
}
