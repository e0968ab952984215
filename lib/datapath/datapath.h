// One fixed-point FFT datapath, described by generic options: the textbook
// radix-2 datapath (every option at its default), the libraries' (KISS
// FFT, CMSIS-DSP; see presets.h) and pipelined HDL cores, bit for bit.
//
// The transform of n points (a power of two from 2 to dp_most_points)
// runs in S stages, in execution order s = 1 ... S, each of radix 2 or 4
// (radix 4: one stage of radix 2 where log2 n is odd, first or last).  A stage of span m works on
// groups of m points, its butterflies of radix r take inputs h = m / r
// apart; decimation in time: spans r_1, r_1 r_2, ..., the input permuted,
// the twiddles on the butterflies' inputs 1 ... r - 1; in frequency: spans
// n, n / r_1, ..., the input natural, the twiddles on the outputs.  One
// butterfly, with R(v, k) the shift right by k bits under the stage's
// rounding (left for k < 0), O the overflow rule at the stage's width w_s
// and I the inner rule there:
//
//  1. each input x scaled by --input-shift k: R(x, k), or with
//     --input-scale=multiply R(x floor((2^(w-1) - 1) / 2^k), w - 1), w the
//     stage's input width (nothing where k = 0);
//  2. in time: inputs 1 ... r - 1 times their twiddles (step 5);
//  3. radix 2: a + b and a - b; radix 4: u0, u1 = x0 +- x2 and
//     v0, v1 = x1 +- x3, each through I, then on operands shifted by
//     --level-shift (K0 for output 0, KT for the others) z0 = u0 + v0,
//     z2 = u0 - v0, z1 = u1 - j v1, z3 = u1 + j v1 (the inverse exchanges
//     +-j); every add wraps at --adder-width where it is given;
//  4. in frequency: outputs 1 ... r - 1 through I (the multiplier's input
//     register), then times their twiddles;
//  5. the product of x and a twiddle W = c + j g t (the stored c and t; g
//     = +1 for a stored -sin forward or +sin inverse, else -1), P bits
//     (--product-shift) rounded by RP (--round-products): sum:
//     RP(x.re c - g x.im t), RP(x.im c + g x.re t); each: RP(x.re c) -
//     g RP(x.im t), RP(x.im c) + g RP(x.re t); each-term: each signed
//     term rounded, RP(x.re c) + RP(-g x.im t), RP(x.im c) + RP(g x.re t);
//     fused: the exact sums, rounded only in step 6 with P more bits (in
//     time the untwiddled input is scaled by 2^P to match); a twiddle of
//     1, -j, -1 or j in a stage whose --trivial-twiddles is exact is that
//     value itself;
//  6. each output O(R(v, K)), K of --output-shift (K0 for output 0, KT for
//     the others); v the level-2 value or the sum (in time), or z0, the
//     sum, or the product (in frequency).
//
// After the last stage --final-shift (where given) shifts every word, then
// O at w_S; the words are written in --output-order.
//
// Lists.  An option of one value a stage takes a LIST: TERM[,TERM...],
// each TERM a value, a value followed by '*' or a value in brackets.  A
// bracketed term is the value of the radix-2 stage of a radix-4 transform,
// dropped where there is none; the others go to the other stages in
// execution order: one unstarred term alone to all of them, otherwise the
// starred term (one at most) repeated to fill and the rest one stage each
// ("1,0*": 1, then 0; "1/0*,0": 1/0 on all but the last).
#ifndef FFTDATA_DATAPATH_H
#define FFTDATA_DATAPATH_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datapath/kernels.h"
#include "datapath/rules.h"
#include "words/format.h"

// The most points of a transform.
constexpr std::int64_t dp_most_points = std::int64_t{1} << 24;

