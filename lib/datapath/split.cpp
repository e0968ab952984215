#include "datapath/split.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "arith/bits.h"
#include "arith/dd.h"
#include "datapath/list.h"

namespace {

// --- The values of the options ------------------------------------------------

// The kinds of value of the --split options.
enum value_kind {
    v_form,
    v_dc,
    v_width,
    v_scale,
    v_round,
    v_tw_round,
    v_bias,
    v_shift,
    v_pair,
    v_scaling,
    v_products,
    v_product_shift
};

// A value as the LIST grammar takes it (list.h).
dp_elem elem_of(value_kind kind)
{
    switch (kind) {
    case v_form:
        return {dp_elem::name, 0, 0, split_form_names, false};
    case v_dc:
        return {dp_elem::name, 0, 0, split_dc_names, false};
    case v_width:
        return {dp_elem::number, 2, 32, nullptr, false};
    case v_scale:
        return {dp_elem::name, 0, 0, dp_scale_names, false};
    case v_round:
    case v_tw_round:
    case v_bias:
        return {dp_elem::rule, 0, 0, nullptr, false};
    case v_shift:
        return {dp_elem::number, -31, 31, nullptr, true};
    case v_pair:
        return {dp_elem::pair, -31, 31, nullptr, true};
    case v_scaling:
        return {dp_elem::name, 0, 0, "shift|multiply", false};
    case v_products:
        return {dp_elem::name, 0, 0, "sum|each|each-term", false};
    case v_product_shift:
        break;
    }
    return {dp_elem::number, 0, 64, nullptr, false};
}

// The value of one direction of text, one value for both or two (the
// forward's, the inverse's): a LIST of one or two terms, no star, no
// bracket (a bias: one fraction or two, a comma between, into *bias).
bool term_of(std::string_view text, value_kind kind, bool inverse, dp_term* t,
             dp_fraction* bias = nullptr)
{
    if (kind == v_bias) {
        const std::size_t comma = text.find(',');
        const std::string_view one = comma == std::string_view::npos ? text
                                     : inverse                       ? text.substr(comma + 1)
                                                                     : text.substr(0, comma);
        dp_fraction f;
        const bool ok = dp_parse_fraction(std::string(text.substr(0, comma)).c_str(), &f) &&
                        (comma == std::string_view::npos ||
                         dp_parse_fraction(std::string(text.substr(comma + 1)).c_str(), &f));
        if (ok && bias != nullptr)
            dp_parse_fraction(std::string(one).c_str(), bias);
        return ok;
    }
    dp_parsed p;
    if (!dp_parse_list(text, elem_of(kind), &p) || p.bracketed || p.star >= 0 || p.terms.empty() ||
        p.terms.size() > 2)
        return false;
    if (kind == v_tw_round)
        for (const dp_term& u : p.terms)
            if (u.round.kind == round_add)
                return false;
    *t = p.terms[inverse && p.terms.size() == 2 ? 1 : 0];
    return true;
}

struct option_kind {
    const char* name;
    value_kind kind;
};

constexpr option_kind option_kinds[] = {
    {"split", v_form},
    {"split-dc", v_dc},
    {"split-twiddle-width", v_width},
    {"split-twiddle-scale", v_scale},
    {"split-twiddle-round", v_tw_round},
    {"split-twiddle-bias", v_bias},
    {"split-input-shift", v_shift},
    {"split-input-scale", v_scaling},
    {"split-output-shift", v_pair},
    {"split-products", v_products},
    {"split-product-shift", v_product_shift},
    {"split-round", v_round},
    {"split-round-products", v_round},
};

// The last number of a LIST ("[1],2,0*": 0), or 0.
int last_number(const std::string& list)
{
    int v = 0;
    bool in = false;
    int last = 0;
    for (const char c : list) {
        if (c >= '0' && c <= '9') {
            v = in ? 10 * v + (c - '0') : c - '0';
            in = true;
            last = v;
        } else {
            in = false;
        }
    }
    return last;
}

// The last name of a LIST of names ("[each],sum": sum).
std::string last_name(const std::string& list)
{
    std::string s = list.substr(list.find_last_of(',') + 1);
    while (!s.empty() && (s.back() == '*' || s.back() == ']'))
        s.pop_back();
    if (!s.empty() && s.front() == '[')
        s.erase(0, 1);
    return s;
}

// --- The coefficients ------------------------------------------------------

// One part of a coefficient: (u + v x) / d, x the cosine or the sine of
// 2 pi k / n.
struct part_form {
    int u;
    int v;
    bool sine;
    int d;
};

// The part's stored value: the convention's rounding of S (u + v x) / d +
// bias, saturated to T bits.  Where x is rational (a multiple of 30
// degrees) exactly; otherwise from x within 2^-100 (turn_cos_sin): the
// value S (u + v x) / d + b (+ 1/2 for the rules of halves, which an
// irrational value never lies on) is within S 2^-99 + 2^-90 of the exact
// one (x's error times S / d, the products' and sums' 2^-104 of values
// below 2^33, the bias's quotient within 2^-106), and its floor is taken
// only where it lies further than twice that from an integer.
bool stored(const split_stage& st, part_form f, std::int64_t k, std::int64_t n, std::int64_t* q)
{
    const int bits = st.twiddle_width;
    const std::int64_t scale = st.twiddle_scale == dp_scale_max
                                   ? (std::int64_t{1} << (bits - 1)) - 1
                                   : std::int64_t{1}
                                         << (bits - (st.twiddle_scale == dp_scale_full ? 1 : 2));
    const dp_fraction b = st.twiddle_bias;
    const rounding r = round_with(st.twiddle_round);
    const std::int64_t top = std::int64_t{1} << (bits - 1);
    const auto saturate = [&](std::int64_t x) {
        return x < -top ? -top : x > top - 1 ? top - 1 : x;
    };
    // x is rational at a multiple of 1/12 turn where twice_cos_twelfths
    // says so (sin theta = cos(theta - 3/12 turn)); +-sqrt(3)/2 is not.
    const std::int64_t twelfths = 12 * k / n;
    const int twice = (12 * k) % n != 0 ? 3 : twice_cos_twelfths(f.sine ? twelfths - 3 : twelfths);
    if (twice != 3) {
        // S (2u + v twice) / 2d + p / q = (S (2u + v twice) q + 2 d p) / (2 d q).
        const std::int64_t d = f.d;
        const std::int64_t a = scale * (2 * f.u + f.v * twice) * b.q + 2 * d * b.p;
        *q = saturate(round_divide(a, 2 * d * b.q, r));
        return true;
    }
    dd c = {};
    dd s = {};
    turn_cos_sin(k, n, &c, &s);
    const dd x = f.sine ? s : c;
    // (u + v x) S / d: the product within 2^-104 of it, the halving exact.
    dd v = dd_add({static_cast<double>(f.u), 0.0}, f.v < 0 ? dd_neg(x) : x);
    v = dd_mul_d(dd_mul_d(v, static_cast<double>(scale)), 1.0 / f.d);
    v = dd_add(v, dd_div_d({static_cast<double>(b.p), 0.0}, static_cast<double>(b.q)));
    if (rounding_of_halves(r))
        v = dd_add(v, {0.5, 0.0});
    const double err = static_cast<double>(scale) * 0x1p-99 + 0x1p-90;
    const double fl = std::floor(v.hi);
    dd rest = dd_sub(v, {fl, 0.0});
    double whole = fl;
    if (rest.hi < 0.0) {
        whole -= 1.0;
        rest = dd_add(rest, {1.0, 0.0});
    } else if (rest.hi >= 1.0) {
        whole += 1.0;
        rest = dd_sub(rest, {1.0, 0.0});
    }
    if (!(rest.hi > 2 * err && dd_sub({1.0, 0.0}, rest).hi > 2 * err))
        return false;
    *q = saturate(round_from_floor(static_cast<std::int64_t>(whole), r));
    return true;
}

// --- The arithmetic ---------------------------------------------------------

// v shifted right by k bits under r, or left for k < 0.
i128 shift_by(i128 v, int k, const rounding& r) { return round_shift(v, k, r); }

// The run's rules and counts.
struct machine {
    const split_stage& st;
    std::int64_t* brought;  // values that the rule brought into range

