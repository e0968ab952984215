#include "stimuli/block.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "stimuli/exact.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be done in float");

namespace {

constexpr int sub = 64;  // sample times computed together

// The next m sample times of the time base into tt, padded with zeros to a
// whole number of vectors, and the running sums cs cleared; returns the
// padded length.
inline int sub_times(float* t, float t_smp, int m, float* tt, float* cs)
{
    const int padded = (m + vcos_width - 1) / vcos_width * vcos_width;
    for (int k = 0; k < m; ++k) {
        tt[k] = *t;
        *t = *t + t_smp;
    }
    for (int k = m; k < padded; ++k)
        tt[k] = 0.0f;
    for (int k = 0; k < sub; ++k)
        cs[k] = 0.0f;
    return padded;
}

// One block of the arithmetic of the dialogue, sub sample times at a time:
// the times serially, then wave by wave the phases, their cosines and the
// running sums over all the times at once, each step checked without
// branches and the few steps it refuses settled afterwards the long way.
__attribute__((always_inline)) inline void
default_kernel(const smp_work& w, const smp_job& job, std::int32_t* words, std::uint64_t* fallbacks)
{
    float t = job.t0;
    float tt[sub];
    double x[sub];
    double c[sub];
    float cs[sub];
    const std::uint64_t bound = w.cos.bound;
    for (int base = 0; base < job.n; base += sub) {
        const int m = job.n - base < sub ? job.n - base : sub;
        const int padded = sub_times(&t, w.t_smp, m, tt, cs);
        for (int i = 0; i < w.waves; ++i) {
            const double near = w.rate[i].near;
            bool phases_clear = true;
            for (int k = 0; k < padded; ++k) {
                const double p = near * static_cast<double>(tt[k]);
                phases_clear &= float_clear(p, 3);
                x[k] = static_cast<double>(static_cast<float>(p));
            }
            if (!phases_clear)
                for (int k = 0; k < m; ++k)
                    x[k] = static_cast<double>(smp_phase_at(w.rate[i], tt[k]));
            w.cos.fn(x, c, padded);
            bool sums_clear = true;
            for (int k = 0; k < m; ++k) {
                const double sum = c[k] + static_cast<double>(cs[k]);
                const bool clear = sum_clear(c[k], sum, bound);
                sums_clear &= clear;
                // A refused sum keeps the running sum before it, for the
                // long way below.
                cs[k] = clear ? static_cast<float>(sum) : cs[k];
                c[k] = clear ? 0.0 : 1.0;
            }
            if (!sums_clear) {
                for (int k = 0; k < m; ++k) {
                    if (c[k] == 0.0)
                        continue;
                    double ck = 0.0;
                    if (bound != 0) {
                        // Undecided: this wave's step exactly as the scalar loop.
                        ++*fallbacks;
                        ck = std::cos(x[k]);
                    } else {
                        ck = std::cos(x[k]);
                    }
                    cs[k] = smp_add(ck, cs[k]);
                }
            }
        }
        // The quotients, as smp_scale takes them.
        bool words_clear = true;
        for (int k = 0; k < m; ++k) {
            const double q = static_cast<double>(cs[k]) * 32768.0 * w.d_inv;
            words_clear &= float_clear(q, 3);
            float f = static_cast<float>(q);
            f = f > 32767.0f ? 32767.0f : f;
            words[base + k] = static_cast<int16_t>(static_cast<std::int32_t>(f));
        }
        if (!words_clear)
            for (int k = 0; k < m; ++k)
                words[base + k] = smp_scale(cs[k], w.d, w.d_inv);
    }
}

void default_block_generic(const smp_work& w, const smp_job& job, std::int32_t* words,
                           std::uint64_t* fallbacks)
{
    default_kernel(w, job, words, fallbacks);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same kernel with the three checked loops written for AVX2, four
// doubles at a time: the same operations in the same order on each value,
// and the same tests, so the same bytes.

#define AVX2 __attribute__((target("avx2"), always_inline)) inline

// a < b and a > b as unsigned 64-bit integers, lane by lane.
AVX2 __m256i lt_u64(__m256i a, __m256i b)
{
    const __m256i sign = _mm256_set1_epi64x(INT64_MIN);
    return _mm256_cmpgt_epi64(_mm256_xor_si256(b, sign), _mm256_xor_si256(a, sign));
}

AVX2 __m256i gt_u64(__m256i a, __m256i b) { return lt_u64(b, a); }

// float_clear, lane by lane: all ones where clear.
AVX2 __m256i clear4(__m256d s, __m256i slack)
{
    const __m256i bits = _mm256_castpd_si256(s);
    const __m256i low = _mm256_set1_epi64x(std::int64_t{1023 - 126} << 52);
    const __m256i span = _mm256_set1_epi64x(std::int64_t{128 + 126} << 52);
    const __m256i below = _mm256_set1_epi64x((std::int64_t{1} << 29) - 1);
    const __m256i half = _mm256_set1_epi64x(std::int64_t{1} << 28);
    const __m256i mag = _mm256_and_si256(bits, _mm256_set1_epi64x(INT64_MAX));
    const __m256i normal = lt_u64(_mm256_sub_epi64(mag, low), span);
    const __m256i dist =
        _mm256_sub_epi64(_mm256_and_si256(bits, below), _mm256_sub_epi64(half, slack));
    const __m256i clear = gt_u64(dist, _mm256_add_epi64(slack, slack));
    return _mm256_and_si256(normal, clear);
}

// sum_clear, lane by lane.
AVX2 __m256i sum_clear4(__m256d c, __m256d s, std::uint64_t bound)
{
    const __m256i field = _mm256_set1_epi64x(0x7FF);
    const __m256i ec = _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(c), 52), field);
    const __m256i es = _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(s), 52), field);
    const __m256i zero = _mm256_setzero_si256();
    __m256i shift = _mm256_add_epi64(_mm256_sub_epi64(ec, es), _mm256_set1_epi64x(21));
    const __m256i valid = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi64(ec, zero), _mm256_cmpeq_epi64(es, zero)),
                        _mm256_cmpgt_epi64(shift, _mm256_set1_epi64x(41))),
        _mm256_set1_epi64x(-1));
    shift = _mm256_and_si256(shift, _mm256_cmpgt_epi64(shift, _mm256_set1_epi64x(-1)));
    const __m256i slack = _mm256_add_epi64(
        _mm256_srli_epi64(
            _mm256_sllv_epi64(_mm256_set1_epi64x(static_cast<std::int64_t>(bound)), shift), 21),
        _mm256_set1_epi64x(2));
    return _mm256_and_si256(valid, clear4(s, slack));
}

