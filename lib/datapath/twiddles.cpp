// The twiddles of a datapath (datapath.h): computed by a convention, or
// read from the device's files, and laid out as the stage loops read them.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "arith/bits.h"
#include "arith/dd.h"
#include "datapath/datapath.h"
#include "files/report.h"
#include "words/format.h"

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t d)  // d > 0
{
    const std::int64_t q = a / d;
    return q * d > a ? q - 1 : q;
}

// A / D (D > 0) rounded by the rule, exactly.
std::int64_t round_fraction(std::int64_t a, std::int64_t d, dp_tw_round r)
{
    switch (r) {
    case dp_tw_floor:
        return floor_div(a, d);
    case dp_tw_half_up:
        return floor_div(2 * a + d, 2 * d);
    case dp_tw_half_away:
        return a >= 0 ? floor_div(2 * a + d, 2 * d) : -floor_div(-2 * a + d, 2 * d);
    case dp_tw_even:
        break;
    }
    const std::int64_t q = floor_div(a, d);
    const std::int64_t twice = 2 * (a - q * d);
    return twice > d || (twice == d && (q & 1) != 0) ? q + 1 : q;
}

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

// Twice cos(2 pi t / 12) where it is rational (t = 0, 2, 3, 4, 6, 8, 9,
// 10: Niven, the only rational values at rational angles), else 3.
int twice_cos_twelfths(std::int64_t t)
{
    static const int twice[12] = {2, 3, 1, 0, -1, 3, -2, 3, -1, 0, 1, 3};
    return twice[((t % 12) + 12) % 12];
}

// The convention of a computed table at one width.
struct convention {
    int bits;
    std::int64_t scale;  // S
    dp_tw_round round;
    dp_fraction bias;
    bool minus;  // the stored imaginary part is -sin
    dd bias_dd;  // the bias, within 2^-106 of it (+ 1/2 for the rules of halves)
};

convention convention_of(const dp_options& o, int bits)
{
    convention c{bits, 0, o.twiddle_round, o.twiddle_bias, o.twiddle_sine == dp_sine_minus, {}};
    c.bias_dd = dd_div_d({static_cast<double>(c.bias.p), 0.0}, static_cast<double>(c.bias.q));
    // Halves: floor(v + 1/2); an irrational value is never a half, so every
    // rule of halves gives it.
    if (c.round != dp_tw_floor)
        c.bias_dd = dd_add(c.bias_dd, {0.5, 0.0});
    c.scale = o.twiddle_scale == dp_scale_max    ? (std::int64_t{1} << (bits - 1)) - 1
              : o.twiddle_scale == dp_scale_full ? std::int64_t{1} << (bits - 1)
                                                 : std::int64_t{1} << (bits - 2);
    return c;
}

std::int64_t saturated(std::int64_t v, int bits)
{
    const std::int64_t top = std::int64_t{1} << (bits - 1);
    return v < -top ? -top : v > top - 1 ? top - 1 : v;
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
        *q = saturated(round_fraction(a, 2 * c.bias.q, c.round), c.bits);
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
            *q = saturated(static_cast<std::int64_t>(f), c.bits);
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
    *q = saturated(r, c.bits);
    return ok;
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

// A file of words of more than 32 bits, up to 64 (packed twiddles),
// read as fmt_read reads its lines: blanks, "//" comments, CR LF or LF.
bool wide_value(const char* s, std::size_t n, fmt_kind kind, int bits, std::int64_t* v, bool* blank)
{
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (s[i] == '/' && s[i + 1] == '/') {
            n = i;
            break;
        }
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    std::size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    *blank = i == n;
    if (*blank)
        return true;
    const int base = fmt_radix(kind);
    const bool neg = base == 10 && s[i] == '-';
    if (base == 10 && (s[i] == '-' || s[i] == '+'))
        ++i;
    const std::size_t most = base == 16  ? static_cast<std::size_t>((bits + 3) / 4)
                             : base == 2 ? static_cast<std::size_t>(bits)
                                         : 20;
    if (i == n || n - i > most)
        return false;
    u128 x = 0;
    for (; i < n; ++i) {
        const char ch = s[i];
        int d = -1;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        if (d < 0 || d >= base)
            return false;
        x = x * static_cast<u128>(base) + static_cast<u128>(d);
        if (x >> 64 != 0)
            return false;
    }
    const u128 top = static_cast<u128>(1) << (bits - 1);
    if (base == 10) {
        if (neg ? x > top : x >= top)
            return false;
        *v = neg ? -static_cast<std::int64_t>(x) : static_cast<std::int64_t>(x);
        return true;
    }
    if (x >> bits != 0)
        return false;
    *v = static_cast<std::int64_t>(x >= top ? static_cast<i128>(x) - 2 * static_cast<i128>(top)
                                            : static_cast<i128>(x));
    return true;
}

bool read_wide(const std::string& name, fmt_kind kind, int bits, std::vector<std::int64_t>* words,
               std::string* why)
{
    words->clear();
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) {
        *why = name + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *why = name + ": " + std::strerror(EIO);
        return false;
    }
    std::size_t start = 0;
    std::uint64_t line = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        std::size_t n = stop - start;
        if (n > 0 && text[start + n - 1] == '\r')
            --n;
        ++line;
        std::int64_t v = 0;
        bool blank = false;
        if (!wide_value(text.data() + start, n, kind, bits, &v, &blank)) {
            *why = name + ":" + std::to_string(line) + ": " + quoted(text.data() + start, n, 40) +
                   " is not a word of " + std::to_string(bits) + " bits in " + fmt_name(kind);
            return false;
        }
        if (!blank)
            words->push_back(v);
        start = stop + 1;
    }
    return true;
}

