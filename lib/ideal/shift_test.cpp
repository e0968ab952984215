/*
 * Runs a table of schedule names through parsing, the fit to a number of points, the stage list
 * and the divisor, in the order a caller would, then checks that misspelt names are refused. The
 * longest schedule of digits is tried last.
 */
#include "ideal/shift.h"

#include <gtest/gtest.h>

TEST(ShiftTest, SchedulesAndWhatTheyDivideBy)
{
    struct row {
        const char* name;
        std::int64_t n;
        // Where this is false, the stages and divisor of the row are placeholders that are not
        // compared.
        bool fits;
        std::vector<int> stages;
        double divisor;
    };
    const row rows[] = {
        {"all", 8, true, {1, 1, 1}, 8},
        {"none", 8, true, {0, 0, 0}, 1},
        {"213", 8, true, {2, 1, 3}, 64},
        {"0", 2, true, {0}, 1},
        {"all", 12, true, {}, 12},  // no stages, divided by n
        {"none", 12, true, {}, 1},
        {"all", 1, true, {}, 1},
        {"111", 12, false, {}, 0},
        {"11", 8, false, {}, 0},
        {"1111", 8, false, {}, 0},
        // A total in one value: no stages, 2^S at any n, up to 3 a stage of
        // ceil(log2 n) stages.
        {"total:5", 8, true, {}, 32},
        {"total:9", 8, true, {}, 512},
        {"total:10", 8, false, {}, 0},
        {"total:12", 12, true, {}, 4096},
        {"total:13", 12, false, {}, 0},
        {"total:0", 1, true, {}, 1},
        {"total:1", 1, false, {}, 0},
        {"total:72", 1 << 24, true, {}, 0x1p72},
    };
    for (const row& r : rows) {
        shift_plan plan;
        ASSERT_TRUE(shift_of_name(r.name, &plan)) << r.name;
        std::vector<int> stages;
        std::string why;
        EXPECT_EQ(shift_stages(plan, r.n, &stages, &why), r.fits) << r.name << " " << r.n;
        // A refused plan must give a reason, and its divisor is not asked for, since shift_divisor
        // expects a schedule that fits.
        if (!r.fits) {
            EXPECT_NE(why, "");
            continue;
        }
        EXPECT_EQ(stages, r.stages) << r.name;
        // Exact equality holds because every divisor here is a small integer or a power of two,
        // which a double represents exactly.
        EXPECT_EQ(shift_divisor(plan, r.n), r.divisor) << r.name;
    }
    shift_plan plan;
    for (const char* bad : {"",
                            "4",
                            "1a",
                            "ALL",
                            "-1",
                            " 1",
                            "total:",
                            "total:73",
                            "total:07",
                            "total:-1",
                            "total:+1",
                            "total:1 ",
                            "total:100",
                            "TOTAL:1",
                            "total"})
        EXPECT_FALSE(shift_of_name(bad, &plan)) << bad;
    // Twenty-four digits of 3 add up to 72, so this divisor equals that of "total:72" in the
    // table.
    ASSERT_TRUE(shift_of_name(std::string(24, '3').c_str(), &plan));
    EXPECT_EQ(shift_divisor(plan, 1 << 24), 0x1p72);
}