    // v into width bits by O.
    i128 fit(i128 v, int width) const { return fit_by(v, width, st.overflow); }
    i128 fit_by(i128 v, int width, overflow_rule rule) const
    {
        const i128 y = into_width(v, width, overflow_rules[rule].wraps);
        *brought += y != v ? 1 : 0;
        return y;
    }
    // A sum or difference through the adders.
    i128 add(i128 v) const { return st.adder_width == 0 ? v : into_width(v, st.adder_width, true); }
    // An input part scaled (step 1).
    i128 scaled(i128 v) const
    {
        if (st.input_multiply) {
            const i128 m = ((static_cast<i128>(1) << (st.width_in - 1)) - 1) >> st.input_shift;
            return shift_by(v * m, st.width_in - 1, st.input_round);
        }
        return shift_by(v, st.input_shift, st.input_round);
    }
    // The rounded sum of signed products s_i x_i y_i by the products' rule.
    i128 products(const int* sign, const i128* x, const i128* y, int count) const
    {
        const int p = st.product_shift;
        const rounding& r = st.round_products;
        if (st.products == dp_sum) {
            i128 sum = 0;
            for (int i = 0; i < count; ++i)
                sum += sign[i] * x[i] * y[i];
            return shift_by(sum, p, r);
        }
        i128 sum = 0;
        for (int i = 0; i < count; ++i) {
            const i128 term = st.products == dp_each ? sign[i] * shift_by(x[i] * y[i], p, r)
                                                     : shift_by(sign[i] * x[i] * y[i], p, r);
            sum = i == 0 ? term : add(sum + term);
        }
        return sum;
    }
};

struct cplx {
    i128 re;
    i128 im;
};

// The coefficient at that entry of the tables.
cplx coefficient(const split_tables& t, std::size_t at) { return {t.c[at], t.t[at]}; }

}  // namespace