enum dp_decimation { dp_in_time, dp_in_frequency };
enum dp_place { dp_radix2_first, dp_radix2_last };
// The slots of a radix-4 butterfly's outputs (in time: inputs): k, or 0,
// 2, 1, 3, so that the memory ends (starts) in bit-reversed order.
enum dp_memory { dp_memory_digitrev, dp_memory_bitrev };
enum dp_order { dp_natural, dp_bitrev, dp_digitrev };
enum dp_source { dp_from_files, dp_computed };
// A twiddle's 1.0: 2^(T-1) - 1, 2^(T-1) (saturated to 2^(T-1) - 1), or
// 2^(T-2), exact.
enum dp_scale { dp_scale_max, dp_scale_full, dp_scale_half };
enum dp_sine { dp_sine_minus, dp_sine_plus };
// How a computed twiddle's value is had before its rounding: exact (cos
// and sin themselves), or as a C program computes it in double precision:
// the angle -2 pi k / N in doubles, cos and sin rounded to doubles, the
// product by the scale rounded to a double.
enum dp_math { dp_math_exact, dp_math_double };
enum dp_tables { dp_one_table, dp_table_per_stage };
enum dp_layout { dp_separate, dp_interlaced, dp_packed };
enum dp_inner { dp_inner_none, dp_inner_saturate, dp_inner_wrap };
enum dp_products { dp_sum, dp_each, dp_each_term, dp_fused };
// How the inverse is made: the forward table's twiddles conjugated in the
// products, the inverse's own table (each twiddle rounded from its own
// angle), or the forward transform between the input and the output
// conjugated, or between their parts exchanged.
enum dp_inverse_by { dp_by_twiddles, dp_by_table, dp_by_conjugate, dp_by_swap };

// The names of the choices, in the order of their enumerations.
constexpr const char dp_decimation_names[] = "time|frequency";
constexpr const char dp_place_names[] = "first|last";
constexpr const char dp_memory_names[] = "digitrev|bitrev";
constexpr const char dp_order_names[] = "natural|bitrev|digitrev";
constexpr const char dp_source_names[] = "files|computed";
constexpr const char dp_scale_names[] = "max|full|half";
constexpr const char dp_sine_names[] = "minus|plus";
constexpr const char dp_math_names[] = "exact|double";
constexpr const char dp_tables_names[] = "one|per-stage";
constexpr const char dp_layout_names[] = "separate|interlaced|packed";
constexpr const char dp_inner_names[] = "none|saturate|wrap";
constexpr const char dp_products_names[] = "sum|each|each-term|fused";
constexpr const char dp_inverse_by_names[] = "twiddles|table|conjugate|swap";

// A fraction p / q, q > 0.
struct dp_fraction {
    std::int64_t p = 0;
    std::int64_t q = 1;
};

// The generic options, each at its default the textbook datapath's: a
// radix-2 decimation-in-time FFT of W-bit registers, the twiddles read
// from coefgen's tables, a shift of 1 after every stage rounded half up,
// saturation, the output in natural order.  The per-stage options hold a
// LIST as text (datapath.h's grammar above).  dp_option_rows (options.h)
// names them as the command line takes them.
struct dp_options {
    int radix = 2;
    std::string radices{};  // LIST of radices in execution order, or kissfft; empty: of --radix
    dp_place radix2_stage = dp_radix2_first;
    dp_decimation decimation = dp_in_time;
    dp_memory memory_order = dp_memory_digitrev;
    dp_order output_order = dp_natural;
    int width = 16;              // W: the registers of the input, and of every stage by default
    std::string stage_widths{};  // LIST of w_s; empty: W every stage
    int adder_width = 0;         // every add wraps at this width; 0: exact
    dp_source twiddles = dp_from_files;
    std::string twiddle_width = "16";  // LIST of T
    dp_scale twiddle_scale = dp_scale_max;
    rounding_kind twiddle_round = round_half_away;  // of rounding_names (no add:C)
    dp_fraction twiddle_bias{};                     // added to the scaled value before its rounding
    dp_sine twiddle_sine = dp_sine_minus;
    dp_math twiddle_math = dp_math_exact;
    dp_tables twiddle_tables = dp_one_table;
    dp_layout twiddle_layout = dp_separate;
    fmt_kind twiddle_format = fmt_hex;
    int word = 0;  // bits of a twiddle word, the value in its upper bits; 0: 24 or T if wider
    std::string trivial_twiddles = "multiply";  // LIST of multiply|exact
    std::string input_shift = "0";              // LIST of K
    std::string input_scale = "shift";          // LIST of shift|multiply|radix
    std::string level_shift = "0";              // LIST of K or K0/KT
    std::string output_shift = "1";             // LIST of K or K0/KT
    std::string final_shift = "0";              // K, [K] or [K],K
    std::string round = "half-up";              // LIST of roundings (rules.h)
    std::string products = "sum";               // LIST of sum|each|each-term|fused
    std::string product_shift{};                // LIST of P; empty: T - 1 (T - 2 at scale half)
    std::string round_products{};               // LIST; empty: as round
    overflow_rule overflow = overflow_saturate;
    dp_inner overflow_inner = dp_inner_none;
    dp_inverse_by inverse_by = dp_by_twiddles;
    std::string twiddle_shift = "0";   // LIST of K[:RULE]: the twiddle's parts before the multiply
    std::string twiddled_shift = "0";  // LIST of K[:RULE]: the operand entering the multiplier
    std::string other_shift = "0";     // LIST of K[:RULE]: the untwiddled operand(s)
    std::string other_scale{};         // LIST of C: a fused sum's untwiddled factor; empty: 2^P
    std::string prescale{};            // C,S[,RULE]: every input word R(x C, S) first; empty: none
    std::string scaling = "fixed";     // LIST of fixed|input:T|output:T|block
    std::int64_t twiddle_length = 0;   // L: the table's points, a multiple of N; 0: N
    bool inverse = false;
};

