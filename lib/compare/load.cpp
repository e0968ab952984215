#include "compare/load.h"

#include <cmath>
#include <complex>
#include <cstddef>

#include "arith/fft.h"
#include "files/report.h"

namespace {

// The words of one file, at most those of cmp_most_points points.
bool load_file(const std::string& name, const data_format& f, std::uint64_t points,
               std::vector<std::int32_t>* words, const char* option)
{
    const std::uint64_t most = points * cmp_most_points;
    const std::string beyond =
        "fftcmp compares at most " + std::to_string(cmp_most_points) + " points";
    return fmt_read_words({name.c_str(), f, most, beyond.c_str(), option}, words);
}

}  // namespace

std::string set_names(const std::string* names, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::string(i > 0 ? ", " : "") + fmt_file_name(names[i].c_str());
    return s;
}

bool load_set(const std::string* names, bool interlaced, const data_format& f, word_set* set,
              const char* option)
{
    if (!interlaced && !f.packed) {
        if (!load_file(names[0], f, 1, &set->re, option) ||
            !load_file(names[1], f, 1, &set->im, option))
            return false;
        if (set->re.size() != set->im.size()) {
            report("%s holds %llu words, %s %llu",
                   fmt_file_name(names[0].c_str()),
                   static_cast<unsigned long long>(set->re.size()),
                   fmt_file_name(names[1].c_str()),
                   static_cast<unsigned long long>(set->im.size()));
            return false;
        }
        return true;
    }
    std::vector<std::int32_t> both;
    // Packed, each word of the file is a point.
    if (!load_file(names[0], f, f.packed ? 1 : 2, &both, option))
        return false;
    if (both.size() % 2 != 0) {
        report("%s holds %llu words, an odd count: not real and imaginary words in turn",
               fmt_file_name(names[0].c_str()),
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

bool load_input(const std::string* names, const data_format& f, word_set* in)
{
    if (f.packed || !names[1].empty())
        return load_set(names, f.packed, f, in, "--input-width");
    return load_file(names[0], f, 1, &in->re, "--input-width");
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