bool split_value_ok(const char* option, const char* text)
{
    for (const option_kind& o : option_kinds) {
        dp_term t;
        if (std::strcmp(o.name, option) == 0)
            return term_of(text, o.kind, false, &t);
    }
    return false;
}

bool split_plan_of(const split_options& s, const dp_options& o, std::int64_t n, int width_in,
                   int width, split_stage* st, std::string* why)
{
    *st = {};
    st->inverse = o.inverse;
    st->n = n;
    st->layout =
        o.inverse && s.inverse_bins >= 0 ? static_cast<real_layout>(s.inverse_bins) : s.bins;
    st->width_in = width_in;
    st->width = width;
    st->final_width = width;
    st->overflow = o.overflow;
    st->adder_width = o.adder_width;
    st->twiddles = static_cast<split_twiddles>(s.twiddles);
    if (n < 2 || n % 2 != 0) {
        *why = "a real-input transform takes an even count of points, from 2";
        return false;
    }
    const bool inv = o.inverse;
    // One direction's term of an option's text; false, with why, where it
    // is none.
    const auto value =
        [&](const char* option, const std::string& text, value_kind kind, dp_term* t) {
            if (term_of(text, kind, inv, t, kind == v_bias ? &st->twiddle_bias : nullptr))
                return true;
            *why = std::string("--") + option + "=" + text + ": not a value, nor two";
            return false;
        };
    dp_term t;
    if (!value("split", s.form, v_form, &t))
        return false;
    st->form = static_cast<split_form>(t.a);
    if (!value("split-dc", s.dc, v_dc, &t))
        return false;
    st->dc = static_cast<split_dc>(t.a);
    const std::string tw_width =
        s.twiddle_width.empty() ? std::to_string(last_number(o.twiddle_width)) : s.twiddle_width;
    if (!value("split-twiddle-width", tw_width, v_width, &t))
        return false;
    st->twiddle_width = static_cast<int>(t.a);
    st->twiddle_scale = o.twiddle_scale;
    if (!s.twiddle_scale.empty()) {
        if (!value("split-twiddle-scale", s.twiddle_scale, v_scale, &t))
            return false;
        st->twiddle_scale = static_cast<dp_scale>(t.a);
    }
    st->twiddle_round = o.twiddle_round;
    if (!s.twiddle_round.empty()) {
        if (!value("split-twiddle-round", s.twiddle_round, v_tw_round, &t))
            return false;
        st->twiddle_round = t.round.kind;
    }
    if (!value("split-twiddle-bias", s.twiddle_bias, v_bias, &t))
        return false;
    const std::string round = s.round.empty() ? last_name(o.round) : s.round;
    if (!value("split-round", round, v_round, &t))
        return false;
    st->input_round = st->round0 = st->roundk = st->final_round = t.round;
    st->round_products = t.round;
    if (!s.round_products.empty()) {
        if (!value("split-round-products", s.round_products, v_round, &t))
            return false;
        st->round_products = t.round;
    }
    if (!value("split-input-shift", s.input_shift, v_shift, &t))
        return false;
    st->input_shift = static_cast<int>(t.a);
    if (t.rounded)
        st->input_round = t.round;
    if (!value("split-input-scale", s.input_scale, v_scaling, &t))
        return false;
    st->input_multiply = t.a == 1;
    if (st->input_multiply && st->input_shift < 0) {
        *why = "--split-input-scale=multiply divides by 2^K: K cannot be negative";
        return false;
    }
    if (!value("split-output-shift", s.output_shift.empty() ? "0" : s.output_shift, v_pair, &t))
        return false;
    st->output0 = static_cast<int>(t.a);
    st->outputk = static_cast<int>(t.b);
    if (t.rounded)
        st->round0 = st->roundk = t.round;
    if (!value("split-products", s.products, v_products, &t))
        return false;
    st->products = static_cast<dp_products>(t.a);
    const std::string p_shift =
        s.product_shift.empty()
            ? std::to_string(st->twiddle_width - (st->twiddle_scale == dp_scale_half ? 2 : 1))
            : s.product_shift;
    if (!value("split-product-shift", p_shift, v_product_shift, &t))
        return false;
    st->product_shift = static_cast<int>(t.a);
    if (st->twiddles == split_tw_double && st->form == split_direct) {
        *why = "--split-twiddles=double computes the butterfly's S as kiss_fftr does; the direct "
               "form's A and B are computed or read";
        return false;
    }
    st->final_shift = s.final_shift;
    st->final_overflow =
        s.final_overflow >= 0 ? static_cast<overflow_rule>(s.final_overflow) : o.overflow;
    return true;
}

