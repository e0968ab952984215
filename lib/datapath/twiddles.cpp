// The twiddles of a datapath (datapath.h): computed by a convention, or
// taken from the tables the caller read from the device's files, and laid
// out as the stage loops read them.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "arith/bits.h"
#include "arith/dd.h"
#include "datapath/datapath.h"
#include "datapath/split.h"

namespace {

// floor(v) for v within err of the true value, and whether that is
// decided: false where the true value may lie on the other side of an
// integer.  v.hi - floor(v.hi) is exact; where it lies more than 2^-20 from
// an integer, v.lo (at most 2^-22 for |v| < 2^31) and err (below 2^-60)
// cannot move v across one.  Otherwise v - floor(v.hi) is within 2^-104 of
// |v| < 2^62 of itself, and its leading double within 2^-53 of it: the
// margins are doubled.
bool floor_decided(dd v, double err, std::int64_t* q)
{
    double f = std::floor(v.hi);
    const double frac = v.hi - f;
    if (frac > 0x1p-20 && frac < 1.0 - 0x1p-20) {
        *q = static_cast<std::int64_t>(f);
        return true;
    }
    dd r = dd_sub(v, {f, 0.0});
    if (r.hi < 0.0) {
        f -= 1.0;
        r = dd_add(r, {1.0, 0.0});
    } else if (r.hi >= 1.0) {
        f += 1.0;
        r = dd_sub(r, {1.0, 0.0});
    }
    *q = static_cast<std::int64_t>(f);
    const dd rest = dd_sub({1.0, 0.0}, r);
    return r.hi > 2 * err && rest.hi > 2 * err;
}

// The convention of a computed table at one width.
struct convention {
    int bits;
    std::int64_t scale;  // S
    rounding round;
    dp_fraction bias;
    bool minus;  // the stored imaginary part is -sin
    dp_math math;
    dd bias_dd;  // the bias, within 2^-106 of it (+ 1/2 for the rules of halves)
};

convention convention_of(const dp_convention& o, int bits)
{
    convention c{bits, 0, o.round, o.bias, o.sine == dp_sine_minus, o.math, {}};
    c.bias_dd = dd_div_d({static_cast<double>(c.bias.p), 0.0}, static_cast<double>(c.bias.q));
    // Halves: floor(v + 1/2); an irrational value is never a half, so every
    // rule of halves gives it.  The others: from floor(v), v no integer.
    if (rounding_of_halves(c.round))
        c.bias_dd = dd_add(c.bias_dd, {0.5, 0.0});
    c.scale = o.scale == dp_scale_max    ? (std::int64_t{1} << (bits - 1)) - 1
              : o.scale == dp_scale_full ? std::int64_t{1} << (bits - 1)
                                         : std::int64_t{1} << (bits - 2);
    return c;
}

// v into a table's bits, saturated (rules.h).
std::int64_t saturated(std::int64_t v, int bits)
{
    return static_cast<std::int64_t>(into_width(v, bits, false));
}

// Q(sign S x + b): x = cos (or sin) of 2 pi k / n given twice where it is
// rational (twice != 3), else by its double-double approximations (a
// table's, within 2^-98, then the series', within 2^-100).
bool quantised(const convention& c, int twice, int sign, dd table_x, bool use_series,
               std::int64_t k, std::int64_t n, bool cosine, std::int64_t* q)
{
    if (twice != 3) {
        // (sign S twice q_b + 2 p_b) / (2 q_b): |S| <= 2^31, q_b <= 2^20.
        const std::int64_t a = sign * c.scale * twice * c.bias.q + 2 * c.bias.p;
        *q = saturated(round_divide(a, 2 * c.bias.q, c.round), c.bits);
        return true;
    }
    const double scale = static_cast<double>(c.scale);
    // In doubles first: S x.hi + b is within 2^-20 of S x + b (|S| <= 2^31:
    // the product's rounding 2^-22, S x.lo below 2^-22, b's own and the
    // sum's rounding 2^-53 and 2^-22), and x itself within 2^-98 of the
    // value.  Where that lies more than 2^-16 from an integer, its floor is
    // the value's.
    {
        const double v = (sign < 0 ? -table_x.hi : table_x.hi) * scale + c.bias_dd.hi;
        const double f = std::floor(v);
        const double frac = v - f;
        if (frac > 0x1p-16 && frac < 1.0 - 0x1p-16) {
            *q = saturated(round_from_floor(static_cast<std::int64_t>(f), c.round), c.bits);
            return true;
        }
    }
    // S x + b (+ 1/2), within S 2^-97 + 2^-90 (x's error times S, the
    // product's 6 x 2^-106 of it, the bias's quotient and the sums' 2^-106
    // of theirs).
    const auto value = [&](dd x, double err, std::int64_t* r) {
        const dd v =
            dd_add(dd_mul_d(sign < 0 ? dd_neg(x) : x, static_cast<double>(c.scale)), c.bias_dd);
        return floor_decided(v, err, r);
    };
    std::int64_t r = 0;
    bool ok = value(table_x, scale * 0x1p-97 + 0x1p-90, &r);
    if (!ok && use_series) {
        dd cs = {};
        dd sn = {};
        turn_cos_sin(k, n, &cs, &sn);
        ok = value(cosine ? cs : sn, scale * 0x1p-99 + 0x1p-90, &r);
    }
    *q = saturated(round_from_floor(r, c.round), c.bits);
    return ok;
}

// The doubles nearest to cos and sin of the double angle a = -2 pi k / n
// + d (d its own rounding, tiny): cos a = cos t + sin t' d and sin a =
// -sin t' + cos t d, t' = 2 pi k / n from the circle (each within 2^-98),
// d in double-double (2 pi within 2^-107 of itself); d^2 / 2 below 2^-100.
// Their leading doubles are the nearest but where the value lies within
// that of a midpoint between two doubles (none is known at a twiddle).
void double_cos_sin(const turn_table& circle, std::int64_t k, std::int64_t n, double a, double* c,
                    double* s)
{
    const dd two_pi = {6.283185307179586, 2.4492935982947064e-16};
    const dd exact = dd_div_d(dd_mul_d(two_pi, static_cast<double>(k)), static_cast<double>(n));
    const dd d = dd_add({a, 0.0}, exact);
    const cdd w = turn_at(circle, k * (circle.n / n));  // e^(+2 pi i k / n)
    const dd cs = dd_add(w.re, dd_mul(w.im, d));
    const dd sn = dd_add(dd_neg(w.im), dd_mul(w.re, d));
    *c = cs.hi + cs.lo;
    *s = sn.hi + sn.lo;
}

// R(S x + b) of a double x as a C program gets it: S x rounded to a
// double, b added in doubles, then the rule on that value, exactly: its
// floor and where its fraction lies (0, below a half, a half, above), as
// the quotient by 4 of 4 floor + that class.
std::int64_t quantised_double(const convention& cv, double x)
{
    const double v = static_cast<double>(cv.scale) * x +
                     static_cast<double>(cv.bias.p) / static_cast<double>(cv.bias.q);
    const double f = std::floor(v);
    const double frac = v - f;
    const int part = frac == 0.0 ? 0 : frac < 0.5 ? 1 : frac == 0.5 ? 2 : 3;
    const auto q = static_cast<std::int64_t>(f);
    return saturated(round_divide(4 * q + part, 4, cv.round), cv.bits);
}

// The stored (c, t) of W_n^k by the convention in double precision: the
// angle -2 pi k / n as C computes it (pi the double nearest; -2 pi, times
// k, over n), negated for the inverse's own table.
void computed_double(const convention& cv, const turn_table& circle, std::int64_t k, std::int64_t n,
                     bool own_inverse, std::int64_t* c, std::int64_t* t)
{
    // Where S x + b, x cos or sin in plain doubles from the circle's two
    // entries (within 2^-50 of the value), lies more than 2^-12 from where
    // the rule's result changes, the double of the angle rounds the same
    // (the angle's doubles, -2 pi k / n, within 1.1e-15 of it: cos and sin
    // within that and 2^-53 of the value, S times both below 2^-18): x's
    // rounding is taken.  Elsewhere the angle's own doubles decide.
    const std::int64_t at = k * (circle.n / n);
    const std::int64_t mask = (std::int64_t{1} << circle.shift) - 1;
    const cdd& l = circle.low[static_cast<std::size_t>(at & mask)];
    const cdd& h = circle.high[static_cast<std::size_t>(at >> circle.shift)];
    const bool low = at <= mask;
    const double xr = low ? l.re.hi : h.re.hi * l.re.hi - h.im.hi * l.im.hi;
    const double xi = low ? l.im.hi : h.re.hi * l.im.hi + h.im.hi * l.re.hi;
    const bool halves = rounding_of_halves(cv.round);
    const double bias = static_cast<double>(cv.bias.p) / static_cast<double>(cv.bias.q);
    // The quick result of x, or false where x lies near an edge.
    const auto quick = [&](double x, std::int64_t* q) {
        const double v = static_cast<double>(cv.scale) * x + bias + (halves ? 0.5 : 0.0);
        const double f = std::floor(v);
        const double frac = v - f;
        if (frac < 0x1p-12 || frac > 1.0 - 0x1p-12)
            return false;
        *q = saturated(round_from_floor(static_cast<std::int64_t>(f), cv.round), cv.bits);
        return true;
    };
    const double sn0 = own_inverse ? xi : -xi;  // sin of the angle (its negation's)
    if (quick(xr, c) && quick(cv.minus ? sn0 : -sn0, t))
        return;
    const double pi = 3.141592653589793;
    const double phase = -2 * pi * static_cast<double>(k) / static_cast<double>(n);
    double cs = 0.0;
    double sn = 0.0;
    double_cos_sin(circle, k, n, phase, &cs, &sn);
    if (own_inverse)
        sn = -sn;  // of the negated angle: sin is odd, its rounding too
    *c = quantised_double(cv, cs);
    *t = quantised_double(cv, cv.minus ? sn : -sn);
}

// The stored (c, t) of W_n^k = e^(-2 pi i k / n) by the convention.
bool computed(const convention& cv, const turn_table& circle, std::int64_t k, std::int64_t n,
              std::int64_t* c, std::int64_t* t, std::string* why)
{
    k %= n;
    const cdd w = turn_at(circle, k * (circle.n / n));  // e^(+2 pi i k / n)
    const bool exact = (12 * k) % n == 0;
    const std::int64_t twelfths = exact ? 12 * k / n : 0;
    const int tc = exact ? twice_cos_twelfths(twelfths) : 3;
    const int ts = exact ? twice_cos_twelfths(twelfths - 3) : 3;
    if (!quantised(cv, tc, 1, w.re, true, k, n, true, c) ||
        !quantised(cv, ts, cv.minus ? -1 : 1, w.im, true, k, n, false, t)) {
        *why = "the twiddle of " + std::to_string(k) + "/" + std::to_string(n) +
               " turns lies too near a rounding boundary to be decided";
        return false;
    }
    return true;
}

// The stage's twiddles, twiddle(q, j, &c, &u) of input or output q and
// butterfly j, laid out q major (for q = 1 ... r - 1, c[0..h), then
// u[0..h)) in the narrowest type that holds them: a pass for the largest,
// a pass to write them.
// Then, interleaved, the extra pairs (c, u) of the radix's own
// constants, extra(i, &c, &u) for i < pairs.
template <typename F, typename G>
void pack(std::size_t r, std::size_t h, F twiddle, std::size_t pairs, G extra, dp_stage_twiddles* s)
{
    std::int64_t most = 0;
    const auto see = [&](std::int64_t c, std::int64_t u) {
        const std::int64_t ac = c < 0 ? -c : c;
        const std::int64_t au = u < 0 ? -u : u;
        s->part = std::max({s->part, ac, au});
        s->sum = std::max(s->sum, ac + au);
        most = std::max({most, c < 0 ? -(c + 1) : c, u < 0 ? -(u + 1) : u});
    };
    for (std::size_t q = 1; q < r; ++q)
        for (std::size_t j = 0; j < h; ++j) {
            std::int64_t c = 0;
            std::int64_t u = 0;
            twiddle(q, j, &c, &u);
            see(c, u);
        }
    for (std::size_t i = 0; i < pairs; ++i) {
        std::int64_t c = 0;
        std::int64_t u = 0;
        extra(i, &c, &u);
        see(c, u);
    }
    s->bytes = most < (std::int64_t{1} << 15) ? 2 : most < (std::int64_t{1} << 31) ? 4 : 8;
    const std::size_t count = 2 * (r - 1) * h + 2 * pairs;
    const auto fill = [&](auto* v) {
        using T = typename std::remove_pointer_t<decltype(v)>::value_type;
        v->resize(count);
        T* to = v->data();
        for (std::size_t q = 1; q < r; ++q) {
            T* c_at = to + 2 * (q - 1) * h;
            T* u_at = c_at + h;
            for (std::size_t j = 0; j < h; ++j) {
                std::int64_t c = 0;
                std::int64_t u = 0;
                twiddle(q, j, &c, &u);
                c_at[j] = static_cast<T>(c);
                u_at[j] = static_cast<T>(u);
            }
        }
        for (std::size_t i = 0; i < pairs; ++i) {
            std::int64_t c = 0;
            std::int64_t u = 0;
            extra(i, &c, &u);
            to[2 * (r - 1) * h + 2 * i] = static_cast<T>(c);
            to[2 * (r - 1) * h + 2 * i + 1] = static_cast<T>(u);
        }
    };
    if (s->bytes == 2)
        fill(&s->e16);
    else if (s->bytes == 4)
        fill(&s->e32);
    else
        fill(&s->e64);
}

}  // namespace

