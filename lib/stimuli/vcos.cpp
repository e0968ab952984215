/*
 * Chooses a cosine routine for blocks of doubles and returns it as a function pointer with a name
 * and an error bound. The build settles which vector loops exist; on x86-64 the processor then
 * decides between AVX2 and SSE2.
 */
#include "stimuli/vcos.h"

#include <cmath>

#if defined(FFTDATA_SLEEF)
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif
#include <sleef.h>
#if defined(__x86_64__) && !defined(__AVX2__)
// sleef.h declares its AVX2 functions only where the whole file is built
// for AVX2; this one is called only where the processor has it.
extern "C" __attribute__((target("avx2"))) __m256d Sleef_cosd4_u10avx2(__m256d);
#endif
#endif

namespace {

// Nonzero, since a bound of 0 would declare the vector results to be std::cos's own.
constexpr unsigned sleef_bound = (1 + 1) * 4;

void libm_cos(const double* x, double* y, int n)
{
    for (int i = 0; i < n; ++i)
        y[i] = std::cos(x[i]);
}

#if defined(FFTDATA_SLEEF) && defined(__x86_64__)
__attribute__((target("avx2"))) void avx2_cos(const double* x, double* y, int n)
{
    // Four lanes a step with no scalar tail: n = 6 would read and write x[6], x[7], y[6] and y[7],
    // hence whole multiples of vcos_width.
    for (int i = 0; i < n; i += 4)
        _mm256_storeu_pd(y + i, Sleef_cosd4_u10avx2(_mm256_loadu_pd(x + i)));
}

void sse2_cos(const double* x, double* y, int n)
{
    for (int i = 0; i < n; i += 2)
        _mm_storeu_pd(y + i, Sleef_cosd2_u10sse2(_mm_loadu_pd(x + i)));
}
#elif defined(FFTDATA_SLEEF) && defined(__aarch64__)
void neon_cos(const double* x, double* y, int n)
{
    for (int i = 0; i < n; i += 2)
        vst1q_f64(y + i, Sleef_cosd2_u10advsimd(vld1q_f64(x + i)));
}
#endif

}  // namespace

vcos_kernel vcos_libm() { return {"std::cos", libm_cos, 0}; }

bool simd_avx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Asked of the processor, so the answer holds without SLEEF too.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

vcos_kernel vcos_pick()
{
#if defined(FFTDATA_SLEEF) && defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return {"SLEEF AVX2", avx2_cos, sleef_bound};
    // No test needed: SSE2 belongs to every x86-64 processor.
    return {"SLEEF SSE2", sse2_cos, sleef_bound};
#elif defined(FFTDATA_SLEEF) && defined(__aarch64__)
    return {"SLEEF Advanced SIMD", neon_cos, sleef_bound};
#else
    return vcos_libm();
#endif
}