namespace {

// 2 pi in double-double: its leading double and the next 53 bits.
constexpr dd two_pi = {0x1.921fb54442d18p+2, 0x1.1a62633145c07p-52};

// The part in double precision, as kiss_fftr_alloc computes it: phi =
// -pi (k / L + 1/2) in doubles (pi the double nearest it; the inverse's
// phase negated), its cosine (the real part of S) or sine (the imaginary
// part) rounded to the nearest double, y = S v rounded to double, then the
// rounding of y: floor(y + 1/2) in double for a rule of halves (exact
// halves by the rule), its own for the others.  The cosine and sine come
// from phi / 2 pi in double-double (within 2^-103 of it) and the circle's
// series (2^-101): within 2^-100, so the double nearest them is theirs
// unless they lie that near a midpoint of two doubles.
std::int64_t stored_double(const split_stage& st, bool sine, std::int64_t k, std::int64_t n)
{
    const double pi = two_pi.hi / 2;  // exact: the double nearest pi
    const std::int64_t half = n / 2;  // L
    const auto l = static_cast<double>(half);
    double phi = -pi * (static_cast<double>(k) / l + 0.5);
    if (st.inverse)
        phi = -phi;
    dd x = dd_div({phi, 0.0}, two_pi);
    if (x.hi < 0.0)
        x = dd_add(x, {1.0, 0.0});
    dd c = {};
    dd s = {};
    dd_turn(x, &c, &s);
    const int bits = st.twiddle_width;
    const double scale = st.twiddle_scale == dp_scale_max
                             ? std::ldexp(1.0, bits - 1) - 1.0
                             : std::ldexp(1.0, bits - (st.twiddle_scale == dp_scale_full ? 1 : 2));
    const double y = scale * (sine ? s.hi : c.hi);
    const rounding r = round_with(st.twiddle_round);
    const double f = std::floor(y);
    double q = f;
    if (rounding_of_halves(r)) {
        q = std::floor(y + 0.5);
        if (y - f == 0.5)
            q = static_cast<double>(round_divide(static_cast<std::int64_t>(2 * y), 2, r));
    } else if (y != f) {
        q = static_cast<double>(round_from_floor(static_cast<std::int64_t>(f), r));
    }
    const std::int64_t top = std::int64_t{1} << (bits - 1);
    const auto v = static_cast<std::int64_t>(q);
    return v < -top ? -top : v > top - 1 ? top - 1 : v;
}

}  // namespace