#undef AVX2

__attribute__((target("avx2"))) void default_block_avx2(const smp_work& w, const smp_job& job,
                                                        std::int32_t* words,
                                                        std::uint64_t* fallbacks)
{
    float t = job.t0;
    alignas(32) float tt[sub];
    alignas(32) double x[sub];
    alignas(32) double c[sub];
    alignas(32) float cs[sub];
    alignas(32) std::int32_t q32[sub] = {};
    const std::uint64_t bound = w.cos.bound;
    const __m256i three = _mm256_set1_epi64x(3);
    for (int base = 0; base < job.n; base += sub) {
        const int m = job.n - base < sub ? job.n - base : sub;
        const int padded = sub_times(&t, w.t_smp, m, tt, cs);
        for (int i = 0; i < w.waves; ++i) {
            const __m256d near = _mm256_set1_pd(w.rate[i].near);
            __m256i clear = _mm256_set1_epi64x(-1);
            for (int k = 0; k < padded; k += 4) {
                const __m256d p = _mm256_mul_pd(near, _mm256_cvtps_pd(_mm_load_ps(tt + k)));
                clear = _mm256_and_si256(clear, clear4(p, three));
                _mm256_store_pd(x + k, _mm256_cvtps_pd(_mm256_cvtpd_ps(p)));
            }
            if (_mm256_movemask_pd(_mm256_castsi256_pd(clear)) != 0xF)
                for (int k = 0; k < m; ++k)
                    x[k] = static_cast<double>(smp_phase_at(w.rate[i], tt[k]));
            w.cos.fn(x, c, padded);
            __m256i sums = _mm256_set1_epi64x(-1);
            for (int k = 0; k < padded; k += 4) {
                const __m128 old = _mm_load_ps(cs + k);
                const __m256d ck = _mm256_load_pd(c + k);
                const __m256d sum = _mm256_add_pd(ck, _mm256_cvtps_pd(old));
                const __m256i ok = sum_clear4(ck, sum, bound);
                sums = _mm256_and_si256(sums, ok);
                // A refused sum keeps the running sum before it (exact in
                // double and back), for the long way below.
                const __m256d kept =
                    _mm256_blendv_pd(_mm256_cvtps_pd(old), sum, _mm256_castsi256_pd(ok));
                _mm_store_ps(cs + k, _mm256_cvtpd_ps(kept));
                _mm256_store_pd(c + k,
                                _mm256_blendv_pd(_mm256_set1_pd(1.0),
                                                 _mm256_setzero_pd(),
                                                 _mm256_castsi256_pd(ok)));
            }
            if (_mm256_movemask_pd(_mm256_castsi256_pd(sums)) != 0xF) {
                for (int k = 0; k < m; ++k) {
                    if (c[k] == 0.0)
                        continue;
                    if (bound != 0)
                        ++*fallbacks;
                    cs[k] = smp_add(std::cos(x[k]), cs[k]);
                }
            }
        }
        const __m256d scale = _mm256_set1_pd(32768.0);
        const __m256d d_inv = _mm256_set1_pd(w.d_inv);
        const __m128 top = _mm_set1_ps(32767.0f);
        __m256i clear = _mm256_set1_epi64x(-1);
        for (int k = 0; k < padded; k += 4) {
            const __m256d q =
                _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_load_ps(cs + k)), scale), d_inv);
            clear = _mm256_and_si256(clear, clear4(q, three));
            _mm_store_si128(reinterpret_cast<__m128i*>(q32 + k),
                            _mm_cvttps_epi32(_mm_min_ps(_mm256_cvtpd_ps(q), top)));
        }
        for (int k = 0; k < m; ++k)
            words[base + k] = static_cast<int16_t>(q32[k]);
        if (_mm256_movemask_pd(_mm256_castsi256_pd(clear)) != 0xF)
            for (int k = 0; k < m; ++k)
                words[base + k] = smp_scale(cs[k], w.d, w.d_inv);
    }
}
#endif

