#include "load.h"

#include <cmath>
#include <complex>
#include <cstddef>

#include "fft.h"
#include "report.h"

bool load_set(const std::string* names, bool interlaced, fmt_kind kind, int width, word_set* set)
{
    if (!interlaced) {
        if (!fmt_read(names[0].c_str(), kind, width, &set->re) ||
            !fmt_read(names[1].c_str(), kind, width, &set->im))
            return false;
        if (set->re.size() != set->im.size()) {
            report("%s holds %llu words, %s %llu",
                   names[0].c_str(),
                   static_cast<unsigned long long>(set->re.size()),
                   names[1].c_str(),
                   static_cast<unsigned long long>(set->im.size()));
            return false;
        }
        return true;
    }
    std::vector<std::int32_t> both;
    if (!fmt_read(names[0].c_str(), kind, width, &both))
        return false;
    if (both.size() % 2 != 0) {
        report("%s holds %llu words, an odd count: not real and imaginary words in turn",
               names[0].c_str(),
               static_cast<unsigned long long>(both.size()));
        return false;
    }
    const std::size_t n = both.size() / 2;
    set->re.resize(n);
    set->im.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        set->re[k] = both[2 * k];
        set->im[k] = both[2 * k + 1];
    }
    return true;
}

void ideal_of(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im, double d,
              bool inverse, std::vector<double>* yre, std::vector<double>* yim)
{
    const std::size_t n = re.size();
    std::vector<std::complex<double>> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = {static_cast<double>(re[k]), im.empty() ? 0.0 : static_cast<double>(im[k])};
    fft_double(x.data(), n, inverse);
    yre->resize(n);
    yim->resize(n);
    // d is a power of two, or n (at most 2^24 points with a whole number
    // of LSB in each part): each quotient is the correctly rounded one.
    for (std::size_t k = 0; k < n; ++k) {
        (*yre)[k] = x[k].real() / d;
        (*yim)[k] = x[k].imag() / d;
    }
}

double ideal_error(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
                   double d, int width)
{
    const std::size_t n = re.size();
    // ||x||2 in double: each square exact below 2^62, the sum within n u of
    // itself, and so within a hundredth for any n a file holds.
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const auto r = static_cast<double>(re[k]);
        const double i = im.empty() ? 0.0 : static_cast<double>(im[k]);
        sum += r * r + i * i;
    }
    // Every |Y[k]| is at most sqrt(n) ||x||2 / d; the library's error is
    // fft_double_bound(n) of that, the quotient's at most 2^-53 of it, the
    // subtraction's 2^-53 of |a| + |y|.
    const double top = 1.01 * std::sqrt(static_cast<double>(n) * sum) / d;
    return (fft_double_bound(n) + std::ldexp(1.0, -51)) * top + std::ldexp(1.0, width - 1 - 52);
}