bool split_computed(const split_stage& st, split_tables* tables, std::string* why)
{
    if (st.twiddles == split_tw_double) {
        // S = (cos phi, sin phi), k = 0 ... L.
        tables->c.clear();
        tables->t.clear();
        for (std::int64_t k = 0; k <= st.n / 2; ++k) {
            tables->c.push_back(stored_double(st, false, k, st.n));
            tables->t.push_back(stored_double(st, true, k, st.n));
        }
        return true;
    }
    // S = -i W^k = (-sin, -cos), A = (1 + S) / 2 = ((1 - sin) / 2, -cos / 2),
    // B = (1 - S) / 2 = ((1 + sin) / 2, cos / 2); the merge's conjugates
    // have the imaginary parts' signs changed.
    const std::int64_t h = st.n / 2;
    const int conj = st.inverse ? -1 : 1;
    struct coefficient_form {
        part_form re, im;
    };
    const coefficient_form s_form = {{0, -1, true, 1}, {0, -conj, false, 1}};
    const coefficient_form a_form = {{1, -1, true, 2}, {0, -conj, false, 2}};
    const coefficient_form b_form = {{1, 1, true, 2}, {0, conj, false, 2}};
    const bool direct = st.form == split_direct;
    tables->c.clear();
    tables->t.clear();
    for (const coefficient_form& f : direct ? std::vector{a_form, b_form} : std::vector{s_form})
        for (std::int64_t k = 0; k <= h; ++k) {
            std::int64_t c = 0;
            std::int64_t t = 0;
            if (!stored(st, f.re, k, st.n, &c) || !stored(st, f.im, k, st.n, &t)) {
                *why = "the split's coefficient of " + std::to_string(k) + "/" +
                       std::to_string(st.n) +
                       " turns lies too near a rounding boundary to be decided";
                return false;
            }
            tables->c.push_back(c);
            tables->t.push_back(t);
        }
    return true;
}

std::vector<std::string> split_file_names(const split_stage& st)
{
    if (st.form == split_direct)
        return {"split_a_real", "split_a_imag", "split_b_real", "split_b_imag"};
    return {"split_real", "split_imag"};
}