// The kinds of LIST, by their values: widths (2 to 32), shifts (K, -31 to
// 31), pairs (K or K0/KT), product shifts (0 to 64), names of
// --trivial-twiddles, --input-scale, the roundings and --products;
// --final-shift's K, [K] or [K],K; and radices (2 to dp_most_points).
enum dp_list_kind {
    dp_list_widths,
    dp_list_shifts,
    dp_list_pairs,
    dp_list_product_shifts,
    dp_list_trivial,
    dp_list_scales,
    dp_list_roundings,
    dp_list_products,
    dp_list_final,
    dp_list_radices,
    dp_list_constants,
    dp_list_scalings
};

// Scaling decided by the data, a stage's: its shifts as given (fixed);
// its shifts, or none, as some part of some value at its input (input)
// or of its outputs computed without their shifts (output) exceeds T in
// magnitude; or block floating point: its outputs shifted by the least k
// that brings every part within the stage's width.
enum dp_scaling { dp_scaling_fixed, dp_scaling_input, dp_scaling_output, dp_scaling_block };

// --prescale's C,S[,RULE] (C a whole number of 32 bits at most, S 0 to
// 62); false where text is none.
struct dp_prescale {
    bool active = false;
    std::int64_t c = 1;
    int s = 0;
    bool rounded = false;
    rounding round{};
};
bool dp_parse_prescale(const char* text, dp_prescale* p);

// The radices of KISS FFT's factorisation of n, in execution order: n's
// factors 4 while 4 divides it, then 2, then the odd primes from 3 up,
// the last of them the rest of n once a candidate passes the square root
// of n (the first factor the outermost stage, run last).
std::vector<int> dp_kiss_radices(std::int64_t n);

// Whether text is a LIST of that kind, its numbers of any size
// (dp_list_ok), or within their ranges too (dp_list_check: false, with
// what is out of range in *why).  Whether a LIST fits a transform is the
// plan's to say.
bool dp_list_ok(const char* text, dp_list_kind kind);
bool dp_list_check(const char* text, dp_list_kind kind, std::string* why);

// A fraction "P/Q" or a decimal ("0.05"), |f| < 1, Q up to 2^20; false
// where text is none.
bool dp_parse_fraction(const char* text, dp_fraction* f);

// The twiddles of a stage as its butterflies read them: of input (in
// time) or output (in frequency) q and butterfly j, W_m^(qj) as (c, u), u
// = g t (each: t itself); a trivial twiddle of an exact stage as its
// value times 2^P (1 where the stage has no multiplier).
struct dp_stage_twiddles {
    // The entries, for q = 1 ... r - 1: c[0..h), then u[0..h), in the
    // narrowest of the three types that holds them (bytes: 2, 4 or 8).
    int bytes = 4;
    std::vector<std::int16_t> e16;
    std::vector<std::int32_t> e32;
    std::vector<std::int64_t> e64;
    std::int64_t part = 0;  // the largest |c| or |u|
    std::int64_t sum = 0;   // the largest |c| + |u|
    const void* entries() const
    {
        return bytes == 2   ? static_cast<const void*>(e16.data())
               : bytes == 4 ? static_cast<const void*>(e32.data())
                            : static_cast<const void*>(e64.data());
    }
};

