#include "ideal/dd_dft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "arith/bits.h"
#include "files/progress.h"

namespace {

// Sums of the parts' magnitudes and squares, exact enough for bounds
// (every square below 2^62, a sum of 2^25 of them within 2^-28 of its
// value; the margins below take that in).
template <typename W> double abs_sum(const std::vector<W>& re, const std::vector<W>& im)
{
    double s = 0.0;
    for (std::size_t j = 0; j < re.size(); ++j)
        s += std::fabs(static_cast<double>(re[j])) + std::fabs(static_cast<double>(im[j]));
    return s * (1.0 + 0x1p-20);
}

template <typename W> double norm2(const std::vector<W>& re, const std::vector<W>& im)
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

// In-place radix-2 transform of m = 2^L points, e^(-+2 pi i / m); t is
// turn_table_of(m).
void radix2(std::vector<cdd>* x, bool inverse, const turn_table& t)
{
    const std::size_t m = x->size();
    cdd* v = x->data();
    bitrev_permute(v, m);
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
        progress_add(1);
    }
}

// The radices of m = 2^a 3^b, threes first.
std::vector<int> radices_of(std::size_t m)
{
    std::vector<int> r;
    while (m % 3 == 0) {
        r.push_back(3);
        m /= 3;
    }
    while (m % 2 == 0) {
        r.push_back(2);
        m /= 2;
    }
    return r;
}

// i h v for a real h.
cdd times_ih(const dd& h, cdd v) { return {dd_neg(dd_mul(h, v.im)), dd_mul(h, v.re)}; }

// sqrt 3 / 2, sin(2 pi / 3), within 2^-100.
dd half_root3()
{
    dd c;
    dd s;
    turn_cos_sin(1, 3, &c, &s);
    return s;
}

// The forward transform of m points by decimation in frequency: natural
// order in, the bins out in the order of the digits reversed (bin k =
// s1 + r1 s2 + r1 r2 s3 + ... at s1 m / r1 + s2 m / (r1 r2) + ...).
void dif(std::vector<cdd>* x, const std::vector<int>& radices, const turn_table& t)
{
    const std::size_t m = x->size();
    cdd* v = x->data();
    const dd h = half_root3();
    std::size_t span = m;
    std::size_t stride = 1;  // m / span: the radices before this stage
    for (const int r : radices) {
        const std::size_t sub = span / static_cast<std::size_t>(r);
        for (std::size_t j = 0; j < sub; ++j) {
            const auto js = static_cast<std::int64_t>(j * stride);
            const cdd w1 = root(t, js, false);
            const cdd w2 = root(t, 2 * js, false);
            for (std::size_t b = j; b < m; b += span) {
                if (r == 2) {
                    const cdd p = v[b];
                    const cdd q = v[b + sub];
                    v[b] = cdd_add(p, q);
                    v[b + sub] = cdd_mul(cdd_sub(p, q), w1);
                    continue;
                }
                const cdd p = v[b];
                const cdd sum = cdd_add(v[b + sub], v[b + 2 * sub]);
                const cdd dif = cdd_sub(v[b + sub], v[b + 2 * sub]);
                const cdd mid = cdd_sub(p, {dd_mul_d(sum.re, 0.5), dd_mul_d(sum.im, 0.5)});
                const cdd turn = times_ih(h, dif);
                v[b] = cdd_add(p, sum);
                v[b + sub] = cdd_mul(cdd_sub(mid, turn), w1);  // e^(-2 pi i / 3)
                v[b + 2 * sub] = cdd_mul(cdd_add(mid, turn), w2);
            }
        }
        span = sub;
        stride *= static_cast<std::size_t>(r);
        progress_add(1);
    }
}

