#include "arith/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#elif defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wconversion"
#pragma clang diagnostic ignored "-Wsign-conversion"
#pragma clang diagnostic ignored "-Wshadow"
#pragma clang diagnostic ignored "-Wcast-qual"
#endif
#include <pocketfft_hdronly.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#elif defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace {

using pocketfft::detail::util;
using cx = pocketfft::detail::cmplx<double>;  // laid out as std::complex<double>
using pass = pocketfft::detail::pocketfft_c<double>;
using circle = pocketfft::detail::sincos_2pibyn<double>;

constexpr double unit = 0x1p-53;  // the unit roundoff of double

// Below this many points one pocketfft transform; from it, split in two.
constexpr std::size_t split_min = std::size_t{1} << 15;
// The columns transformed at a time: 16 points of each row, 4 cache lines.
constexpr std::size_t batch = 16;

// The sum of the prime factors of n, with multiplicity.
double factor_sum(std::size_t n)
{
    double sum = 0.0;
    for (std::size_t p = 2; p * p <= n; ++p)
        while (n % p == 0) {
            sum += static_cast<double>(p);
            n /= p;
        }
    if (n > 1)
        sum += static_cast<double>(n);
    return sum;
}

// The bound of the library's passes of n points, mixed radix.  Higham
// (Accuracy and Stability of Numerical Algorithms, 2nd ed., thm 24.2): a
// radix-2 Cooley-Tukey FFT of n = 2^t points computed with twiddles of
// relative error mu has ||X' - X||2 <= t eta / (1 - t eta) ||X||2, where
// eta = mu + gamma_4 (sqrt 2 + mu) is about 9u for twiddles of a few ulps
// (the library's are products of two tables of C library cosines, within
// 3u).  ||X||2 = sqrt(n) ||x||2, and each bin's error is at most the norm
// of all of them.  A pass of radix p (the library's 8, 4, 2, 3, 5, 7, 11 and
// generic passes) sums p terms of the same kind, so its error is that of
// about log2 p radix-2 stages, and of at most p - 1 additions for the
// generic ones: weighting each prime factor p by 16u x p covers both with a
// safety factor of 3 or more (radix 2: 32u against 9u), and 4 more such
// units cover the twiddles' own error and the final division of 1 - t eta.
double passes_bound(std::size_t n) { return 16.0 * unit * (factor_sum(n) + 4.0); }

// Whether the library takes Bluestein's algorithm for n points: its own
// test, in its own functions (pocketfft_c's constructor).
bool library_chirp(std::size_t n)
{
    const std::size_t lpf = n < 50 ? 0 : util::largest_prime_factor(n);
    if (lpf * lpf <= n)
        return false;
    const double comp1 = util::cost_guess(n);
    double comp2 = 2 * util::cost_guess(util::good_size_cmplx(2 * n - 1));
    comp2 *= 1.5;
    return comp2 < comp1;
}

// The bound of one transform of the library.  Bluestein's algorithm: a
// chirp multiply, a transform of m points, a product with the chirp's
// transform, an inverse transform of m points and a chirp multiply.  With
// ||chirp||oo = 1 and m < 4n, each transform's error is at most bound(m) of
// sqrt(m) ||x||2 <= 2 sqrt(n) ||x||2, the chirp's transform (computed the
// same way) adds as much, and the chirp products (each chirp entry a
// product of two table entries, within 8u, and the product itself within
// sqrt 5 u) and the scaling by 1/m at most 64u together: 32 x bound(m) and
// 64u leave a margin of more than 4.
double chirp_bound(double m_bound) { return 32.0 * m_bound + 64.0 * unit; }

double library_bound(std::size_t n)
{
    if (n <= 1)
        return 0.0;
    if (library_chirp(n))
        return chirp_bound(passes_bound(util::good_size_cmplx(2 * n - 1)));
    return passes_bound(n);
}

