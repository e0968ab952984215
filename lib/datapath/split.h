// The split stage of a real-input FFT, and the merge of its inverse: the
// transform of n real points made from the complex transform of n/2, as
// KISS FFT's kiss_fftr and CMSIS-DSP's arm_rfft do it, described by
// generic options.
//
// Forward, L = n/2: z[j] = x[2j] + i x[2j + 1] goes through the complex
// datapath of L points (datapath.h), Z = its output in natural order; the
// split makes the bins 0 ... L of x from Z:
//
//   X[k] = (a + b) / 2 + S_k (a - b) / 2,   a = Z[k], b = conj Z[L - k],
//
// with S_k = -i W^k, W = e^(-2 pi i / n), indices of Z modulo L.  The
// inverse runs the merge first, Z[k] = (a + b) / 2 + conj(S_k) (a - b) / 2
// with a = X[k], b = conj X[L - k], k = 0 ... L - 1, then the complex
// inverse of L points, whose z[j] are x[2j] + i x[2j + 1].  In fixed point,
// with R(v, K) the shift right by K under its rounding (left for K < 0), O
// the overflow rule (--overflow) at the stage's width and every add
// wrapping at --adder-width where it is given:
//
//  1. each input part scaled: R(v, K) of --split-input-shift, or with
//     --split-input-scale=multiply R(v floor((2^(w-1) - 1) / 2^K), w - 1),
//     w the stage's input width;
//  2. butterfly (KISS FFT): b's imaginary part negated through O, then
//     scaled; e = O(a + b), d = O(a - b), t = O(d S_k) by the products'
//     rule; bin k = O(R(e + t, KT)) and bin L - k = O(R(conj(e - t), KT))
//     (its imaginary part t - e), for k = 1 ... floor(L/2), bin L - k
//     written last;
//     direct (CMSIS-DSP): bin k = O(R(A_k a + B_k b, KT)), A_k = (1 +
//     S_k) / 2 and B_k = (1 - S_k) / 2 (merge: their conjugates), the
//     negation of b exact, the four products of a part rounded by the
//     products' rule, for k = 1 ... L - 1 (merge: 0 ... L - 1);
//  3. the DC and Nyquist bins, by --split-dc: sum, X[0] = O(R(a.re + a.im,
//     K0)) and X[L] = O(R(a.re - a.im, K0)), imaginary parts 0 (a = the
//     scaled Z[0]); merge: Z[0] = O(R(s(O(X[0].re + X[L].re)), K0)) + i
//     O(R(s(O(X[0].re - X[L].re)), K0)), s the input scaling; formula:
//     as the other bins, at k = 0 (and L), shifted by K0;
//  4. the products: P bits of --split-product-shift (default T - 1, T - 2
//     at --split-twiddle-scale=half) rounded by --split-round-products:
//     sum, the exact sum rounded once; each, each product rounded, then
//     added or subtracted; each-term, each product rounded with its sign;
//  5. forward, the bins in the layout of --bins (ideal/real.h), the
//     mirror's imaginary parts negated through O; inverse, the pairs
//     z[j] apart, then every word R(v, K) of --real-final-shift under its
//     own overflow rule (CMSIS-DSP's arm_shift, which saturates).
//
// The coefficients S_k (butterfly) or A_k, B_k (direct), k = 0 ... L,
// are computed by the convention of --split-twiddle-width (T),
// --split-twiddle-scale, --split-twiddle-round and --split-twiddle-bias
// from their exact values, each part its own rounding of its own value
// (the merge's, of the conjugates' values), or read from files; or (the
// butterfly's, --split-twiddles=double) in double precision step by step
// as kiss_fftr_alloc does: the phase -pi (k / L + 1/2) (the inverse's
// +), its cosine and sine rounded to the nearest double, times the scale,
// the rounding then of that double, a rule of halves as floor(y + 1/2)
// in double.
//
// Every --split option takes one value for both directions, or two, the
// forward's and the inverse's, with a comma between them; a shift value
// may carry its own rounding, K:RULE (and a pair K0/KT:RULE both).  The
// stage's rounding is --split-round, by default the last stage's --round.
#ifndef FFTDATA_SPLIT_H
#define FFTDATA_SPLIT_H