// Its inverse without the 1/m, by decimation in time, e^(+2 pi i jk / m):
// the stages of dif in reverse, each conjugated and transposed; the order
// of the digits reversed in, natural order out.
void dit_inverse(std::vector<cdd>* x, const std::vector<int>& radices, const turn_table& t)
{
    const std::size_t m = x->size();
    cdd* v = x->data();
    const dd h = half_root3();
    std::size_t span = 1;
    for (std::size_t i = radices.size(); i-- > 0;) {
        const int r = radices[i];
        const std::size_t sub = span;
        span *= static_cast<std::size_t>(r);
        const std::size_t stride = m / span;
        for (std::size_t j = 0; j < sub; ++j) {
            const auto js = static_cast<std::int64_t>(j * stride);
            const cdd w1 = root(t, js, true);
            const cdd w2 = root(t, 2 * js, true);
            for (std::size_t b = j; b < m; b += span) {
                if (r == 2) {
                    const cdd p = v[b];
                    const cdd q = cdd_mul(v[b + sub], w1);
                    v[b] = cdd_add(p, q);
                    v[b + sub] = cdd_sub(p, q);
                    continue;
                }
                const cdd p = v[b];
                const cdd q1 = cdd_mul(v[b + sub], w1);
                const cdd q2 = cdd_mul(v[b + 2 * sub], w2);
                const cdd sum = cdd_add(q1, q2);
                const cdd dif = cdd_sub(q1, q2);
                const cdd mid = cdd_sub(p, {dd_mul_d(sum.re, 0.5), dd_mul_d(sum.im, 0.5)});
                const cdd turn = times_ih(h, dif);
                v[b] = cdd_add(p, sum);
                v[b + sub] = cdd_add(mid, turn);  // e^(+2 pi i / 3)
                v[b + 2 * sub] = cdd_sub(mid, turn);
            }
        }
        progress_add(1);
    }
}

// The bin of dif's position q.
std::size_t bin_of(std::size_t q, std::size_t m, const std::vector<int>& radices)
{
    std::size_t span = m;
    std::size_t k = 0;
    std::size_t weight = 1;
    for (const int r : radices) {
        span /= static_cast<std::size_t>(r);
        k += q / span * weight;
        q %= span;
        weight *= static_cast<std::size_t>(r);
    }
    return k;
}

// e^(+-pi i j^2 / n), the conjugate of the kernel's, from the table of 2n.
cdd chirp_at(const turn_table& half, std::size_t n, std::size_t j, bool inverse)
{
    const auto jj = static_cast<std::int64_t>((static_cast<std::uint64_t>(j) * j) %
                                              (2 * static_cast<std::uint64_t>(n)));
    return root(half, jj, !inverse);
}

}  // namespace

// The costs, in seconds, measured on this code (GCC 12 -O2, one core of an
// AMD EPYC of 2026-12, taskset, random 16-bit signals; only their ratios
// matter): a bin's direct sum of 2^20 terms (dd_bin) 64 ns a term; the
// whole radix-2 transform 0.60 s at 2^20 (28 ns a point a stage; 25 ns at
// 2^16, 20 ns for blocks of 2^8 and 2^12 that stay in the cache); a sum of
// the Q transforms' bins 48 ns a term; Bluestein's at 1048573 (m = 2^21)
// 4.06 s, of which its products with the chirps and its orders 0.3 s,
// 150 ns a point of m.  So the whole transform of 2^24 points costs about
// as much as 11 direct sums.
constexpr double term_cost = 64e-9;     // one term of a direct sum
constexpr double stage_cost = 28e-9;    // one point of one radix-2 stage
constexpr double chirp_point = 150e-9;  // one point of Bluestein's own products
constexpr double sum_cost = 48e-9;      // one term of a sum of the Q transforms' bins

std::size_t dd_best_part(std::size_t n, std::size_t bins, double* cost)
{
    // P transforms' stages and Q terms a bin; P = 1 as the direct sums.
    std::size_t best = 1;
    *cost = dd_bins_cost(n, bins);
    const auto nd = static_cast<double>(n);
    int stages = 1;
    for (std::size_t p = 2; p <= n; p *= 2, ++stages) {
        const double c = stage_cost * nd * stages +
                         sum_cost * static_cast<double>(bins) * nd / static_cast<double>(p);
        if (c < *cost) {
            *cost = c;
            best = p;
        }
    }
    return best;
}

double dd_bins_cost(std::size_t n, std::size_t bins)
{
    return term_cost * static_cast<double>(n) * static_cast<double>(bins);
}

double dd_whole_cost(std::size_t n)
{
    if (is_pow2(static_cast<std::int64_t>(n)))
        return stage_cost * static_cast<double>(n) *
               static_cast<double>(log2_of(static_cast<std::int64_t>(n)));
    const std::size_t m = bluestein_size(n);
    double stages = 0.0;
    for (const int r : radices_of(m))
        stages += r == 2 ? 1.0 : 2.0;
    const auto md = static_cast<double>(m);
    return 3.0 * stage_cost * md * stages + chirp_point * md;
}

