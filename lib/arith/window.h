// The windows that measurements put before an FFT, each a sum of cosines
//
//   w(n) = a0 - a1 cos(2 pi n / N) + a2 cos(4 pi n / N) - a3 cos(6 pi n / N) ...
//
// for n = 0 ... N - 1 (the periodic form, which the DFT's bins see as
// even), with each coefficient an exact decimal fraction num / den.  For N
// above twice the count of terms the window's coherent gain (its mean) is
// a0 exactly, and its equivalent noise bandwidth, in bins,
// N sum w^2 / (sum w)^2, is (a0^2 + (a1^2 + a2^2 + ...) / 2) / a0^2.
#ifndef FFTDATA_WINDOW_H
#define FFTDATA_WINDOW_H

#include <cstdint>
#include <string>

enum window_kind {
    window_none,
    window_hann,
    window_hamming,
    window_blackman_harris,
    window_flat_top
};

// The names, in the order of window_kind, as --window takes them.
constexpr const char window_names[] = "none|hann|hamming|blackman-harris|flat-top";

// A window's name, as --window takes it; and the window of a name, false
// where none has it.
std::string window_name(window_kind k);
bool window_of_name(const std::string& name, window_kind* k);

struct window_shape {
    int terms;            // a0 ... a_(terms - 1)
    std::int64_t num[5];  // a_k = num[k] / den, each with its sign as written above
    std::int64_t den;
};

// Hann; Hamming's 0.54 and 0.46; the four-term Blackman-Harris of -92 dB
// side lobes (Harris, 1978); the flat top of five terms whose amplitude
// error is within 0.01 dB (the one Matlab's flattopwin and SciPy's flattop
// take).
constexpr window_shape window_shapes[] = {
    {1, {1, 0, 0, 0, 0}, 1},
    {2, {1, 1, 0, 0, 0}, 2},
    {2, {54, 46, 0, 0, 0}, 100},
    {4, {35875, 48829, 14128, 1168, 0}, 100000},
    {5, {215578950, 416631580, 277263158, 83578947, 6947368}, 1000000000},
};

// The coherent gain a0 and the equivalent noise bandwidth in bins, in
// double precision (N above twice the terms).
constexpr double window_gain(window_kind k)
{
    const window_shape& s = window_shapes[k];
    return static_cast<double>(s.num[0]) / static_cast<double>(s.den);
}

constexpr double window_bandwidth(window_kind k)
{
    const window_shape& s = window_shapes[k];
    double sq = 0;
    for (int i = 1; i < s.terms; ++i)
        sq += static_cast<double>(s.num[i]) * static_cast<double>(s.num[i]);
    const double a0 = static_cast<double>(s.num[0]);
    return (a0 * a0 + sq / 2) / (a0 * a0);
}

// The coherent gain (the mean) and the equivalent noise bandwidth in bins
// of the window over n points (n > 0), each its exact value, a ratio of
// integers, correctly rounded to double: for every n, small ones included,
// where the cosines of the terms alias.  The bandwidth is a NaN where the
// window sums to 0 (Hann over one point).
double window_gain_at(window_kind k, std::uint32_t n);
double window_bandwidth_at(window_kind k, std::uint32_t n);

#endif
