/*
 * Computes blocks of words of the exact signal, a sum of cosines whose phases are stepped as
 * integer remainders, so no error builds up along the run. exact_block sets the phase of each wave
 * directly at sample n0, then hands the phases to a generic or an AVX2 loop. Both loops take up to
 * 64 samples at a time, add the waves in the same order and leave scaling, rounding and clamping
 * to exact_word. They must keep the same double operations in the same order, or their words could
 * differ in the last bit.
 */
#include "stimuli/exact.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "arith/bits.h"

// Rounds to nearest with halves away from zero, then clamps to width bits. At width 16 with one
// wave and no guard, a sum of 1 scales to 32768 and is clamped to 32767, while -1 gives -32768.
// waves must be at least 1 and width at most 32.
std::int32_t exact_word(double sum, int16_t waves, int16_t guard, int width)
{
    // sum x 2^(width - 1) x 2^-guard is exact unless it underflows, and then
    // far below a half; the quotient is the one rounding.
    const double v =
        std::ldexp(sum, width - 1 - (guard > 0 ? guard : 0)) / static_cast<double>(waves);
    // Splitting off the fraction avoids adding 0.5 to v, which could itself round up: the largest
    // double below 0.5 would become 1.
    const double n = std::trunc(v);
    const double f = v - n;  // exact, with the sign of v
    double q = n;
    if (f >= 0.5)
        q += 1.0;
    else if (f <= -0.5)
        q -= 1.0;
    const double top = std::ldexp(1.0, width - 1);
    if (q > top - 1.0)
        q = top - 1.0;
    if (q < -top)
        q = -top;
    return static_cast<std::int32_t>(q);
}

namespace {

// Must stay a multiple of 4, so that a padded group in block_avx2 still fits its arrays.
constexpr int sub = 64;  // sample times computed together

// The fractions of a turn of one wave for sub samples, stepping its phase.
inline void turns(exact_phase* p, int m, double* x)
{
    // The fraction is taken before the step, so the first one belongs to the current sample and p
    // is left at the next group's start. With r below d and step no larger than d, one subtraction
    // brings r back below d.
    for (int k = 0; k < m; ++k) {
        x[k] = static_cast<double>(static_cast<std::int64_t>(p->r)) * p->inv;
        p->r += p->step;
        if (p->r >= p->d)
            p->r -= p->d;
    }
}

void block_generic(exact_phase ph[], int16_t waves, int16_t guard, int width, int n,
                   std::int32_t* words)
{
    double x[sub];
    double sum[sub];
    for (int base = 0; base < n; base += sub) {
        const int m = n - base < sub ? n - base : sub;
        for (int k = 0; k < m; ++k)
            sum[k] = 0.0;
        // Waves are the outer loop, yet each sum still receives them in the order 0, 1, 2, so its
        // roundings match adding them sample by sample.
        for (int i = 0; i < waves; ++i) {
            turns(&ph[i], m, x);
            for (int k = 0; k < m; ++k)
                sum[k] += turn_cos(x[k]);
        }
        for (int k = 0; k < m; ++k)
            words[base + k] = exact_word(sum[k], waves, guard, width);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// One Horner step p z + k, as turn_cos takes it.
__attribute__((target("avx2"), always_inline)) inline __m256d horner4(__m256d p, __m256d z,
                                                                      double k)
{
    // Multiply and add stay separate, with two roundings; a fused step would round once and could
    // change the last bit.
    return _mm256_add_pd(_mm256_mul_pd(p, z), _mm256_set1_pd(k));
}

// turn_cos of four values: both polynomials, each as turn_cos evaluates
// it, and the one of each octant chosen.
__attribute__((target("avx2"), always_inline)) inline __m256d turn_cos4(__m256d x)
{
    const __m256d t = _mm256_mul_pd(x, _mm256_set1_pd(8.0));
    const __m256d of = _mm256_round_pd(t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d y = _mm256_sub_pd(t, of);
    const __m256i o = _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(of));
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i two = _mm256_set1_epi64x(2);
    const __m256i four = _mm256_set1_epi64x(4);
    // The octant o picks the form: odd ones measure back from their far end (1 - y), 1, 2, 5 and 6
    // use the sine, and 2 to 5 are negative. For x = 0.3, t is 2.4, so o = 2 and y = 0.4, giving
    // -sin(0.4 pi / 4), about -0.309.
    const __m256d far = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(o, one), one));
    const __m256d from_sin = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_add_epi64(o, one), two), two));
    const __m256d neg = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_add_epi64(o, two), four), four));
    const __m256d u = _mm256_blendv_pd(y, _mm256_sub_pd(_mm256_set1_pd(1.0), y), far);
    const __m256d a = _mm256_mul_pd(u, _mm256_set1_pd(0.78539816339744830962));
    const __m256d z = _mm256_mul_pd(a, a);
    __m256d ps = _mm256_set1_pd(sin_taylor[0]);
    __m256d pc = _mm256_set1_pd(cos_taylor[0]);
    for (int i = 1; i < taylor_terms; ++i) {
        ps = horner4(ps, z, sin_taylor[i]);
        pc = horner4(pc, z, cos_taylor[i]);
    }
    const __m256d vs = _mm256_add_pd(a, _mm256_mul_pd(a, _mm256_mul_pd(z, ps)));
    const __m256d vc = _mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(z, pc));
    const __m256d v = _mm256_blendv_pd(vc, vs, from_sin);
    return _mm256_xor_pd(v, _mm256_and_pd(neg, _mm256_set1_pd(-0.0)));
}

__attribute__((target("avx2"))) void block_avx2(exact_phase ph[], int16_t waves, int16_t guard,
                                                int width, int n, std::int32_t* words)
{
    alignas(32) double x[sub];
    alignas(32) double sum[sub];
    for (int base = 0; base < n; base += sub) {
        const int m = n - base < sub ? n - base : sub;
        // Rounds m up to whole vectors of four: 5 becomes 8, and 64 stays 64.
        const int padded = (m + 3) / 4 * 4;
        for (int k = 0; k < sub; ++k)
            sum[k] = 0.0;
        for (int i = 0; i < waves; ++i) {
            turns(&ph[i], m, x);
            // The spare lanes get a defined input; their sums are never turned into words.
            for (int k = m; k < padded; ++k)
                x[k] = 0.0;
            for (int k = 0; k < padded; k += 4)
                _mm256_store_pd(
                    sum + k,
                    _mm256_add_pd(_mm256_load_pd(sum + k), turn_cos4(_mm256_load_pd(x + k))));
        }
        for (int k = 0; k < m; ++k)
            words[base + k] = exact_word(sum[k], waves, guard, width);
    }
}
#endif

}  // namespace

void exact_block(float fs, int16_t waves, const float fwv[], int16_t guard, int width,
                 std::uint32_t n0, int n, bool avx2, std::int32_t* words)
{
    exact_phase ph[max_waves] = {};
    for (int i = 0; i < waves; ++i)
        ph[i] = exact_phase_at(fwv[i], fs, n0);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The caller must pass avx2 as true only where the processor has it, since nothing here
    // checks; on other targets the flag is ignored.
    if (avx2) {
        block_avx2(ph, waves, guard, width, n, words);
        return;
    }
#else
    (void)avx2;
#endif
    block_generic(ph, waves, guard, width, n, words);
}