bool split_run(const split_stage& st, const split_tables& tables, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im, split_counts* counts)
{
    const machine m{st, &counts->outputs};
    const auto l = static_cast<std::size_t>(st.n / 2);
    const bool inv = st.inverse;
    const int w = st.width;
    // The inputs: Z[0 ... L - 1] (forward) or X[0 ... L] (inverse), of which
    // index L is Z[0] again forward.
    const std::vector<std::int32_t> in_re(*re);
    const std::vector<std::int32_t> in_im(*im);
    const auto at = [&](std::size_t k) {
        const std::size_t i = inv ? k : k % l;
        return cplx{in_re[i], in_im[i]};
    };
    const std::size_t out_count = inv ? l : l + 1;
    std::vector<cplx> out(out_count);
    // The butterfly of k: bin k and bin L - k (the latter where mirror).
    const auto butterfly = [&](std::size_t k, int shift, const rounding& r) {
        const cplx za = at(k);
        const cplx zb = at(l - k);
        const cplx a = {m.scaled(za.re), m.scaled(za.im)};
        const cplx b = {m.scaled(zb.re), m.scaled(m.fit(-zb.im, st.width_in))};
        const cplx e = {m.fit(m.add(a.re + b.re), w), m.fit(m.add(a.im + b.im), w)};
        const cplx d = {m.fit(m.add(a.re - b.re), w), m.fit(m.add(a.im - b.im), w)};
        const cplx s = coefficient(tables, k);
        const int sr[] = {1, -1};
        const int si[] = {1, 1};
        const i128 xr[] = {d.re, d.im};
        const i128 yr[] = {s.re, s.im};
        const i128 yi[] = {s.im, s.re};
        const cplx t = {m.fit(m.products(sr, xr, yr, 2), w), m.fit(m.products(si, xr, yi, 2), w)};
        out[k] = {m.fit(shift_by(m.add(e.re + t.re), shift, r), w),
                  m.fit(shift_by(m.add(e.im + t.im), shift, r), w)};
        if (l - k < out_count)
            out[l - k] = {m.fit(shift_by(m.add(e.re - t.re), shift, r), w),
                          m.fit(shift_by(m.add(t.im - e.im), shift, r), w)};
    };
    // The direct form's bin k: A a + B b, b = conj of the scaled Z[L - k].
    const auto direct = [&](std::size_t k, int shift, const rounding& r) {
        const cplx za = at(k);
        const cplx zb = at(l - k);
        const cplx a = {m.scaled(za.re), m.scaled(za.im)};
        const cplx b = {m.scaled(zb.re), -m.scaled(zb.im)};
        const cplx ca = coefficient(tables, k);
        const cplx cb = coefficient(tables, l + 1 + k);
        // re: a.re A.re - a.im A.im + b.re B.re - b.im B.im; im: a.re A.im +
        // a.im A.re + b.re B.im + b.im B.re.
        const int sr[] = {1, -1, 1, -1};
        const int si[] = {1, 1, 1, 1};
        const i128 xr[] = {a.re, a.im, b.re, b.im};
        const i128 yr[] = {ca.re, ca.im, cb.re, cb.im};
        const i128 xi[] = {a.re, a.im, b.re, b.im};
        const i128 yi[] = {ca.im, ca.re, cb.im, cb.re};
        out[k] = {m.fit(shift_by(m.products(sr, xr, yr, 4), shift, r), w),
                  m.fit(shift_by(m.products(si, xi, yi, 4), shift, r), w)};
    };
    // The DC and Nyquist bins.
    if (st.dc == split_dc_sum) {
        if (!inv) {
            const cplx a = {m.scaled(in_re[0]), m.scaled(in_im[0])};
            out[0] = {m.fit(shift_by(m.add(a.re + a.im), st.output0, st.round0), w), 0};
            out[l] = {m.fit(shift_by(m.add(a.re - a.im), st.output0, st.round0), w), 0};
        } else {
            const i128 x0 = in_re[0];
            const i128 xl = in_re[l];
            const i128 sum = m.scaled(m.fit(m.add(x0 + xl), st.width_in));
            const i128 dif = m.scaled(m.fit(m.add(x0 - xl), st.width_in));
            out[0] = {m.fit(shift_by(sum, st.output0, st.round0), w),
                      m.fit(shift_by(dif, st.output0, st.round0), w)};
        }
    } else if (st.form == split_butterfly) {
        butterfly(0, st.output0, st.round0);
    } else {
        direct(0, st.output0, st.round0);
        if (!inv)
            direct(l, st.output0, st.round0);
    }
    if (st.form == split_butterfly) {
        for (std::size_t k = 1; k <= l / 2; ++k)
            butterfly(k, st.outputk, st.roundk);
    } else {
        for (std::size_t k = 1; k < l; ++k)
            direct(k, st.outputk, st.roundk);
    }
    // Forward, the bins in the layout: full, the mirror's imaginary parts
    // negated through O; packed, bin L's real part in bin 0's imaginary.
    std::size_t count = inv ? l : real_words(st.layout, static_cast<std::size_t>(st.n));
    re->assign(count, 0);
    im->assign(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
        const cplx v =
            k < out_count ? out[k] : cplx{out[2 * l - k].re, m.fit(-out[2 * l - k].im, w)};
        (*re)[k] = static_cast<std::int32_t>(v.re);
        (*im)[k] = static_cast<std::int32_t>(v.im);
    }
    if (!inv && st.layout == real_packed)
        (*im)[0] = static_cast<std::int32_t>(out[l].re);
    return !(overflow_rules[st.overflow].refuses && counts->outputs > 0);
}

