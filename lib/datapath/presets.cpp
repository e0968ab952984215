#include "datapath/presets.h"

#include <cstring>

#include "arith/bits.h"

namespace {

// KISS FFT with FIXED_POINT of that many bits: in time by its recursion,
// its own factors (4s, a 2, then odd primes; the first the outermost,
// run last: a radix-2 stage first where log2 N is odd), radix 3, 5 and
// the generic butterfly in its own forms; every input of a butterfly
// divided by its radix through a multiplication by floor((2^(W-1) - 1) /
// r) rounded half up; each part of a product rounded once, half up;
// every add kept in a W-bit variable (wrapping); the twiddles floor(0.5 +
// (2^(W-1) - 1) cos) and the same of -sin, W^0 multiplied too, as C
// computes them in doubles (which decides the ties, sin = 1/2), the
// inverse's of its own angles.
dp_options kiss(int bits)
{
    return {.radices = "kissfft",
            .width = bits,
            .twiddles = dp_computed,
            .twiddle_width = std::to_string(bits),
            .twiddle_round = round_half_up,
            .twiddle_math = dp_math_double,
            .input_scale = "radix",
            .output_shift = "0",
            .overflow = overflow_wrap,
            .overflow_inner = dp_inner_wrap,
            .inverse_by = dp_by_table};
}

// CMSIS-DSP's conventions, Q15 or Q31: registers of 16 or 32 bits, in
// frequency, the last stage without a multiplier; the twiddles floor(2^(T-1)
// x) (Q31: with 1/20 added before the floor), 1.0 saturated, the table
// holding +sin; every shift a floor, the products' of T bits; the stores
// wrapping (and in Q31's C code every add, at 32 bits).
dp_options cmsis(bool q31)
{
    return {.decimation = dp_in_frequency,
            .width = q31 ? 32 : 16,
            .adder_width = q31 ? 32 : 0,
            .twiddles = dp_computed,
            .twiddle_width = q31 ? "32" : "16",
            .twiddle_scale = dp_scale_full,
            .twiddle_round = round_floor,
            .twiddle_bias = q31 ? dp_fraction{1, 20} : dp_fraction{},
            .twiddle_sine = dp_sine_plus,
            .trivial_twiddles = "multiply*,exact",
            .round = "floor",
            .product_shift = q31 ? "32" : "16",
            .round_products = "floor",
            .overflow = overflow_wrap,
            .overflow_inner = dp_inner_wrap};
}

// CMSIS-DSP's radix-2 routines (arm_cfft_radix2_q15, _q31): the first
// stage's inputs halved, every stage but the last halving its sum and
// (through the product's shift) its difference; Q15: each product floored
// on its own; Q31: each term rounded half up with its sign.
dp_options cmsis_radix2(bool q31)
{
    dp_options o = cmsis(q31);
    o.input_shift = "1,0*";
    o.output_shift = "1/0*,0";
    o.products = q31 ? "each-term" : "each";
    if (q31)
        o.round_products = "half-up";
    return o;
}

// CMSIS-DSP's radix-4 routines, and arm_cfft_q15 / _q31, which put a
// radix-2 stage first where log2 N is odd (then double every word): the
// butterfly's middle outputs exchanged so that the memory ends in
// bit-reversed order.
dp_options cmsis_radix4(bool q31, bool mixed)
{
    dp_options o = cmsis(q31);
    o.radix = 4;
    o.memory_order = dp_memory_bitrev;
    if (!q31) {
        // Q15: inputs >> 2 in the first stage; the level-2 operands halved
        // (output 0's, and the first stage's for output 0 alone), output 0
        // halved again in the middle stages, the others by the product's
        // 16-bit shift; the level-1 sums saturate.
        o.input_shift = mixed ? "[1],2,0*" : "2,0*";
        o.level_shift = mixed ? "[0],1/0,1*" : "1/0,1*";
        o.output_shift = mixed ? "[1/0],0,1/0*,0" : "0,1/0*,0";
        o.products = mixed ? "[each],sum" : "sum";
        o.overflow_inner = dp_inner_saturate;
    } else {
        // Q31: inputs >> 4 in the first stage, its products doubled; each
        // product floored by 32 bits on its own; output 0 of the middle
        // stages shifted by 2 at once; nothing saturates.
        o.input_shift = mixed ? "[2],4,0*" : "4,0*";
        o.output_shift = mixed ? "[0/-1],0/-1,2/1*,0" : "0/-1,2/1*,0";
        o.products = mixed ? "[each-term],each" : "each";
        if (mixed)
            o.round_products = "[half-up],floor";
    }
    if (mixed) {
        o.trivial_twiddles = "[multiply],multiply*,exact";
        o.final_shift = "[-1]";
    }
    return o;
}

}  // namespace

