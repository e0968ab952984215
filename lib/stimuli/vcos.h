// Cosines of a block of doubles, vectorised with SLEEF where it was found
// at build time and the processor has the instructions (AVX2, else SSE2, on
// x86-64; Advanced SIMD on aarch64), otherwise std::cos itself.
//
// The sample loop's words are defined by the C library's cosine, and
// SLEEF's may differ from it in the last places.  A vectorised result is
// therefore used only where an error bound shows that every value the C
// library could have given rounds the same way (smp_sum); elsewhere the
// step is redone with std::cos.  The bound, in units in the last place of
// the result: SLEEF's documented error for its u10 functions (1.0 ULP) plus
// the C library's documented error for cos (glibc: 1 ULP on x86-64 and
// aarch64), times a margin of 4 for the ulps of the two results and of the
// true value, which may lie in neighbouring binades: 8.
#ifndef SAMPGEN_VCOS_H
#define SAMPGEN_VCOS_H

constexpr int vcos_width = 8;  // blocks are whole multiples of this

struct vcos_kernel {
    const char* name;
    void (*fn)(const double* x, double* y, int n);  // n a multiple of vcos_width
    unsigned bound;                                 // ulps from std::cos; 0: it is std::cos
};

// The best kernel of this build and processor.
vcos_kernel vcos_pick();

// std::cos, element by element.
vcos_kernel vcos_libm();

// Whether the processor has AVX2, for the kernels written for it.
bool simd_avx2();

#endif