// The largest divisor of n that is at most sqrt(n).
std::size_t divisor_near_root(std::size_t n)
{
    std::size_t best = 1;
    for (std::size_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            best = d;
    return best;
}

// The smallest 2^a 3^b at or above v.
std::size_t smooth_size(std::size_t v)
{
    std::size_t best = SIZE_MAX;
    for (std::size_t p3 = 1; p3 / 3 < v; p3 *= 3) {
        std::size_t p = p3;
        while (p < v)
            p *= 2;
        best = std::min(best, p);
    }
    return best;
}

// A split of n = rows x cols (rows the smaller, at least 16), or rows 1.
fft_layout split_of(std::size_t n)
{
    if (n < split_min)
        return {1, n};
    const std::size_t d = divisor_near_root(n);
    return d >= 16 ? fft_layout{d, n / d} : fft_layout{1, n};
}

// Whether n points go through Bluestein's algorithm of our own: they do not
// split, and a prime factor beyond sqrt(n) would make the library take its
// own (whose buffers are many times the transform's).
bool own_chirp(std::size_t n)
{
    return n >= split_min && split_of(n).rows == 1 &&
           util::largest_prime_factor(n) * util::largest_prime_factor(n) > n;
}

// The split transform: the columns' transforms of rows points, each entry
// (k1, j2) times e^(-+2 pi i j2 k1 / n), then the rows' of cols points.  Its
// error, as in Higham's argument, is the sum of the parts' relative bounds
// and the twiddles' (each a product of two of the library's table entries,
// within 8u, its product with the entry within sqrt 5 u more, and the
// product of two such tables: 32u covers it); the product of two bounds of
// 2^-40 is far within the margins.
double split_bound(fft_layout s)
{
    return library_bound(s.rows) + library_bound(s.cols) + 32.0 * unit;
}

cx mul(cx a, cx b) { return {a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r}; }
cx conj(cx a) { return {a.r, -a.i}; }

// What a split of n = rows x cols needs: the passes of both sizes and the
// circle of n.
struct split_parts {
    fft_layout shape;
    pass of_rows;
    pass of_cols;
    circle turns;
    explicit split_parts(fft_layout s)
        : shape(s), of_rows(s.rows), of_cols(s.cols), turns(s.rows * s.cols)
    {
    }
};

// v[k] times e^(+-2 pi i j2 k / n) (fwd: -) for k < rows, from two tables of
// 64 entries and of rows / 64 + 1, each entry one of the library's.
void twiddle(const split_parts& p, cx* v, std::size_t j2, bool fwd, cx* low, cx* high)
{
    const std::size_t rows = p.shape.rows;
    const std::size_t n = rows * p.shape.cols;
    if (j2 == 0 || n == 0)
        return;
    for (std::size_t b = 0; b < 64; ++b)
        low[b] = p.turns[(j2 * b) % n];
    for (std::size_t a = 0; a <= (rows - 1) / 64; ++a)
        high[a] = p.turns[(j2 * 64 * a) % n];
    for (std::size_t k = 1; k < rows; ++k) {
        const cx w = mul(high[k >> 6], low[k & 63]);
        v[k] = mul(v[k], fwd ? conj(w) : w);
    }
}

// The columns' transforms of the rows x cols matrix x, batch columns at a
// time in a buffer of their own, with the twiddles after them or (first)
// before them.
void columns(const split_parts& p, cx* x, bool fwd, bool first)
{
    const std::size_t rows = p.shape.rows;
    const std::size_t cols = p.shape.cols;
    std::vector<cx> buf(batch * rows);
    std::vector<cx> low(64);
    std::vector<cx> high(rows / 64 + 1);
    for (std::size_t c0 = 0; c0 < cols; c0 += batch) {
        const std::size_t w = std::min(batch, cols - c0);
        for (std::size_t r = 0; r < rows; ++r) {
            const cx* from = x + r * cols + c0;
            for (std::size_t b = 0; b < w; ++b)
                buf[b * rows + r] = from[b];
        }
        for (std::size_t b = 0; b < w; ++b) {
            cx* v = buf.data() + b * rows;
            if (first)
                twiddle(p, v, c0 + b, fwd, low.data(), high.data());
            p.of_rows.exec(v, 1.0, fwd);
            if (!first)
                twiddle(p, v, c0 + b, fwd, low.data(), high.data());
        }
        for (std::size_t r = 0; r < rows; ++r) {
            cx* to = x + r * cols + c0;
            for (std::size_t b = 0; b < w; ++b)
                to[b] = buf[b * rows + r];
        }
    }
}

void each_row(const split_parts& p, cx* x, bool fwd)
{
    for (std::size_t r = 0; r < p.shape.rows; ++r)
        p.of_cols.exec(x + r * p.shape.cols, 1.0, fwd);
}

// Natural order into the layout, and (the transposed algorithm, the same
// matrix since the transform is symmetric) the layout back into natural
// order.
void split_forward(const split_parts& p, cx* x, bool fwd)
{
    columns(p, x, fwd, false);
    each_row(p, x, fwd);
}

void split_from_layout(const split_parts& p, cx* x, bool fwd)
{
    each_row(p, x, fwd);
    columns(p, x, fwd, true);
}

}  // namespace