void default_block(const smp_work& w, const smp_job& job, std::int32_t* words,
                   std::uint64_t* fallbacks)
{
    if (w.waves <= 0) {
        std::memset(words, 0, sizeof(std::int32_t) * static_cast<std::size_t>(job.n));
        return;
    }
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (w.avx2) {
        default_block_avx2(w, job, words, fallbacks);
        return;
    }
#endif
    default_block_generic(w, job, words, fallbacks);
}

}  // namespace

// The acceptance of a sum c + csum whose c is within bound ulps of the
// cosine that the C library gives (bound 0: it is that cosine).  The double
// sum s is within half an ulp of its exact value, and c's bound is
// bound x 2^(ec - es) ulps of s, ec and es being the exponents of c and s:
// s gives the model's float if it is clear of every halfway point by that
// much, rounded up, and one more.  Refused: zero and subnormal values, and
// sums that cancel more than 20 binades of c.
bool sum_clear(double c, double s, std::uint64_t bound)
{
    std::uint64_t cb = 0;
    std::uint64_t sb = 0;
    std::memcpy(&cb, &c, sizeof cb);
    std::memcpy(&sb, &s, sizeof sb);
    const auto ec = static_cast<std::int64_t>((cb >> 52) & 0x7FFu);
    const auto es = static_cast<std::int64_t>((sb >> 52) & 0x7FFu);
    const std::int64_t shift = ec - es + 21;  // in [0, 41] where accepted
    const bool valid = ec != 0 && es != 0 && shift <= 41;
    const std::uint64_t slack =
        ((bound << static_cast<unsigned>(shift < 0 ? 0 : shift & 63)) >> 21) + 2;
    return valid && float_clear(s, slack);
}