// One stage, resolved whole: its LISTs' values, and the kernel's view of
// it (every shift and rule as kernels.h takes it), with its twiddles once
// they are handed in (dp_give_twiddles).
struct dp_stage {
    int radix;
    bool radix2_of_4;   // the radix-2 stage of a radix-4 transform
    std::int64_t span;  // m
    int width_in;       // w_(s-1) (W for the first)
    int width;          // w_s
    int twiddle_width;  // T
    bool exact;         // its trivial twiddles applied exactly
    bool multiplier;    // some twiddle is multiplied (not every one trivial and exact)
    int input_shift;
    bool input_multiply;
    bool input_by_radix;  // --input-scale=radix: by floor((2^(w-1) - 1) / r)
    int level0, levelk;   // radix 4
    int output0, outputk;
    rounding round;
    rounding round_products;
    dp_products products;
    int product_shift;  // P
    int twiddle_shift;  // the twiddle's parts shifted before the multiply, by
    rounding twiddle_shift_round;
    int other_shift;  // the untwiddled operand's (in frequency every input's)
    dp_scaling scaling;
    std::int64_t threshold;  // T of input:T and output:T
    kernel_stage kernel;
    // Where the scaling is the data's: the kernel with no shift (input,
    // level, output), and what makes an output shift of k (its rounding,
    // the fused products' bits more).
    kernel_stage unshifted;
    rounding output_round;
    int output_extra0, output_extrak;
    std::shared_ptr<const dp_stage_twiddles> twiddles;
    // The lanes of kernel and unshifted with these twiddles, chosen once
    // where they are handed in (dp_stage_lanes): of lanes_for alone, for a
    // stage given another's twiddles chooses again.
    const dp_stage_twiddles* lanes_for = nullptr;
    kernel_lanes_of lanes, unshifted_lanes;
};

// The twiddles' convention: how a computed table is made, and how the
// files hold one.
struct dp_convention {
    dp_source source = dp_from_files;
    dp_scale scale = dp_scale_max;
    rounding round = round_with(round_half_away);
    dp_fraction bias{};
    dp_sine sine = dp_sine_minus;
    dp_math math = dp_math_exact;
    dp_tables tables = dp_one_table;
    dp_layout layout = dp_separate;
    fmt_kind format = fmt_hex;
    int word = 0;
};

// The split stage of a real-input transform (split.h).
struct dp_real;

// A transform, resolved whole: its stages in execution order and what is
// done around them.  Running it needs nothing else.
struct dp_plan {
    std::int64_t n = 0;
    std::vector<dp_stage> stages;
    int width = 16;  // W, of the input words
    bool dif = false;
    bool inverse = false;
    bool bitrev_slots = false;  // --memory-order=bitrev
    bool radix2 = true;         // every stage of radix 2
    dp_order output_order = dp_natural;
    overflow_rule overflow = overflow_saturate;
    int final_shift = 0;
    rounding final_round{};
    dp_prescale prescale{};  // of the input words, before the first stage
    int adder_width = 0;     // for the notes
    dp_inner inner = dp_inner_none;
    dp_convention convention;
    std::int64_t twiddle_length = 0;  // L (N where none was given)
    // The inverse's own twiddles (--inverse-by=table); or what is done
    // around a forward transform (conjugate, swap) where inverse is false.
    bool own_table = false;
    dp_inverse_by around = dp_by_twiddles;
    // A real-input transform of 2n points: its split stage after the
    // stages (forward) or before them (inverse); none for a complex one.
    std::shared_ptr<const dp_real> real;
};