std::uint64_t dd_stages(std::size_t n, std::size_t part)
{
    if (part != 0)
        return static_cast<std::uint64_t>(n / part) *
               static_cast<std::uint64_t>(log2_of(static_cast<std::int64_t>(part)));
    if (is_pow2(static_cast<std::int64_t>(n)))
        return static_cast<std::uint64_t>(log2_of(static_cast<std::int64_t>(n)));
    // Three transforms of m points: the chirp's, the signal's, the inverse.
    return 3 * static_cast<std::uint64_t>(radices_of(bluestein_size(n)).size());
}

std::size_t bluestein_size(std::size_t n)
{
    std::size_t best = SIZE_MAX;
    for (std::size_t p3 = 1; p3 / 3 < 2 * n; p3 *= 3) {
        std::size_t p = p3;
        while (p < 2 * n - 1)
            p *= 2;
        best = std::min(best, p);
    }
    return best;
}

template <typename W>
cdd dd_bin(const std::vector<W>& re, const std::vector<W>& im, const turn_table& circle,
           std::int64_t k, bool inverse)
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

template <typename W> double dd_bin_bound(const std::vector<W>& re, const std::vector<W>& im)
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

template <typename W>
void dd_dft(const std::vector<W>& re, const std::vector<W>& im, bool inverse, dd_whole* w)
{
    const std::size_t n = re.size();
    w->n = n;
    w->inverse = inverse;
    w->chirp = !is_pow2(static_cast<std::int64_t>(n));
    if (!w->chirp) {
        w->buf.assign(n, cdd{});
        for (std::size_t j = 0; j < n; ++j)
            w->buf[j] = {{static_cast<double>(re[j]), 0.0}, {static_cast<double>(im[j]), 0.0}};
        radix2(&w->buf, inverse, turn_table_of(static_cast<std::int64_t>(n)));
        return;
    }
    // Bluestein: jk = (j^2 + k^2 - (k - j)^2) / 2, so X[k] = conj(c[k])
    // sum over j of (x[j] conj(c[j])) c[k - j] with the chirp c[j] =
    // e^(+-pi i j^2 / n), a cyclic convolution of m points.  The chirp's
    // part is even (c[m - j] = c[j]), so is its transform: half of it is
    // kept, by bin, while the signal's takes the buffer.
    const std::size_t m = bluestein_size(n);
    const std::vector<int> radices = radices_of(m);
    const turn_table circle = turn_table_of(static_cast<std::int64_t>(m));
    w->half = turn_table_of(static_cast<std::int64_t>(2 * n));
    std::vector<cdd> chirp_f(m / 2 + 1);
    {
        std::vector<cdd> b(m, cdd{});
        b[0] = chirp_at(w->half, n, 0, inverse);
        for (std::size_t j = 1; j < n; ++j)
            b[j] = b[m - j] = chirp_at(w->half, n, j, inverse);
        dif(&b, radices, circle);
        for (std::size_t q = 0; q < m; ++q) {
            const std::size_t k = bin_of(q, m, radices);
            if (k <= m / 2)
                chirp_f[k] = b[q];
        }
    }
    std::vector<cdd>& a = w->buf;
    a.assign(m, cdd{});
    for (std::size_t j = 0; j < n; ++j) {
        const cdd x = {{static_cast<double>(re[j]), 0.0}, {static_cast<double>(im[j]), 0.0}};
        a[j] = cdd_mul(x, cdd_conj(chirp_at(w->half, n, j, inverse)));
    }
    dif(&a, radices, circle);
    const auto md = static_cast<double>(m);  // exact, below 2^27
    for (std::size_t q = 0; q < m; ++q) {
        const std::size_t k = bin_of(q, m, radices);
        const cdd p = cdd_mul(a[q], chirp_f[std::min(k, m - k)]);
        a[q] = {dd_div_d(p.re, md), dd_div_d(p.im, md)};
    }
    dit_inverse(&a, radices, circle);
}

template <typename W>
void dd_dft_part(const std::vector<W>& re, const std::vector<W>& im, bool inverse, std::size_t part,
                 dd_whole* w)
{
    const std::size_t n = re.size();
    const std::size_t q = n / part;
    w->n = n;
    w->inverse = inverse;
    w->chirp = false;
    w->part = part;
    w->circle = turn_table_of(static_cast<std::int64_t>(n));
    w->buf.assign(n, cdd{});
    std::vector<cdd> block(part);
    const turn_table t = turn_table_of(static_cast<std::int64_t>(part));
    for (std::size_t r = 0; r < q; ++r) {
        for (std::size_t j = 0; j < part; ++j)
            block[j] = {{static_cast<double>(re[r + q * j]), 0.0},
                        {static_cast<double>(im[r + q * j]), 0.0}};
        radix2(&block, inverse, t);
        std::copy(
            block.begin(), block.end(), w->buf.begin() + static_cast<std::ptrdiff_t>(r * part));
    }
}