bool split_final(const split_stage& st, std::vector<std::int32_t>* re,
                 std::vector<std::int32_t>* im, split_counts* counts)
{
    const int width = st.final_width;
    const machine m{st, &counts->final};
    const std::size_t l = re->size();
    std::vector<std::int32_t> x(2 * l);
    for (std::size_t j = 0; j < l; ++j) {
        x[2 * j] = (*re)[j];
        x[2 * j + 1] = (*im)[j];
    }
    if (st.final_shift != 0)
        for (std::int32_t& v : x)
            v = static_cast<std::int32_t>(
                m.fit_by(shift_by(v, st.final_shift, st.final_round), width, st.final_overflow));
    re->swap(x);
    im->clear();
    return !(overflow_rules[st.final_overflow].refuses && counts->final > 0);
}

std::string split_command(const split_options& s)
{
    const split_options d;
    std::string line;
    const auto put = [&](const char* name, const std::string& v) {
        const bool quote = v.find_first_of("[]*?") != std::string::npos;
        line += line.empty() ? "" : " ";
        line += quote ? "'--" : "--";
        line += name;
        if (!v.empty()) {
            line += "=" + v;
        }
        line += quote ? "'" : "";
    };
    const auto name_at = [](const char* names, int i) {
        const char* n = names;
        for (int k = 0; k < i; ++k)
            n = std::strchr(n, '|') + 1;
        const char* end = std::strchr(n, '|');
        return std::string(n, end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n));
    };
    if (!s.real)
        return line;
    put("real", "");
    if (s.bins != d.bins)
        put("bins", name_at(real_layout_names, s.bins));
    if (s.inverse_bins >= 0)
        put("inverse-bins", name_at(real_layout_names, s.inverse_bins));
    const auto text = [&](const char* name, const std::string& v, const std::string& dv) {
        if (v != dv)
            put(name, v);
    };
    text("split", s.form, d.form);
    text("split-dc", s.dc, d.dc);
    if (s.twiddles != d.twiddles)
        put("split-twiddles", name_at(split_twiddle_names, s.twiddles));
    text("split-twiddle-width", s.twiddle_width, d.twiddle_width);
    text("split-twiddle-scale", s.twiddle_scale, d.twiddle_scale);
    text("split-twiddle-round", s.twiddle_round, d.twiddle_round);
    text("split-twiddle-bias", s.twiddle_bias, d.twiddle_bias);
    text("split-input-shift", s.input_shift, d.input_shift);
    text("split-input-scale", s.input_scale, d.input_scale);
    text("split-output-shift", s.output_shift, d.output_shift);
    text("split-products", s.products, d.products);
    text("split-product-shift", s.product_shift, d.product_shift);
    text("split-round", s.round, d.round);
    text("split-round-products", s.round_products, d.round_products);
    if (s.final_shift != d.final_shift)
        put("real-final-shift", std::to_string(s.final_shift));
    if (s.final_overflow >= 0)
        put("real-final-overflow", name_at(overflow_names(), s.final_overflow));
    return line;
}

bool dp_real_plan_of(const dp_options& o, const split_options& s, std::int64_t n, dp_plan* plan,
                     std::string* why)
{
    if (n < 2 || n % 2 != 0 || n > dp_most_points) {
        *why = "a real-input transform takes an even count of points, from 2 to " +
               std::to_string(dp_most_points);
        return false;
    }
    const std::int64_t h = n / 2;
    auto real = std::make_shared<dp_real>();
    if (h >= 2) {
        if (!dp_plan_of(o, h, plan, why))
            return false;
    } else {
        // One point: no stage; the plan of two points tells what its one
        // butterfly of radix 1 does.
        dp_plan two;
        if (!dp_plan_of(o, 2, &two, why))
            return false;
        real->one_multiply = two.stages[0].input_multiply;
        real->one_round = two.stages[0].round;
        *plan = two;
        plan->n = 1;
        plan->stages.clear();
        plan->final_shift = 0;
    }
    const int out = plan->stages.empty() ? o.width : plan->stages.back().width;
    if (!split_plan_of(
            s, o, n, o.inverse ? o.width : out, o.inverse ? o.width : out, &real->stage, why))
        return false;
    real->stage.final_width = out;
    if (real->stage.twiddles != split_tw_files && !split_computed(real->stage, &real->tables, why))
        return false;
    plan->real = std::move(real);
    return true;
}