// The plan of an n-point transform under o; false, with what is wrong in
// *why, where o does not describe one (n not a power of two from 2 to
// dp_most_points, a LIST that does not fit the stages, ...).  Its stages
// have no twiddles yet.
bool dp_plan_of(const dp_options& o, std::int64_t n, dp_plan* plan, std::string* why);

// A table of twiddles a plan reads from files: of stage (1 ... S), or
// the one table of W_n^k (stage 0); count pairs (c, t) of bits bits.
struct dp_table_need {
    int stage;
    std::size_t count;
    int bits;
};
std::vector<dp_table_need> dp_tables_needed(const dp_plan& plan);

// A table as read: the stored values, c[i] and t[i] (of 32 bits at most).
struct dp_table {
    std::vector<std::int32_t> c, t;
};

// Hands the plan its twiddles: computed by the convention, or from the
// tables read (one a need of dp_tables_needed, in its order).  false,
// with why, where they cannot be had.
bool dp_give_twiddles(dp_plan* plan, const std::vector<dp_table>& tables, std::string* why);

// A stage's kernel k with its twiddles t; and the lanes of the stage's
// kernels with its twiddles, chosen (dp_stage::lanes_for).
kernel_stage dp_with_twiddles(const kernel_stage& k, const dp_stage_twiddles& t);
void dp_stage_lanes(dp_stage* s);

// The stored (c, t) of W_n^k (0 <= k < n) under o's convention at bits
// bits; false, with why, where the rounding cannot be decided (none is
// known to be so).
bool dp_computed_twiddle(const dp_options& o, int bits, std::int64_t k, std::int64_t n,
                         std::int64_t* c, std::int64_t* t, std::string* why);

// Of a stage: how many values its rules brought into range.
struct dp_counts {
    std::int64_t outputs = 0;  // by --overflow, at the stage's outputs
    std::int64_t inner = 0;    // by --overflow-inner
    std::int64_t adders = 0;   // wrapped at --adder-width
};

struct dp_result {
    std::vector<dp_counts> stages;  // one a stage, in execution order
    dp_counts final_shift;          // of --final-shift's words
    dp_counts split;                // of a real-input transform's split stage
    dp_counts real_final;           // of its inverse's --real-final-shift
    dp_counts around;               // of --inverse-by=conjugate's negations
    dp_counts prescale;             // of --prescale's words
    // The right shifts each stage applied to its values (input, level and
    // output 0's; where the scaling is the data's, as chosen), and the
    // block exponent: their sum and the final shift's, so that the output
    // approximates the DFT / 2^exponent.
    std::vector<int> shifts;
    int exponent = 0;
    // With overflow_error: the stage whose outputs overflowed (S + 1: the
    // final shift, S + 2: the inverse's conjugation of the output, S + 3: a
    // real-input transform's split, S + 4: its inverse's final shift, -1:
    // --prescale, -2: the inverse's conjugation of the input).
    int refused = 0;
};

// Called with the memory after each stage s (0: the input as the datapath
// holds it before the first stage), in the datapath's order, its words of
// width bits; false ends the run.
using dp_observer = std::function<bool(int s, int width, const std::vector<std::int32_t>& re,
                                       const std::vector<std::int32_t>& im)>;

// What a run tells its caller as it goes: the observer (or none), the
// progress (points done, from any of the threads at once: dp_work(plan)
// in all), and the threads it may take (at most 8).
struct dp_hooks {
    const dp_observer* observer = nullptr;
    std::function<void(std::uint64_t)> progress{};
    int threads = 1;
};

inline std::uint64_t dp_work(const dp_plan& plan)
{
    return static_cast<std::uint64_t>(plan.n) * plan.stages.size();
}

// Runs the plan over re and im (plan.n words each, sign-extended to W
// bits) in place: the output words, of w_S bits, in --output-order, and
// the counts of each stage.  The words and counts are the same for any
// count of threads.  false where an observer ended the run, or
// --overflow=error refused it (result->refused says where; the words are
// then not the output).
bool dp_run(const dp_plan& plan, std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
            dp_result* result, const dp_hooks& hooks = {});

// The options that differ from the defaults, as a shell command line takes
// them ("--radix=4 --decimation=frequency '--input-shift=1,0*' ..."), the
// widths always.
std::string dp_command(const dp_options& o);

#endif