bool dp_computed_twiddle(const dp_options& o, int bits, std::int64_t k, std::int64_t n,
                         std::int64_t* c, std::int64_t* t, std::string* why)
{
    dp_convention cv;
    cv.scale = o.twiddle_scale;
    cv.round = round_with(o.twiddle_round);
    cv.bias = o.twiddle_bias;
    cv.sine = o.twiddle_sine;
    cv.math = o.twiddle_math;
    const turn_table circle = turn_table_of(n);
    if (cv.math == dp_math_double) {
        computed_double(convention_of(cv, bits), circle, k % n, n, false, c, t);
        return true;
    }
    return computed(convention_of(cv, bits), circle, k, n, c, t, why);
}

namespace {

// The entries of the one table of W_n^k that the stages read: k below
// 3n/4 (radix 4) or n/2.
std::size_t one_table_count(const dp_plan& plan, std::int64_t n)
{
    const bool two_four =
        std::all_of(plan.stages.begin(), plan.stages.end(), [](const dp_stage& s) {
            return s.radix == 2 || s.radix == 4;
        });
    if (!is_pow2(plan.n) || !two_four)
        return static_cast<std::size_t>(n);
    return static_cast<std::size_t>(!plan.radix2 ? 3 * n / 4 : n / 2);
}

// The stage's own layout: the generic butterfly reads W_m^i, i < m, as
// one block; radix 3, 5 and 8 read W_r^k, 0 < k < r, after their blocks.
bool generic(const dp_stage& s)
{
    return s.radix != 2 && s.radix != 3 && s.radix != 4 && s.radix != 5 && s.radix != 8;
}

bool own_constants(std::size_t r) { return r == 3 || r == 5 || r == 8; }

std::vector<dp_table_need> stage_tables_needed(const dp_plan& plan)
{
    std::vector<dp_table_need> needs;
    if (plan.convention.source != dp_from_files || plan.stages.empty())
        return needs;
    if (plan.convention.tables == dp_one_table) {
        needs.push_back(
            {0, one_table_count(plan, plan.twiddle_length), plan.stages[0].twiddle_width});
        return needs;
    }
    for (std::size_t si = 0; si < plan.stages.size(); ++si) {
        const dp_stage& s = plan.stages[si];
        if (!s.multiplier)
            continue;
        const auto r = static_cast<std::size_t>(s.radix);
        const auto h = static_cast<std::size_t>(s.span) / r;
        needs.push_back({static_cast<int>(si) + 1, (r - 1) * h, s.twiddle_width});
    }
    return needs;
}

}  // namespace