std::string plural_words(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " word" : " words");
}

// The (c, t) pairs of one file set: count pairs, each value of bits bits.
// A value of a separate or interlaced file is the upper bits of a word of
// word bits, the bits below zero; a packed word holds c in its upper half.
bool read_pairs(const dp_options& o, const std::string& base, const std::string& needs, int bits,
                std::size_t count, std::vector<std::int32_t>* c, std::vector<std::int32_t>* t,
                std::string* why)
{
    const int word = o.word != 0 ? o.word : (bits > 24 ? bits : 24);
    const auto wrong = [&](const std::string& name, std::size_t got, std::size_t want) {
        *why = name + ": " + plural_words(got) + "; " + needs + " " + plural_words(want);
        return false;
    };
    const auto values = [&](const std::string& name,
                            const std::vector<std::int32_t>& words,
                            std::size_t first,
                            std::size_t step,
                            std::vector<std::int32_t>* v) {
        const int low = word - bits;
        v->clear();
        for (std::size_t i = first; i < words.size(); i += step) {
            const auto w = static_cast<std::uint32_t>(words[i]);
            if (low > 0 && (w & ((std::uint32_t{1} << low) - 1)) != 0) {
                *why = name + ": word " + std::to_string(i + 1) + " has bits set below its " +
                       std::to_string(bits) + "-bit value (" + std::to_string(low) +
                       " low bits must be zero)";
                return false;
            }
            v->push_back(words[i] >> low);  // arithmetic: the value keeps its sign
        }
        return true;
    };
    std::vector<std::int32_t> words;
    if (o.twiddle_layout == dp_packed) {
        const std::string name = (base == "twid" ? "twids" : base) + ".dat";
        std::vector<std::int64_t> wide;
        if (!read_wide(name, o.twiddle_format, 2 * bits, &wide, why))
            return false;
        if (wide.size() != count)
            return wrong(name, wide.size(), count);
        c->clear();
        t->clear();
        for (const std::int64_t w : wide) {
            c->push_back(static_cast<std::int32_t>(w >> bits));  // arithmetic: the upper half
            t->push_back(sign_extend(static_cast<std::uint32_t>(w), bits));
        }
        return true;
    }
    if (o.twiddle_layout == dp_interlaced) {
        const std::string name = (base == "twid" ? "twids" : base) + ".dat";
        if (!fmt_read(name.c_str(), o.twiddle_format, word, &words))
            return false;
        if (words.size() != 2 * count)
            return wrong(name, words.size(), 2 * count);
        return values(name, words, 0, 2, c) && values(name, words, 1, 2, t);
    }
    for (const bool real : {true, false}) {
        const std::string name = base + (real ? "_real.dat" : "_imag.dat");
        if (!fmt_read(name.c_str(), o.twiddle_format, word, &words))
            return false;
        if (words.size() != count)
            return wrong(name, words.size(), count);
        if (!values(name, words, 0, 1, real ? c : t))
            return false;
    }
    return true;
}

// The stage's twiddles, twiddle(q, j, &c, &u) of input or output q and
// butterfly j, laid out q major (for q = 1 ... r - 1, c[0..h), then
// u[0..h)) in the narrowest type that holds them: a pass for the largest,
// a pass to write them.
template <typename F> void pack(std::size_t r, std::size_t h, F twiddle, dp_twiddles::stage* s)
{
    std::int64_t most = 0;
    for (std::size_t q = 1; q < r; ++q)
        for (std::size_t j = 0; j < h; ++j) {
            std::int64_t c = 0;
            std::int64_t u = 0;
            twiddle(q, j, &c, &u);
            const std::int64_t ac = c < 0 ? -c : c;
            const std::int64_t au = u < 0 ? -u : u;
            s->part = std::max({s->part, ac, au});
            s->sum = std::max(s->sum, ac + au);
            most = std::max({most, c < 0 ? -(c + 1) : c, u < 0 ? -(u + 1) : u});
        }
    s->bytes = most < (std::int64_t{1} << 15) ? 2 : most < (std::int64_t{1} << 31) ? 4 : 8;
    const std::size_t count = 2 * (r - 1) * h;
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
    const turn_table circle = turn_table_of(n);
    return computed(convention_of(o, bits), circle, k, n, c, t, why);
}