// Bluestein's algorithm: jk = (j^2 + k^2 - (k - j)^2) / 2, so X[k] =
// conj(c[k]) sum over j of (x[j] conj(c[j])) c[k - j] with the chirp c[j]
// = e^(+-pi i j^2 / n), a cyclic convolution of m >= 2n - 1 points done by
// split transforms; the chirp's transform is even (c[j] = c[m - j]), so
// half of it is kept, scaled by 1/m.
struct fft_parts {
    std::unique_ptr<pass> one;           // one transform of the library
    std::unique_ptr<split_parts> split;  // the split of n, or of m
    std::unique_ptr<circle> half;        // e^(pi i t / n), t < 2n, for the chirp
    std::vector<cx> chirp_f;             // the chirp's transform at 0 ... m / 2
    std::unique_ptr<circle> real_turns;  // e^(2 pi i k / n) of a real plan
};

namespace {

cx chirp_at(const fft_parts& p, std::size_t n, std::size_t j, bool inverse)
{
    const auto jj = static_cast<std::size_t>((static_cast<std::uint64_t>(j) * j) %
                                             (2 * static_cast<std::uint64_t>(n)));
    const cx c = (*p.half)[jj];  // e^(+pi i j^2 / n): the forward kernel's conjugate
    return inverse ? conj(c) : c;
}

}  // namespace

namespace {

// The plan of a transform of n points, for a real signal of 2n with real.
fft_plan plan_of(std::size_t n, bool inverse, bool real)
{
    fft_plan plan;
    plan.n = real ? 2 * n : n;
    plan.real = real;
    plan.rows = n;
    plan.inverse = inverse;
    plan.room = n;
    plan.layout = {1, n};
    auto parts = std::make_shared<fft_parts>();
    if (real)
        parts->real_turns = std::make_unique<circle>(2 * n);
    if (n <= 1) {
        plan.parts = parts;
        return plan;
    }
    const fft_layout s = split_of(n);
    if (s.rows > 1) {
        parts->split = std::make_unique<split_parts>(s);
        plan.layout = s;
    } else if (own_chirp(n)) {
        const std::size_t m = smooth_size(2 * n - 1);
        plan.room = m;
        parts->split = std::make_unique<split_parts>(split_of(m));
        parts->half = std::make_unique<circle>(2 * n);
        std::vector<cx> b(m, cx{0.0, 0.0});
        b[0] = chirp_at(*parts, n, 0, inverse);
        for (std::size_t j = 1; j < n; ++j)
            b[j] = b[m - j] = chirp_at(*parts, n, j, inverse);
        split_forward(*parts->split, b.data(), true);
        const double scale = 1.0 / static_cast<double>(m);
        parts->chirp_f.resize(m / 2 + 1);
        for (std::size_t f = 0; f <= m / 2; ++f) {
            const cx v = b[fft_place(parts->split->shape, f)];
            parts->chirp_f[f] = {v.r * scale, v.i * scale};
        }
    } else {
        parts->one = std::make_unique<pass>(n);
    }
    plan.parts = parts;
    return plan;
}

}  // namespace