#include <cstdint>
#include <string>
#include <vector>

#include "datapath/datapath.h"
#include "datapath/rules.h"
#include "ideal/real.h"

enum split_form { split_butterfly, split_direct };
enum split_dc { split_dc_sum, split_dc_formula };

// The coefficients: computed from their exact values, read from files, or
// computed in double precision as KISS FFT's kiss_fftr_alloc computes its
// super-twiddles (the butterfly's S_k).
enum split_twiddles { split_tw_computed, split_tw_files, split_tw_double };

constexpr const char split_form_names[] = "butterfly|direct";
constexpr const char split_twiddle_names[] = "computed|files|double";
constexpr const char split_dc_names[] = "sum|formula";

// The options of a real-input transform, each as given (text: VALUE or
// FORWARD,INVERSE; empty: the default named).
struct split_options {
    bool real = false;                  // a real-input transform
    real_layout bins = real_half;       // the forward's output
    int inverse_bins = -1;              // the inverse's input (a real_layout); -1: as bins
    std::string form = "butterfly";     // split_form_names
    std::string dc = "sum";             // split_dc_names
    int twiddles = 0;                   // of split_twiddle_names
    std::string twiddle_width{};        // T; empty: the last of --twiddle-width
    std::string twiddle_scale{};        // dp_scale_names; empty: as --twiddle-scale
    std::string twiddle_round{};        // a rounding but add:C; empty: as --twiddle-round
    std::string twiddle_bias = "0";     // P/Q or a decimal
    std::string input_shift = "0";      // K[:RULE]
    std::string input_scale = "shift";  // shift|multiply
    std::string output_shift{};         // K[:RULE] or K0/KT[:RULE]; empty: 0, or the schedule's
    std::string products = "sum";       // sum|each|each-term
    std::string product_shift{};        // P; empty: T - 1 (T - 2 at scale half)
    std::string round{};                // the stage's rounding; empty: the last --round
    std::string round_products{};       // empty: as round
    int final_shift = 0;                // --real-final-shift: the inverse's output
    int final_overflow = -1;            // an overflow_rule; -1: as --overflow
};

// Whether text is a value of the --split option of that name ("split",
// "split-dc", ...): VALUE or FORWARD,INVERSE.
bool split_value_ok(const char* option, const char* text);

// One direction's split stage, resolved.
struct split_stage {
    bool inverse = false;
    std::int64_t n = 0;  // real points; L = n / 2
    real_layout layout = real_half;
    split_form form = split_butterfly;
    split_dc dc = split_dc_sum;
    int width_in = 16;  // of its inputs
    int width = 16;     // of its outputs and registers
    int input_shift = 0;
    bool input_multiply = false;
    rounding input_round{};
    int output0 = 0, outputk = 0;
    rounding round0{}, roundk{};
    dp_products products = dp_sum;
    int product_shift = 15;
    rounding round_products{};
    overflow_rule overflow = overflow_saturate;
    int adder_width = 0;  // 0: exact
    int final_shift = 0;
    overflow_rule final_overflow = overflow_saturate;
    rounding final_round{};
    int final_width = 16;  // of the inverse's output: the complex inverse's (the caller's to set)
    // The coefficients' convention.
    split_twiddles twiddles = split_tw_computed;
    int twiddle_width = 16;
    dp_scale twiddle_scale = dp_scale_max;
    rounding_kind twiddle_round = round_half_away;
    dp_fraction twiddle_bias{};
};

// The split stage of n real points (even, from 2) in the direction of
// o.inverse, under the datapath o whose complex part it joins; width_in
// and width as above (forward: the complex output's width both; inverse:
// the input's words and o.width).  false, with why, where the options
// describe none.
bool split_plan_of(const split_options& s, const dp_options& o, std::int64_t n, int width_in,
                   int width, split_stage* st, std::string* why);