bool dp_twiddles_of(const dp_options& o, const dp_plan& plan, dp_twiddles* tw, std::string* why)
{
    const std::int64_t n = plan.n;
    const std::size_t stages = plan.stages.size();
    tw->stages.assign(stages, {});
    // g: the stored imaginary part times g is the twiddle's.
    const int g = (o.twiddle_sine == dp_sine_minus) != o.inverse ? 1 : -1;
    const bool radix4 = o.radix == 4 && n >= 4;
    // One table of W_n^k, k = 0 ... K - 1, as read.
    std::vector<std::int32_t> one_c;
    std::vector<std::int32_t> one_t;
    const bool files = o.twiddles == dp_from_files;
    if (files && o.twiddle_tables == dp_one_table) {
        const int bits = plan.stages[0].twiddle_width;
        for (const dp_stage& s : plan.stages)
            if (s.multiplier && s.twiddle_width != bits) {
                *why = "one twiddle table holds values of one width; --twiddle-width gives "
                       "several";
                return false;
            }
        const auto count = static_cast<std::size_t>(radix4 ? 3 * n / 4 : n / 2);
        const std::string needs = "a transform of " + std::to_string(n) + " points needs";
        if (!read_pairs(o, "twid", needs, bits, count, &one_c, &one_t, why))
            return false;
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
    for (std::size_t si = 0; si < stages; ++si) {
        const dp_stage& s = plan.stages[si];
        const auto r = static_cast<std::size_t>(s.radix);
        const auto h = static_cast<std::size_t>(s.span) / r;
        const auto stride = static_cast<std::size_t>(n / s.span);
        // The stored (c, t) of input or output q of butterfly j: of a table
        // a stage, in use order (radix 2, j = 0 ... h - 1; radix 4, for
        // each j, q = 1, 2, 3).
        std::vector<std::int32_t> fc;
        std::vector<std::int32_t> ft;
        circle_cache* cache = nullptr;
        if (s.multiplier && files && o.twiddle_tables == dp_table_per_stage) {
            const std::string needs = "stage " + std::to_string(si + 1) + " of a transform of " +
                                      std::to_string(n) + " points needs";
            if (!read_pairs(o,
                            "twid_stage" + std::to_string(si + 1),
                            needs,
                            s.twiddle_width,
                            (r - 1) * h,
                            &fc,
                            &ft,
                            why))
                return false;
        } else if (s.multiplier && !files) {
            // The entries k = q j n / m, below 3n/4 (radix 4) or n/2.
            cache = &caches[s.twiddle_width];
            if (cache->c.empty()) {
                const auto most = static_cast<std::size_t>(radix4 ? 3 * n / 4 : n / 2);
                cache->cv = convention_of(o, s.twiddle_width);
                cache->c.resize(most);
                cache->t.resize(most);
                cache->done.assign(most, false);
            }
            for (std::size_t q = 1; q < r; ++q)
                for (std::size_t j = 0; j < h; ++j) {
                    const std::size_t k = q * j * stride;
                    std::int64_t c = 0;
                    std::int64_t t = 0;
                    if (cache->done[k])
                        continue;
                    if (!computed(cache->cv, circle, static_cast<std::int64_t>(k), n, &c, &t, why))
                        return false;
                    cache->c[k] = static_cast<std::int32_t>(c);
                    cache->t[k] = static_cast<std::int32_t>(t);
                    cache->done[k] = true;
                }
        }
        // The twiddles as the butterflies take them: u = g t, or t itself
        // where each product is rounded before its sign is applied; the
        // trivial ones of an exact stage exact, at the products' scale.
        const bool each = s.products == dp_each;
        const std::int64_t one = s.multiplier ? std::int64_t{1} << s.product_shift : 1;
        const auto twiddle = [&](std::size_t q, std::size_t j, std::int64_t* c, std::int64_t* u) {
            std::int64_t t = 0;
            if (!s.multiplier) {
                *c = t = 0;  // every one trivial, below
            } else if (cache != nullptr) {
                const std::size_t k = q * j * stride;
                *c = cache->c[k];
                t = cache->t[k];
            } else if (!fc.empty()) {
                *c = fc[j * (r - 1) + q - 1];
                t = ft[j * (r - 1) + q - 1];
            } else {
                *c = one_c[q * j * stride];
                t = one_t[q * j * stride];
            }
            *u = each ? t : g * t;
            const auto e = static_cast<std::int64_t>(q * j) % s.span;
            if (s.exact && (4 * e) % s.span == 0) {
                // 1, -j, -1, j (forward; the inverse conjugates)
                const std::int64_t quarter = 4 * e / s.span;
                static const std::int64_t re[4] = {1, 0, -1, 0};
                static const std::int64_t im[4] = {0, -1, 0, 1};
                *c = re[quarter] * one;
                const std::int64_t w_im = (o.inverse ? -im[quarter] : im[quarter]) * one;
                *u = each ? g * w_im : w_im;
            }
        };
        pack(r, h, twiddle, &tw->stages[si]);
    }
    return true;
}