std::vector<dp_table_need> dp_tables_needed(const dp_plan& plan)
{
    // The stages' tables, then the split's (split.h).
    std::vector<dp_table_need> needs = stage_tables_needed(plan);
    split_tables_needed(plan, &needs);
    return needs;
}

bool dp_give_twiddles(dp_plan* plan, const std::vector<dp_table>& tables, std::string* why)
{
    const std::int64_t n = plan->n;
    const std::size_t stages = plan->stages.size();
    const dp_convention& cv = plan->convention;
    // g: the stored imaginary part times g is the twiddle's.
    const int g = (cv.sine == dp_sine_minus) != (plan->inverse && !plan->own_table) ? 1 : -1;
    const bool files = cv.source == dp_from_files;
    const std::vector<dp_table_need> needs = dp_tables_needed(*plan);
    if (tables.size() != needs.size()) {
        *why = "the twiddles: " + std::to_string(needs.size()) + " tables needed, " +
               std::to_string(tables.size()) + " given";
        return false;
    }
    for (std::size_t i = 0; i < needs.size(); ++i)
        if (tables[i].c.size() != needs[i].count || tables[i].t.size() != needs[i].count) {
            *why = "the twiddles: a table of " + std::to_string(needs[i].count) + " pairs needed";
            return false;
        }
    // The split's tables after the stages'.
    split_give_tables(plan, tables, stage_tables_needed(*plan).size());
    // One table of W_n^k, k = 0 ... K - 1, as read.
    const dp_table* one = nullptr;
    if (files && cv.tables == dp_one_table && !plan->stages.empty()) {
        const int bits = plan->stages[0].twiddle_width;
        for (const dp_stage& s : plan->stages)
            if (s.multiplier && s.twiddle_width != bits) {
                *why = "one twiddle table holds values of one width; --twiddle-width gives "
                       "several";
                return false;
            }
        one = &tables[0];
    }
    turn_table circle;
    if (!files)
        circle = turn_table_of(n);
    // The computed entries of the n-point circle, a table a width, each
    // computed once whatever stages use it.
    struct circle_cache {
        convention cv{};
        std::vector<std::int32_t> c, t;
        std::vector<bool> done;
    };
    std::map<int, circle_cache> caches;
    std::size_t next = 0;  // the next stage table of those given
    // The table's stride: W_N^k is entry k L / N of an L-point table.
    const auto wide = static_cast<std::size_t>(plan->twiddle_length / n);
    for (std::size_t si = 0; si < stages; ++si) {
        const dp_stage& s = plan->stages[si];
        const auto r = static_cast<std::size_t>(s.radix);
        const auto h = static_cast<std::size_t>(s.span) / r;
        const auto stride = static_cast<std::size_t>(n / s.span);
        // The stored (c, t) of input or output q of butterfly j: of a table
        // a stage, in use order (radix 2, j = 0 ... h - 1; radix 4, for
        // each j, q = 1, 2, 3).
        const dp_table* own = nullptr;
        circle_cache* cache = nullptr;
        if (s.multiplier && files && cv.tables == dp_table_per_stage) {
            own = &tables[next++];
        } else if (s.multiplier && !files) {
            // The entries k = q j n / m, below 3n/4 (radix 4) or n/2.
            cache = &caches[s.twiddle_width];
            if (cache->c.empty()) {
                const std::size_t most = one_table_count(*plan, n);
                cache->cv = convention_of(cv, s.twiddle_width);
                cache->c.resize(most);
                cache->t.resize(most);
                cache->done.assign(most, false);
            }
            const auto make = [&](std::size_t k) {
                std::int64_t c = 0;
                std::int64_t t = 0;
                if (cache->done[k])
                    return true;
                // The inverse's own table: W_n^-k, its own angle.
                const auto at = static_cast<std::int64_t>(k);
                if (cv.math == dp_math_double)
                    computed_double(cache->cv, circle, at, n, plan->own_table, &c, &t);
                else if (!computed(cache->cv,
                                   circle,
                                   plan->own_table ? (n - at) % n : at,
                                   n,
                                   &c,
                                   &t,
                                   why))
                    return false;
                cache->c[k] = static_cast<std::int32_t>(c);
                cache->t[k] = static_cast<std::int32_t>(t);
                cache->done[k] = true;
                return true;
            };
            if (generic(s)) {
                for (std::size_t i = 0; i < static_cast<std::size_t>(s.span); ++i)
                    if (!make(i * stride))
                        return false;
            } else {
                for (std::size_t q = 1; q < r; ++q)
                    for (std::size_t j = 0; j < h; ++j)
                        if (!make(q * j * stride))
                            return false;
                for (std::size_t q = 1; q < r && own_constants(r); ++q)
                    if (!make(q * static_cast<std::size_t>(n) / r))
                        return false;
            }
        }
        // The twiddles as the butterflies take them: u = g t, or t itself
        // where each product is rounded before its sign is applied; the
        // trivial ones of an exact stage exact, at the products' scale.
        const bool each = s.products == dp_each;
        auto made = std::make_shared<dp_stage_twiddles>();
        const bool exact = s.exact && s.multiplier;
        const bool marked = s.kernel.marked;
        const std::int64_t unit = exact && !marked ? std::int64_t{1} << s.product_shift : 1;
        // A stored part as the multiplier takes it: shifted by --twiddle-shift.
        const auto part = [&](std::int64_t v) {
            return s.twiddle_shift == 0 ? v
                                        : static_cast<std::int64_t>(round_shift(
                                              v, s.twiddle_shift, s.twiddle_shift_round));
        };
        // The entry of W_n^k (k a multiple of the stage's stride).
        const auto entry = [&](std::size_t k, std::int64_t* c, std::int64_t* u) {
            const std::size_t at = k * wide;
            const std::int64_t t = part(cache != nullptr ? cache->t[k] : one->t[at]);
            *c = part(cache != nullptr ? cache->c[k] : one->c[at]);
            *u = each ? t : g * t;
        };
        // W_m^e where it is trivial in an exact stage: 1, -j, -1, j
        // (forward; the inverse conjugates), exact at the products' scale.
        // Where marked (kernel_stage::marked), 0 and +-1 and a mark, every
        // other multiplied entry doubled.
        const auto trivial = [&](std::int64_t e, std::int64_t* c, std::int64_t* u) {
            e %= s.span;
            const bool exact_one = s.exact && (4 * e) % s.span == 0;
            if (exact_one) {
                const std::int64_t quarter = 4 * e / s.span;
                static const std::int64_t re[4] = {1, 0, -1, 0};
                static const std::int64_t im[4] = {0, -1, 0, 1};
                *c = re[quarter] * unit;
                const std::int64_t w_im = (plan->inverse ? -im[quarter] : im[quarter]) * unit;
                *u = each ? g * w_im : w_im;
            }
            if (marked) {
                *c = 2 * *c + (exact_one ? 1 : 0);
                *u = 2 * *u;
            }
        };
        // A marked trivial product is x itself, bounded as x 2^P >> P.
        const auto bound_marked = [&](dp_stage_twiddles* t) {
            if (marked) {
                t->part = std::max(t->part, std::int64_t{1} << s.product_shift);
                t->sum = std::max(t->sum, std::int64_t{1} << s.product_shift);
            }
        };
        if (generic(s)) {
            pack(
                2,
                static_cast<std::size_t>(s.span),
                [&](std::size_t, std::size_t i, std::int64_t* c, std::int64_t* u) {
                    entry(i * stride, c, u);
                    trivial(static_cast<std::int64_t>(i), c, u);
                },
                0,
                entry,
                made.get());
            bound_marked(made.get());
            plan->stages[si].twiddles = std::move(made);
            dp_stage_lanes(&plan->stages[si]);
            continue;
        }
        const auto twiddle = [&](std::size_t q, std::size_t j, std::int64_t* c, std::int64_t* u) {
            std::int64_t t = 0;
            if (!s.multiplier) {
                *c = t = 0;  // every one trivial, below
            } else if (cache != nullptr) {
                const std::size_t k = q * j * stride;
                *c = cache->c[k];
                t = cache->t[k];
            } else if (own != nullptr) {
                *c = own->c[j * (r - 1) + q - 1];
                t = own->t[j * (r - 1) + q - 1];
            } else {
                *c = one->c[q * j * stride * wide];
                t = one->t[q * j * stride * wide];
            }
            *c = part(*c);
            t = part(t);
            *u = each ? t : g * t;
            trivial(static_cast<std::int64_t>(q * j), c, u);
        };
        // The butterfly's own constants W_r^k: radix 8 multiplies by them
        // as by its twiddles; radix 3 and 5 take each part as a factor of
        // its own, the signed sine g t whatever the products.
        const std::size_t own_pairs = own_constants(r) ? r - 1 : 0;
        pack(
            r,
            h,
            twiddle,
            own_pairs,
            [&](std::size_t i, std::int64_t* c, std::int64_t* u) {
                entry((i + 1) * static_cast<std::size_t>(n) / r, c, u);
                if (each && r != 8)
                    *u *= g;
                if (marked && r == 8) {
                    *c *= 2;
                    *u *= 2;
                }
            },
            made.get());
        bound_marked(made.get());
        plan->stages[si].twiddles = std::move(made);
        dp_stage_lanes(&plan->stages[si]);
    }
    return true;
}

kernel_stage dp_with_twiddles(const kernel_stage& k, const dp_stage_twiddles& t)
{
    kernel_stage w = k;
    w.tw_part = t.part;
    w.tw_sum = t.sum;
    w.tw = t.entries();
    w.tw_bytes = t.bytes;
    return w;
}

void dp_stage_lanes(dp_stage* s)
{
    const dp_stage_twiddles& t = *s->twiddles;
    s->lanes = kernel_lanes(dp_with_twiddles(s->kernel, t));
    s->unshifted_lanes = s->scaling != dp_scaling_fixed
                             ? kernel_lanes(dp_with_twiddles(s->unshifted, t))
                             : kernel_lanes_of{};
    s->lanes_for = &t;
}
