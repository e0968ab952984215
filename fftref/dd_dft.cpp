#include "dd_dft.h"

#include <cmath>

#include "bits.h"

namespace {

// Sums of the parts' magnitudes and squares, exact enough for bounds
// (every square below 2^62, a sum of 2^25 of them within 2^-28 of its
// value; the margins below take that in).
double abs_sum(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im)
{
    double s = 0.0;
    for (std::size_t j = 0; j < re.size(); ++j)
        s += std::fabs(static_cast<double>(re[j])) + std::fabs(static_cast<double>(im[j]));
    return s * (1.0 + 0x1p-20);
}

double norm2(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im)
{
    double s = 0.0;
    for (std::size_t j = 0; j < re.size(); ++j) {
        const auto r = static_cast<double>(re[j]);
        const auto i = static_cast<double>(im[j]);
        s += r * r + i * i;
    }
    return std::sqrt(s) * (1.0 + 0x1p-20);
}

cdd cdd_add(cdd a, cdd b) { return {dd_add(a.re, b.re), dd_add(a.im, b.im)}; }
cdd cdd_sub(cdd a, cdd b) { return {dd_sub(a.re, b.re), dd_sub(a.im, b.im)}; }
cdd cdd_conj(cdd a) { return {a.re, dd_neg(a.im)}; }

// e^(-+2 pi i k / n) for any k >= 0, from the table of n.
cdd root(const turn_table& t, std::int64_t k, bool inverse)
{
    const std::int64_t r = k % t.n;
    return inverse ? turn_at(t, r) : turn_at(t, r == 0 ? 0 : t.n - r);
}

// In-place radix-2 transform of m = 2^L points, e^(-+2 pi i / m).
void radix2(std::vector<cdd>* x, bool inverse)
{
    const std::size_t m = x->size();
    cdd* v = x->data();
    bitrev_permute(v, m);
    const turn_table t = turn_table_of(static_cast<std::int64_t>(m));
    for (std::size_t h = 1; h < m; h *= 2) {
        const std::size_t stride = m / (2 * h);
        for (std::size_t j = 0; j < h; ++j) {
            const cdd w = root(t, static_cast<std::int64_t>(j * stride), inverse);
            for (std::size_t k = j; k < m; k += 2 * h) {
                const cdd b = cdd_mul(v[k + h], w);
                v[k + h] = cdd_sub(v[k], b);
                v[k] = cdd_add(v[k], b);
            }
        }
    }
}

std::size_t bluestein_size(std::size_t n)
{
    std::size_t m = 1;
    while (m < 2 * n - 1)
        m *= 2;
    return m;
}

}  // namespace

cdd dd_bin(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
           const turn_table& circle, std::int64_t k, bool inverse)
{
    const std::int64_t n = circle.n;
    cdd sum = {{0.0, 0.0}, {0.0, 0.0}};
    std::int64_t jk = 0;  // j k mod n
    for (std::size_t j = 0; j < re.size(); ++j) {
        const cdd w = root(circle, jk, inverse);
        const auto xr = static_cast<double>(re[j]);
        const auto xi = static_cast<double>(im[j]);
        sum.re = dd_add(sum.re, dd_sub(dd_mul_d(w.re, xr), dd_mul_d(w.im, xi)));
        sum.im = dd_add(sum.im, dd_add(dd_mul_d(w.im, xr), dd_mul_d(w.re, xi)));
        jk += k;
        if (jk >= n)
            jk -= n;
    }
    return sum;
}

double dd_bin_bound(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im)
{
    // Each twiddle part is within 2^-98 of its value, each product adds
    // 6 x 2^-106 of itself, so a term's part is within 2^-97 (|xr| + |xi|)
    // of x w's; each of the n additions (two of a term, one to the sum)
    // adds at most 3 x 2 x 2^-106 of S = sum of (|xr| + |xi|), which bounds
    // every partial sum.  Twice the total, for margin.
    const double s = abs_sum(re, im);
    const auto n = static_cast<double>(re.size());
    return 2.0 * s * (0x1p-97 + n * 6.0 * 0x1p-106);
}

std::vector<cdd> dd_dft(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
                        bool inverse)
{
    const std::size_t n = re.size();
    if (is_pow2(static_cast<std::int64_t>(n))) {
        std::vector<cdd> x(n);
        for (std::size_t j = 0; j < n; ++j)
            x[j] = {{static_cast<double>(re[j]), 0.0}, {static_cast<double>(im[j]), 0.0}};
        radix2(&x, inverse);
        return x;
    }
    // Bluestein: jk = (j^2 + k^2 - (k - j)^2) / 2, so X[k] = conj(b[k])
    // sum over j of (x[j] conj(b[j])) b[k - j] with the chirp
    // b[j] = e^(+-pi i j^2 / n), a convolution done by transforms of m.
    const std::size_t m = bluestein_size(n);
    const auto n2 = static_cast<std::int64_t>(2 * n);
    const turn_table half = turn_table_of(n2);
    std::vector<cdd> chirp(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto jj = static_cast<std::int64_t>((static_cast<std::uint64_t>(j) * j) %
                                                  static_cast<std::uint64_t>(n2));
        chirp[j] = root(half, jj, !inverse);  // e^(+-pi i j^2 / n), the conjugate of the kernel's
    }
    std::vector<cdd> a(m, cdd{{0.0, 0.0}, {0.0, 0.0}});
    for (std::size_t j = 0; j < n; ++j) {
        const cdd x = {{static_cast<double>(re[j]), 0.0}, {static_cast<double>(im[j]), 0.0}};
        a[j] = cdd_mul(x, cdd_conj(chirp[j]));
    }
    std::vector<cdd> b(m, cdd{{0.0, 0.0}, {0.0, 0.0}});
    b[0] = chirp[0];
    for (std::size_t j = 1; j < n; ++j)
        b[j] = b[m - j] = chirp[j];
    radix2(&a, false);
    radix2(&b, false);
    const double scale = 1.0 / static_cast<double>(m);  // exact: m is a power of two
    for (std::size_t k = 0; k < m; ++k) {
        const cdd p = cdd_mul(a[k], b[k]);
        a[k] = {dd_mul_d(p.re, scale), dd_mul_d(p.im, scale)};
    }
    radix2(&a, true);
    std::vector<cdd> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = cdd_mul(a[k], cdd_conj(chirp[k]));
    return x;
}

double dd_dft_bound(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im)
{
    // Higham's bound (thm 24.2) for radix 2 with twiddles within mu =
    // 2^-97 and operations within u = 2^-104: eta = mu + gamma_4 (sqrt 2 +
    // mu) < 2^-96, each bin within L eta sqrt(m) ||x||2 for L = log2 m
    // stages.  Bluestein's three transforms of m < 4n points and four
    // products with chirps (each part within 2^-97) keep it within 32
    // times that, as for the double transform.  Twice again, for margin.
    const std::size_t n = re.size();
    const bool pow2 = is_pow2(static_cast<std::int64_t>(n));
    const std::size_t m = pow2 ? n : bluestein_size(n);
    const double l = static_cast<double>(log2_of(static_cast<std::int64_t>(m))) + 1.0;
    const double base = l * 0x1p-96 * std::sqrt(static_cast<double>(m)) * norm2(re, im);
    return 2.0 * (pow2 ? base : 32.0 * base);
}