void split_tables_needed(const dp_plan& plan, std::vector<dp_table_need>* needs)
{
    if (!plan.real || plan.real->stage.twiddles != split_tw_files)
        return;
    const split_stage& st = plan.real->stage;
    const auto count = static_cast<std::size_t>(st.n / 2 + 1);
    needs->push_back({-1, count, st.twiddle_width});
    if (st.form == split_direct)
        needs->push_back({-2, count, st.twiddle_width});
}

void split_give_tables(dp_plan* plan, const std::vector<dp_table>& tables, std::size_t first)
{
    if (!plan->real || plan->real->stage.twiddles != split_tw_files)
        return;
    auto real = std::make_shared<dp_real>(*plan->real);
    real->tables = {};
    const bool inv = real->stage.inverse;
    for (std::size_t i = first; i < tables.size(); ++i)
        for (std::size_t k = 0; k < tables[i].c.size(); ++k) {
            real->tables.c.push_back(tables[i].c[k]);
            real->tables.t.push_back(inv ? -std::int64_t{tables[i].t[k]} : tables[i].t[k]);
        }
    plan->real = std::move(real);
}

namespace {

// The complex part over z: a plan's stages, or the one point.
bool complex_part(const dp_plan& plan, const dp_real& real, std::vector<std::int32_t>* re,
                  std::vector<std::int32_t>* im, dp_result* result, const dp_hooks& hooks)
{
    if (!plan.stages.empty()) {
        dp_plan part = plan;
        part.real = nullptr;
        return dp_run(part, re, im, result, hooks);
    }
    result->stages.clear();
    result->shifts.clear();
    result->exponent = 0;
    result->final_shift = {};
    result->refused = 0;
    if (real.one_multiply) {
        const int w = plan.width;
        const i128 m = (static_cast<i128>(1) << (w - 1)) - 1;
        for (std::vector<std::int32_t>* v : {re, im})
            (*v)[0] = static_cast<std::int32_t>(round_shift((*v)[0] * m, w - 1, real.one_round));
    }
    return true;
}

}  // namespace

int split_shift(const split_stage& st)
{
    int k = st.input_shift + st.outputk;
    if (st.form == split_butterfly)
        k -= 1;
    else
        k += st.product_shift - (st.twiddle_width - (st.twiddle_scale == dp_scale_half ? 2 : 1));
    return st.inverse ? k + 1 + st.final_shift : k;
}

bool dp_real_run(const dp_plan& plan, std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
                 dp_result* result, const dp_hooks& hooks)
{
    const dp_real& real = *plan.real;
    const split_stage& st = real.stage;
    const auto n = static_cast<std::size_t>(st.n);
    const std::size_t h = n / 2;
    const int after = static_cast<int>(plan.stages.size());
    result->split = {};
    result->real_final = {};
    split_counts counts;
    if (!st.inverse) {
        std::vector<std::int32_t> zr(h);
        std::vector<std::int32_t> zi(h);
        for (std::size_t j = 0; j < h; ++j) {
            zr[j] = (*re)[2 * j];
            zi[j] = (*re)[2 * j + 1];
        }
        if (!complex_part(plan, real, &zr, &zi, result, hooks))
            return false;
        const bool ok = split_run(st, real.tables, &zr, &zi, &counts);
        result->split.outputs = counts.outputs;
        result->exponent += split_shift(st);
        re->swap(zr);
        im->swap(zi);
        if (!ok)
            result->refused = after + 3;
        return ok;
    }
    std::vector<std::int32_t> hr;
    std::vector<std::int32_t> hi;
    real_unpack(st.layout, n, *re, *im, &hr, &hi);
    const bool merged = split_run(st, real.tables, &hr, &hi, &counts);
    const dp_counts merge = {counts.outputs, 0, 0};
    if (!merged) {
        result->stages.assign(plan.stages.size(), {});
        result->split = merge;
        result->refused = after + 3;
        return false;
    }
    if (!complex_part(plan, real, &hr, &hi, result, hooks)) {
        result->split = merge;
        return false;
    }
    result->split = merge;
    result->exponent += split_shift(st);
    const bool ok = split_final(st, &hr, &hi, &counts);
    result->real_final.outputs = counts.final;
    re->swap(hr);
    im->swap(hi);
    if (!ok)
        result->refused = after + 4;
    return ok;
}
