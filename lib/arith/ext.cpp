#include "arith/ext.h"

void x_init()
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    // Precision control (bits 8-9) to 64 bits, rounding control (10-11) to
    // nearest; the exception masks are left as they are.
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>((cw & ~0x0F00u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}