fft_plan fft_plan_of(std::size_t n, bool inverse) { return plan_of(n, inverse, false); }

fft_plan fft_plan_real(std::size_t n, bool inverse) { return plan_of(n / 2, inverse, true); }

fft_real_turns fft_real_turns_of(const fft_plan& plan)
{
    const circle& c = *plan.parts->real_turns;
    const std::size_t rows = plan.layout.rows;
    const std::size_t cols = plan.rows / rows;
    fft_real_turns t;
    const auto at = [&](std::size_t k) {
        const cx v = c[k];
        return std::complex<double>(v.r, plan.inverse ? v.i : -v.i);
    };
    t.row.resize(rows);
    for (std::size_t r = 0; r < rows; ++r)
        t.row[r] = at(r);
    t.col.resize(cols + 1);
    for (std::size_t k = 0; k <= cols; ++k)
        t.col[k] = at(rows * k);
    return t;
}

void fft_run(const fft_plan& plan, std::complex<double>* data)
{
    const std::size_t n = plan.rows;
    if (n <= 1)
        return;
    auto* x = reinterpret_cast<cx*>(data);
    const fft_parts& p = *plan.parts;
    const bool fwd = !plan.inverse;
    if (p.one) {
        p.one->exec(x, 1.0, fwd);
        return;
    }
    if (!p.half) {
        split_forward(*p.split, x, fwd);
        return;
    }
    const std::size_t m = plan.room;
    for (std::size_t j = 0; j < n; ++j)
        x[j] = mul(x[j], conj(chirp_at(p, n, j, plan.inverse)));
    std::fill(x + n, x + m, cx{0.0, 0.0});
    const fft_layout s = p.split->shape;
    split_forward(*p.split, x, true);
    for (std::size_t pos = 0; pos < m; ++pos) {
        const std::size_t k = pos / s.cols + s.rows * (pos % s.cols);
        x[pos] = mul(x[pos], p.chirp_f[std::min(k, m - k)]);
    }
    split_from_layout(*p.split, x, false);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = mul(x[k], conj(chirp_at(p, n, k, plan.inverse)));
}

void fft_double(std::complex<double>* x, std::size_t n, bool inverse)
{
    if (n <= 1)
        return;
    const pocketfft::shape_t shape{n};
    const pocketfft::stride_t stride{static_cast<std::ptrdiff_t>(sizeof(std::complex<double>))};
    pocketfft::c2c(shape, stride, stride, {0}, !inverse, x, x, 1.0);
}

double fft_double_bound(std::size_t n) { return library_bound(n); }

double fft_real_bound(std::size_t n)
{
    // Each of Z[k] and Z[h - k] within bound(h) sqrt(h) ||x||2, |w| = 1:
    // the two halves take at most twice that, 2 sqrt(h) = sqrt 2 sqrt(n).
    // The combination's roundings (the sums, the halves exact; w^k the
    // product of two entries of the library's tables, each itself a product
    // of two C library values, within 20u; its product with the odd half
    // within sqrt 5 u more; the last sum) are below 32u of |Z[k]| +
    // |Z[h - k]| <= 2 sqrt(h) ||x||2: 64u of sqrt(n) ||x||2 covers them.
    return std::sqrt(2.0) * fft_plan_bound(n / 2) * (1.0 + 0x1p-40) + 64.0 * unit;
}

double fft_plan_bound(std::size_t n)
{
    if (n <= 1)
        return 0.0;
    const fft_layout s = split_of(n);
    if (s.rows > 1)
        return split_bound(s);
    if (own_chirp(n))
        return chirp_bound(split_bound(split_of(smooth_size(2 * n - 1))));
    return library_bound(n);
}