smp_work smp_work_of(bool exact, float fsmp, int16_t waves, const float fwv[], int16_t guard,
                     const data_format& format, std::uint64_t count, vcos_kernel cos)
{
    smp_work w = {};
    w.exact = exact;
    w.waves = waves;
    w.format = format;
    w.count = count;
    w.cos = cos;
    w.avx2 = simd_avx2();
    w.fs = fsmp;
    w.guard = guard;
    // 2 to the guard bits; from max_guard on every sample is 0 all the same.
    std::int32_t div_mod = 1;
    for (int i = 0; i < guard && i < max_guard; ++i)
        div_mod *= 2;
    for (int i = 0; i < waves && i < max_waves; ++i) {
        w.fwv[i] = fwv[i];
        w.rate[i] = smp_rate_of(fwv[i]);
    }
    w.d = waves * div_mod;
    w.d_inv = waves > 0 ? 1.0 / w.d : 0.0;
    w.t_smp = smp_period(fsmp);
    return w;
}

void smp_block(const smp_work& w, const smp_job& job, std::int32_t* words, std::uint64_t* fallbacks)
{
    if (!w.exact) {
        default_block(w, job, words, fallbacks);
        return;
    }
    exact_block(w.fs,
                w.waves,
                w.fwv,
                w.guard,
                w.format.width,
                static_cast<std::uint32_t>(job.n0),
                job.n,
                w.avx2,
                words);
}

namespace {

// The lines of a block's words packed, re[k] and im[k] (zeros where im is
// null) a line.
std::size_t packed_text(const smp_work& w, const smp_job& job, const std::int32_t* re,
                        const std::int32_t* im, char* text)
{
    std::int32_t pairs[2 * block_len];
    const auto n = static_cast<std::size_t>(job.n);
    for (std::size_t k = 0; k < n; ++k) {
        pairs[2 * k] = re[k];
        pairs[2 * k + 1] = im != nullptr ? im[k] : 0;
    }
    return fmt_lines(w.format, pairs, n, w.line0 + job.n0, w.count, text);
}

}  // namespace

std::size_t smp_block_text(const smp_work& w, const smp_job& job, char* text,
                           std::uint64_t* fallbacks)
{
    std::int32_t words[block_len];
    smp_block(w, job, words, fallbacks);
    if (w.format.packed)
        return packed_text(w, job, words, nullptr, text);
    return fmt_lines(
        w.format, words, static_cast<std::size_t>(job.n), w.line0 + job.n0, w.count, text);
}

void smp_stim_text(const smp_work& w, const smp_job& job, char* text, std::size_t* len,
                   char* text_im, std::size_t* len_im, std::uint64_t* clamped)
{
    std::int32_t re[block_len];
    std::int32_t im[block_len];
    const auto n = static_cast<std::size_t>(job.n);
    stim_block(*w.stim, w.format.width, static_cast<std::uint32_t>(job.n0), job.n, re, im, clamped);
    if (w.format.packed) {
        *len = packed_text(w, job, re, w.stim->complex ? im : nullptr, text);
        *len_im = 0;
        return;
    }
    *len = fmt_lines(w.format, re, n, w.line0 + job.n0, w.count, text);
    *len_im = w.stim->complex ? fmt_lines(w.format, im, n, w.line0 + job.n0, w.count, text_im) : 0;
}
