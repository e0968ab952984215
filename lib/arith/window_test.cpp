// The windows' coherent gain and noise bandwidth over n points: the sums
// over the points themselves where the cosines alias (n of a few points),
// and the closed forms of window.h beyond.
#include "arith/window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WindowTest, GainAndBandwidthAreTheSumsOverThePoints)
{
    struct row {
        window_kind kind;
        std::uint32_t n;
        double gain;
        double bins;  // NaN: the window sums to 0
    };
    const double none = std::nan("");
    const row rows[] = {
        {window_hann, 1, 0.0, none},  // w = 0
        {window_hann, 2, 0.5, 2.0},   // 0, 1
        {window_hann, 4, 0.5, 1.5},   // 0, 1/2, 1, 1/2
        {window_hamming, 1, 0.08, 1.0},
        {window_hamming, 2, 0.54, 2.0 * (0.08 * 0.08 + 1.0) / (1.08 * 1.08)},  // 0.08, 1
        {window_hann, 1000, 0.5, 1.5},
        {window_hamming, 1000, 0.54, window_bandwidth(window_hamming)},
        {window_blackman_harris, 9, 0.35875, window_bandwidth(window_blackman_harris)},
        {window_flat_top, 11, 0.21557895, window_bandwidth(window_flat_top)},
        {window_flat_top, 1u << 31, 0.21557895, window_bandwidth(window_flat_top)},
    };
    for (const row& r : rows) {
        EXPECT_EQ(window_gain_at(r.kind, r.n), r.gain) << r.kind << " " << r.n;
        const double b = window_bandwidth_at(r.kind, r.n);
        if (std::isnan(r.bins))
            EXPECT_TRUE(std::isnan(b)) << r.kind << " " << r.n;
        else
            EXPECT_NEAR(b, r.bins, 4e-16 * r.bins) << r.kind << " " << r.n;
    }
    // The flat top's five terms over 8 points: cos(8 pi j / 8) aliases
    // to cos(0) in w^2 alone, and to nothing in w itself.
    EXPECT_EQ(window_gain_at(window_flat_top, 8), 0.21557895);
    EXPECT_NE(window_bandwidth_at(window_flat_top, 8), window_bandwidth_at(window_flat_top, 9));
}

}  // namespace