cdd dd_whole_bin(const dd_whole& w, std::size_t k)
{
    if (!w.chirp && w.part != 0 && w.part != w.n) {
        // Sum over r of w^(rk) Y_r[k mod P], as a direct sum of Q terms.
        const std::size_t q = w.n / w.part;
        const std::size_t kp = k % w.part;
        const auto n = static_cast<std::int64_t>(w.n);
        cdd sum = {{0.0, 0.0}, {0.0, 0.0}};
        std::int64_t rk = 0;
        for (std::size_t r = 0; r < q; ++r) {
            sum = cdd_add(sum, cdd_mul(w.buf[r * w.part + kp], root(w.circle, rk, w.inverse)));
            rk += static_cast<std::int64_t>(k);
            if (rk >= n)
                rk -= n;
        }
        return sum;
    }
    if (!w.chirp)
        return w.buf[k];
    return cdd_mul(w.buf[k], cdd_conj(chirp_at(w.half, w.n, k, w.inverse)));
}

template <typename W>
double dd_part_bound(const std::vector<W>& re, const std::vector<W>& im, std::size_t part)
{
    // Each Y_r[k'] within L_P eta sqrt(P) ||x_r||2 as for the whole
    // transform (below), and sum over r of ||x_r||2 <= sqrt(Q) ||x||2: all
    // Q within L_P eta sqrt(n) ||x||2.  The sum of Q terms then as a direct
    // sum (dd_bin_bound) of the |Y_r[k']| <= sum |x_r|, which add to S.
    // Twice each, for margin.
    const auto n = static_cast<double>(re.size());
    const auto q = n / static_cast<double>(part);
    const double l = static_cast<double>(log2_of(static_cast<std::int64_t>(part))) + 1.0;
    return 2.0 * l * 0x1p-96 * std::sqrt(n) * norm2(re, im) +
           2.0 * abs_sum(re, im) * (0x1p-96 + q * 6.0 * 0x1p-106);
}

template <typename W> double dd_dft_bound(const std::vector<W>& re, const std::vector<W>& im)
{
    // Higham's bound (thm 24.2) for radix 2 with twiddles within mu =
    // 2^-97 and operations within u = 2^-104: eta = mu + gamma_4 (sqrt 2 +
    // mu) < 2^-96, each bin within L eta sqrt(m) ||x||2 for L = log2 m
    // stages.  A radix-3 stage (its butterfly of norm sqrt 3, four sums, a
    // product with sqrt 3 / 2 within 2^-100, two twiddles) is within twice
    // a radix-2 stage's eta, and counts as two.  Bluestein's three
    // transforms of m < 4n points (m <= 2.25 (2n - 1)), its division by m
    // and four products with chirps (each part within 2^-97) keep it within
    // 32 times that, as for the double transform.  Twice again, for margin.
    const std::size_t n = re.size();
    const bool pow2 = is_pow2(static_cast<std::int64_t>(n));
    const std::size_t m = pow2 ? n : bluestein_size(n);
    double l = 1.0;
    for (const int r : radices_of(m))
        l += r == 2 ? 1.0 : 2.0;
    const double base = l * 0x1p-96 * std::sqrt(static_cast<double>(m)) * norm2(re, im);
    return 2.0 * (pow2 ? base : 32.0 * base);
}

// The words of an input: 32 bits, or 64 for the spectra that a real
// inverse extends by its mirror (the conjugate of -2^31 is 2^31).
#define FFTDATA_DD_WORDS(W)                                                                        \
    template cdd dd_bin(                                                                           \
        const std::vector<W>&, const std::vector<W>&, const turn_table&, std::int64_t, bool);      \
    template double dd_bin_bound(const std::vector<W>&, const std::vector<W>&);                    \
    template void dd_dft(const std::vector<W>&, const std::vector<W>&, bool, dd_whole*);           \
    template double dd_dft_bound(const std::vector<W>&, const std::vector<W>&);                    \
    template void dd_dft_part(                                                                     \
        const std::vector<W>&, const std::vector<W>&, bool, std::size_t, dd_whole*);               \
    template double dd_part_bound(const std::vector<W>&, const std::vector<W>&, std::size_t);
FFTDATA_DD_WORDS(std::int32_t)
FFTDATA_DD_WORDS(std::int64_t)
#undef FFTDATA_DD_WORDS