// The coefficients of k = 0 ... L as the stage multiplies by them (c the
// real part, t the imaginary): butterfly S_k; direct A_k then B_k (2 (L +
// 1) entries); the merge's, their conjugates (computed: each rounded from
// its own value; from files: the stored values, imaginary parts negated).
struct split_tables {
    std::vector<std::int64_t> c;
    std::vector<std::int64_t> t;
};

// The computed coefficients of the stage; false, with why, where a value
// lies too near a rounding boundary to be decided (none is known to).
bool split_computed(const split_stage& st, split_tables* tables, std::string* why);

// The names of the files of the coefficients, without extension: the
// real and imaginary parts of S (split_real, split_imag) or of A and B
// (split_a_real, split_a_imag, split_b_real, split_b_imag).
std::vector<std::string> split_file_names(const split_stage& st);

// What the stage's rules brought into range.
struct split_counts {
    std::int64_t outputs = 0;  // by --overflow, in the stage
    std::int64_t final = 0;    // by --real-final-overflow, at the inverse's final shift
};

// Forward: Z (re, im: n/2 words) into the bins of the layout, in place.
// Inverse: the bins 0 ... n/2 (n/2 + 1 words, unpacked) into Z, n/2 words.
// false where --overflow=error refused a value (the words are then not
// the output).
bool split_run(const split_stage& st, const split_tables& tables, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im, split_counts* counts);

// The inverse's output: the complex inverse's n/2 words apart, x[2j] =
// re[j], x[2j + 1] = im[j], into re (n words; im emptied), each then
// shifted by --real-final-shift under its rule.  false where that rule is
// error and refused a value.
bool split_final(const split_stage& st, std::vector<std::int32_t>* re,
                 std::vector<std::int32_t>* im, split_counts* counts);

// The split's right shifts of the output's scale, where its gain is 2^-k
// (scale.h): its input and output shifts of bins 1 ... N/2 - 1, less one
// for the butterfly's (a + b), twice the bin; the direct form's
// coefficients' 1.0 over 2^P; the inverse's halving of the complex
// inverse's sum (z of N/2 points) and its final shift.
int split_shift(const split_stage& st);

// The options that differ from the defaults, as a command line gives
// them ("--real --bins=full --split=direct ...").
std::string split_command(const split_options& s);

// --- The split as a stage of the plan (datapath.h) ------------------------

// A plan's split stage: resolved, with its coefficients (computed by the
// plan, or handed in with the twiddles: dp_give_twiddles), and what a
// complex part of one point does (n = 2: no stage, its one butterfly of
// radix 1 multiplying by floor((2^(W-1) - 1) / 1) where the datapath's
// --input-scale is multiply, as a butterfly of radix r does by
// floor((2^(W-1) - 1) / r)).
struct dp_real {
    split_stage stage;
    split_tables tables;
    bool one_multiply = false;
    rounding one_round{};
};

// The plan of a real-input transform of n points (even, from 2): the
// complex part of n/2 points under o (dp_plan_of; plan->n is n/2) and the
// split stage of s, in o.inverse's direction.  false, with why, where they
// describe none.
bool dp_real_plan_of(const dp_options& o, const split_options& s, std::int64_t n, dp_plan* plan,
                     std::string* why);

// The split's tables a plan reads from files (dp_tables_needed): stage -1
// (S, or A) and -2 (B), n/2 + 1 pairs each.
void split_tables_needed(const dp_plan& plan, std::vector<dp_table_need>* needs);

// Hands the split its tables as read (those of the needs above, in their
// order): the merge's the stored values' conjugates.
void split_give_tables(dp_plan* plan, const std::vector<dp_table>& tables, std::size_t first);

// dp_run of a plan with a split stage: forward, the n real words of re in
// pairs through the complex part, then the split, the bins of the layout
// into re and im; inverse, the bins of the layout (re, im) merged, the
// complex inverse, the n real words into re (im emptied) after
// --real-final-shift.  The split's counts in result->split, the final
// shift's in result->real_final; --overflow=error refuses at the split
// with result->refused = S + 3, at the final shift S + 4; result->exponent
// adds the split's shifts to the complex part's.
bool dp_real_run(const dp_plan& plan, std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
                 dp_result* result, const dp_hooks& hooks);

#endif