const std::vector<dp_preset>& dp_presets()
{
    // Made on first use: other files' tables of options name the presets
    // while the program starts.
    static const std::vector<dp_preset> presets = {
        {"textbook-radix2",
         "radix 2 in time, a shift of 1 every stage rounded half up, saturation, coefgen's tables",
         16,
         {},
         2,
         dp_most_points,
         false,
         "the fixed model takes a power of two from 2 to 16777216"},
        {"kissfft-int16",
         "KISS FFT, FIXED_POINT=16: radix 4 in time, inputs divided by the radix, wrapping adds",
         16,
         kiss(16),
         2,
         dp_most_points,
         false,
         "KISS FFT (kissfft-int16) takes 2 to 16777216 points"},
        {"kissfft-int32",
         "KISS FFT, FIXED_POINT=32: as kissfft-int16 at 32 bits",
         32,
         kiss(32),
         2,
         dp_most_points,
         false,
         "KISS FFT (kissfft-int32) takes 2 to 16777216 points"},
        {"cmsis-cfft-q15",
         "CMSIS-DSP arm_cfft_q15: radix 4 in frequency, a radix-2 stage first for odd log2 N",
         16,
         cmsis_radix4(false, true),
         16,
         4096,
         false,
         "arm_cfft_q15 (cmsis-cfft-q15) has tables for a power of two from 16 to 4096"},
        {"cmsis-cfft-radix2-q15",
         "CMSIS-DSP arm_cfft_radix2_q15: radix 2 in frequency, products floored one by one",
         16,
         cmsis_radix2(false),
         16,
         4096,
         false,
         "arm_cfft_radix2_init_q15 (cmsis-cfft-radix2-q15) takes a power of two from 16 to 4096"},
        {"cmsis-cfft-radix4-q15",
         "CMSIS-DSP arm_cfft_radix4_q15: radix 4 in frequency, saturating level-1 sums",
         16,
         cmsis_radix4(false, false),
         16,
         4096,
         true,
         "arm_cfft_radix4_q15 (cmsis-cfft-radix4-q15), of radix-4 stages alone, takes 16, 64, 256, "
         "1024 or 4096"},
        {"cmsis-cfft-q31",
         "CMSIS-DSP arm_cfft_q31: radix 4 in frequency at 32 bits, a radix-2 stage first for odd "
         "log2 N",
         32,
         cmsis_radix4(true, true),
         16,
         4096,
         false,
         "arm_cfft_q31 (cmsis-cfft-q31) has tables for a power of two from 16 to 4096"},
        {"cmsis-cfft-radix2-q31",
         "CMSIS-DSP arm_cfft_radix2_q31: radix 2 in frequency, products rounded term by term",
         32,
         cmsis_radix2(true),
         16,
         4096,
         false,
         "arm_cfft_radix2_init_q31 (cmsis-cfft-radix2-q31) takes a power of two from 16 to 4096"},
        {"cmsis-cfft-radix4-q31",
         "CMSIS-DSP arm_cfft_radix4_q31: radix 4 in frequency, four guard bits, no saturation",
         32,
         cmsis_radix4(true, false),
         16,
         4096,
         true,
         "arm_cfft_radix4_q31 (cmsis-cfft-radix4-q31), of radix-4 stages alone, takes 16, 64, 256, "
         "1024 or 4096"},
    };
    return presets;
}

const dp_preset* dp_preset_named(const char* name)
{
    for (const dp_preset& p : dp_presets())
        if (std::strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

const char* dp_preset_names()
{
    static const std::string names = [] {
        std::string s;
        for (const dp_preset& p : dp_presets()) {
            if (!s.empty())
                s.push_back('|');
            s.append(p.name);
        }
        return s;
    }();
    return names.c_str();
}

bool dp_preset_takes(const dp_preset& p, std::int64_t n, std::string* why)
{
    const bool any = !p.options.radices.empty();
    const bool fits =
        n >= p.least && n <= p.most && (any || is_pow2(n)) && (!p.fours || log2_of(n) % 2 == 0);
    if (!fits)
        *why = p.refusal;
    return fits;
}

std::string dp_preset_command(const dp_preset& p)
{
    return "fftref --model=fixed --input-width=" + std::to_string(p.input_width) + " " +
           dp_command(p.options);
}
