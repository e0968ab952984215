// The public API's comparison (include/fftdata/compare.h): fftcmp's
// figures, hints, verdict and report (compare/), of one frame or of a
// stream, against words or against the ideal transform (of a real-input
// transform too).
#include "fftdata/compare.h"

#include <algorithm>
#include <type_traits>

#include "api/calls.h"
#include "api/convert.h"
#include "api/internal.h"
#include "arith/bits.h"
#include "compare/compare.h"
#include "compare/hints.h"
#include "compare/load.h"
#include "compare/spectral.h"
#include "compare/stream.h"
#include "compare/summary.h"
#include "ideal/real.h"
#include "ideal/shift.h"

namespace fftdata {

namespace {

// A frame as a set, its vectors moved (an empty im: zeros).
word_set set_of(frame&& x)
{
    if (x.im.empty())
        x.im.assign(x.re.size(), 0);
    else
        calls::imag_fits(x);
    return {std::move(x.re), std::move(x.im)};
}

// "the input (a.dat, b.dat)", or "the input" where the names are not given.
std::string named(const char* what, const std::string& names)
{
    return names.empty() ? std::string(what) : std::string(what) + " (" + names + ")";
}

// The window of --window's name; error where there is none.
window_kind window_named(const std::string& name)
{
    window_kind w = window_none;
    if (!window_of_name(name, &w))
        throw error("invalid argument '" + name +
                    "' for '--window'; valid arguments are 'none', 'hann', 'hamming', "
                    "'blackman-harris', 'flat-top'");
    return w;
}

// A word of the report as the API tells it: of a stream of frames of p
// points (0: no stream), its frame and its bin in the frame.
word_error public_word(const ::word_error& e, std::size_t p)
{
    if (p == 0)
        return {e.lsb, e.bin, e.part, e.expected, e.actual, 0};
    return {e.lsb, e.bin % p, e.part, e.expected, e.actual, e.bin / p};
}

::word_error internal_word(const word_error& e, std::size_t p)
{
    return {e.lsb, e.frame * p + e.bin, e.part, e.expected, e.actual};
}

// The points of a frame of the n actual words: o.points, or n; error where
// they make no whole number of frames.
std::size_t frame_points(std::size_t n, const compare_options& o)
{
    if (o.points == 0)
        return n;
    if (n % o.points != 0)
        throw error(named("the actual set", o.actual_names) + " holds " + std::to_string(n) +
                    " points, no whole number of frames of " + std::to_string(o.points));
    return o.points;
}

// The actual set in natural order, a frame of p points at a time.
void natural_order(word_set* a, std::size_t p, const compare_options& o)
{
    if (!o.actual_bitrev)
        return;
    if (!is_pow2(static_cast<std::int64_t>(p)))
        throw error("--actual-order=bitrev needs a number of points that is a power of two, not " +
                    std::to_string(p));
    for (std::size_t at = 0; at < a->re.size(); at += p) {
        bitrev_permute(a->re.data() + at, p);
        bitrev_permute(a->im.data() + at, p);
    }
}

// The actual set of a comparison: words, frames of p points, natural order.
word_set actual_of(frame&& actual, const compare_options& o, std::size_t* p)
{
    if (actual.size() == 0)
        throw error(named("the actual set", o.actual_names) + " holds no words");
    word_set a = set_of(std::move(actual));
    *p = frame_points(a.re.size(), o);
    natural_order(&a, *p, o);
    return a;
}

// The shift schedule of frame f: --exponent's, or o.shift.
shift_plan shift_of(const compare_options& o, std::size_t f, std::size_t frames)
{
    shift_plan plan;
    if (!o.exponents.empty()) {
        if (o.exponents.size() != 1 && o.exponents.size() != frames)
            throw error(std::to_string(o.exponents.size()) +
                        " exponents, not one for each of the " + std::to_string(frames) +
                        " frames");
        const int e = o.exponents.size() == 1 ? o.exponents[0] : o.exponents[f];
        if (!shift_of_name(("total:" + std::to_string(e)).c_str(), &plan))
            throw error("--exponent: '" + std::to_string(e) + "' is not an exponent from 0 to " +
                        std::to_string(max_total_shift));
        return plan;
    }
    if (!shift_of_name(o.shift.c_str(), &plan))
        throw error("invalid argument '" + o.shift + "' for '--shift'");
    return plan;
}

// The divisor of frame f's schedule at n points; error where it does not
// fit.
double divisor_of(const compare_options& o, std::size_t f, std::size_t frames, std::size_t n)
{
    const shift_plan plan = shift_of(o, f, frames);
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(plan, static_cast<std::int64_t>(n), &stages, &why))
        throw error(why);
    return shift_divisor(plan, static_cast<std::int64_t>(n));
}

// Words first to first + n of v (empty: empty).
std::vector<std::int32_t> slice(const std::vector<std::int32_t>& v, std::size_t first,
                                std::size_t n)
{
    if (v.empty())
        return {};
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(first);
    return {at, at + static_cast<std::ptrdiff_t>(n)};
}

// The ideal values of a real-input transform of each frame of the input
// (frames of words words) against actual frames of p words, back to back;
// the bound on their error the largest of the frames'.
void real_ideal(const frame& in, std::size_t frames, std::size_t p, const compare_options& o,
                std::vector<double>* yre, std::vector<double>* yim, double* bound)
{
    const auto layout = static_cast<::real_layout>(o.layout);
    const std::size_t total = in.re.size();
    const std::size_t words = total / frames;
    std::size_t n = 0;
    const bool fits = total % frames == 0 && (o.inverse ? real_points(layout, words, &n) && n == p
                                                        : words % 2 == 0 && words >= 2 &&
                                                              ::real_words(layout, words) == p);
    if (!fits)
        throw error(
            std::string(frames > 1 ? "a frame of " : "") + named("the input", o.input_names) +
            " holds " + std::to_string(words) + " words, " + (frames > 1 ? "of " : "") +
            named("the actual output", o.actual_names) + " " + std::to_string(p) +
            ": no real-input transform " +
            (o.inverse ? "of whose bins N real words are" : "of N real words has these bins") +
            " in the " + real_layout_name(layout) +
            " layout (N/2 + 1 bins for half, N for full, N/2 for packed)");
    if (!o.inverse) {
        n = words;
        for (const std::int32_t v : in.im)
            if (v != 0)
                throw error(named("the input", o.input_names) +
                            " has imaginary parts: a real-input transform ('--real') reads real "
                            "words");
    }
    std::vector<double> d(frames);
    for (std::size_t f = 0; f < frames; ++f)
        d[f] = divisor_of(o, f, frames, n);
    // One frame's values into (vr, vi) and its bound.
    const auto one = [&](const std::vector<std::int32_t>& re,
                         const std::vector<std::int32_t>& im,
                         double by,
                         std::vector<double>* vr,
                         std::vector<double>* vi,
                         double* b) {
        if (!o.inverse) {
            ideal_real_of(re, {}, n, static_cast<int>(layout), by, false, o.width, vr, vi, b);
            return;
        }
        std::vector<std::int32_t> hr;
        std::vector<std::int32_t> hi;
        real_unpack(layout, n, re, im.empty() ? std::vector<std::int32_t>(words, 0) : im, &hr, &hi);
        ideal_real_of(hr, hi, n, static_cast<int>(layout), by, true, o.width, vr, vi, b);
    };
    if (frames == 1) {
        one(in.re, in.im, d[0], yre, yim, bound);
        return;
    }
    yre->clear();
    yim->clear();
    *bound = 0.0;
    std::vector<double> fr;
    std::vector<double> fi;
    for (std::size_t f = 0; f < frames; ++f) {
        double b = 0.0;
        one(slice(in.re, f * words, words), slice(in.im, f * words, words), d[f], &fr, &fi, &b);
        yre->insert(yre->end(), fr.begin(), fr.end());
        yim->insert(yim->end(), fi.begin(), fi.end());
        *bound = std::max(*bound, b);
    }
}

// The ideal values of each frame of the input against actual frames of p
// points (n in all), back to back; the bound the largest of the frames'.
void complex_ideal(const frame& in, std::size_t n, std::size_t p, const compare_options& o,
                   std::vector<double>* yre, std::vector<double>* yim, double* bound)
{
    if (in.re.size() != n) {
        // sampgen writes N + 1 samples for -n N but where --exact is given.
        const std::string more =
            in.re.size() == n + 1
                ? ": one more, as sampgen writes for '-n " + std::to_string(n) +
                      "' without '--exact' ('sampgen --exact' writes " + std::to_string(n) + ")"
                : std::string();
        throw error(named("the input", o.input_names) + " holds " + std::to_string(in.re.size()) +
                    " points, " + named("the actual output", o.actual_names) + " " +
                    std::to_string(n) + more);
    }
    const std::size_t frames = n / p;
    std::vector<double> d(frames);
    for (std::size_t f = 0; f < frames; ++f)
        d[f] = divisor_of(o, f, frames, p);
    if (frames == 1) {
        ideal_of(in.re, in.im, d[0], o.inverse, yre, yim);
        *bound = ideal_error(in.re, in.im, d[0], o.width);
        return;
    }
    // Each frame's transform alone, the bound the largest of theirs.
    yre->clear();
    yim->clear();
    *bound = 0.0;
    std::vector<double> fr;
    std::vector<double> fi;
    for (std::size_t f = 0; f < frames; ++f) {
        const std::vector<std::int32_t> re = slice(in.re, f * p, p);
        const std::vector<std::int32_t> im = slice(in.im, f * p, p);
        ideal_of(re, im, d[f], o.inverse, &fr, &fi);
        yre->insert(yre->end(), fr.begin(), fr.end());
        yim->insert(yim->end(), fi.begin(), fi.end());
        *bound = std::max(*bound, ideal_error(re, im, d[f], o.width));
    }
}

// What the comparison found, before it is told: of one frame (r) or of a
// stream (st, r then the frame shown), and the values compared.
struct found {
    bool stream = false;
    std::size_t p = 0;  // points of a frame
    cmp_result r;
    stream_result st;
    bool pass = false;
};

// The report of f: its figures, the hints and the spectral figures of the
// frame shown (h's), the values of that frame where o asks.
comparison report_of(found& f, hint_input h, bool ideal, const compare_options& o, word_set& x,
                     std::vector<double>& yre, std::vector<double>& yim, word_set& a)
{
    comparison c;
    const std::size_t p = f.p;
    const std::size_t shown = f.stream ? stream_shown(f.st) : 0;
    if (f.stream)
        f.r = f.st.each[shown];
    const std::size_t at = shown * p;
    h.xre = ideal ? yre.data() + at : nullptr;
    h.xim = ideal ? yim.data() + at : nullptr;
    h.xwre = ideal ? nullptr : x.re.data() + at;
    h.xwim = ideal ? nullptr : x.im.data() + at;
    h.are = a.re.data() + at;
    h.aim = a.im.data() + at;
    h.n = f.r.points;
    if (f.r.noise > 0.0)
        c.hints = find_hints(h);
    if (f.stream)
        for (std::string& hint : c.hints)
            hint = "frame " + std::to_string(shown) + ": " + hint;
    spectral_result sp;
    spectral_of(h, window_named(o.window), &sp);
    if (sp.tone) {
        const auto side = [](const ::spectral_side& s) {
            return spectral_side{s.sfdr, s.spur, s.thd, s.sinad, s.enob, s.floor_db};
        };
        c.spectral = spectral_figures{window_name(sp.window),
                                      sp.applied,
                                      window_gain(sp.window),
                                      window_bandwidth(sp.window),
                                      sp.bin,
                                      sp.mirror,
                                      sp.harmonics,
                                      side(sp.expected),
                                      side(sp.actual)};
    }
    // The figures: over all the words of a stream.
    const cmp_result& r = f.stream ? f.st.all : f.r;
    const std::size_t q = f.stream ? p : 0;
    c.ideal = ideal;
    c.points = f.stream ? p : r.points;
    c.words = 2 * r.points;
    c.differ = r.differ;
    c.share =
        c.words > 0 ? 100.0 * static_cast<double>(r.differ) / static_cast<double>(c.words) : 0.0;
    c.max_error = public_word(r.max, q);
    c.rms_error = r.rms;
    c.snr_db = r.snr;
    c.enob = r.enob;
    for (const ::word_error& e : r.first)
        c.first.push_back(public_word(e, q));
    c.pass = f.pass;
    c.files = o.files;
    if (f.stream) {
        c.frames = f.st.frames;
        for (std::size_t k = 0; k < f.st.frames; ++k) {
            const cmp_result& e = f.st.each[k];
            c.per_frame.push_back(
                {e.differ, public_word(e.max, p), e.rms, e.snr, e.enob, f.st.pass[k]});
            c.frames_failed += f.st.pass[k] ? 0U : 1U;
        }
        if (!ideal && r.differ > 0) {
            const ::word_error& e = r.first.front();
            c.first_difference = stream_word{
                e.bin / p, 2 * (e.bin % p) + static_cast<std::size_t>(e.part), e.bin % p, e.part};
        }
        c.shown = shown;
    }
    if (o.values) {
        // The values of the frame shown: moved where it is the whole.
        compared_values v;
        const auto from = static_cast<std::ptrdiff_t>(at);
        const auto to = from + static_cast<std::ptrdiff_t>(h.n);
        const auto part = [&](auto& all) {
            using vector = std::remove_reference_t<decltype(all)>;
            return f.stream ? vector(all.begin() + from, all.begin() + to) : std::move(all);
        };
        if (ideal) {
            v.ideal_re = part(yre);
            v.ideal_im = part(yim);
        } else {
            v.expected = {part(x.re), part(x.im)};
        }
        v.actual = {part(a.re), part(a.im)};
        c.values = std::move(v);
    }
    return c;
}

comparison words_compared(frame&& actual, frame&& expected, const compare_options& o)
{
    return calls::guarded([&] {
        const std::size_t total = actual.size();
        if (total == 0)
            throw error(named("the actual set", o.actual_names) + " holds no words");
        word_set x = set_of(std::move(expected));
        if (x.re.size() != total)
            throw error(named("the expected set", o.expected_names) + " holds " +
                        std::to_string(x.re.size()) + " points, " +
                        named("the actual one", o.actual_names) + " " + std::to_string(total));
        found f;
        word_set a = actual_of(std::move(actual), o, &f.p);
        f.stream = o.points != 0;
        if (f.stream)
            stream_words(x, a, f.p, &f.st);
        else
            compare_words(x, a, &f.r);
        const double tolerance = o.tolerance.value_or(0.0);
        const bool snr = o.min_snr.has_value();
        const double min_snr = o.min_snr.value_or(0.0);
        f.pass = f.stream ? stream_passes(&f.st, tolerance, snr, min_snr)
                          : cmp_passes(f.r, tolerance, snr, min_snr);
        const hint_input h = {
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, o.actual_bitrev, o.width};
        std::vector<double> none;
        return report_of(f, h, false, o, x, none, none, a);
    });
}

comparison ideal_compared(frame&& actual, const frame& input, const compare_options& o)
{
    return calls::guarded([&] {
        found f;
        word_set a = actual_of(std::move(actual), o, &f.p);
        const std::size_t n = a.re.size();
        f.stream = o.points != 0;
        calls::imag_fits(input);
        std::vector<double> yre;
        std::vector<double> yim;
        double bound = 0.0;
        if (o.real)
            real_ideal(input, n / f.p, f.p, o, &yre, &yim, &bound);
        else
            complex_ideal(input, n, f.p, o, &yre, &yim, &bound);
        if (f.stream)
            stream_ideal(yre, yim, a, f.p, &f.st);
        else
            ::compare_ideal(yre, yim, a, &f.r);
        // No word holds the ideal exactly: within half an LSB by default, so
        // that the ideal correctly rounded passes and a word one LSB off
        // fails; an error the ideal's own error (bound) may hide is within.
        const double tolerance = o.tolerance.value_or(0.5) + bound;
        const bool snr = o.min_snr.has_value();
        const double min_snr = o.min_snr.value_or(0.0);
        f.pass = f.stream ? stream_passes(&f.st, tolerance, snr, min_snr)
                          : cmp_passes(f.r, tolerance, snr, min_snr);
        const hint_input h = {
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, o.actual_bitrev, o.width};
        word_set none;
        return report_of(f, h, true, o, none, yre, yim, a);
    });
}

}  // namespace

void calls::report_of(const comparison& c, cmp_result* r, stream_result* st, summary_about* s)
{
    const std::size_t p = c.frames > 0 ? c.points : 0;
    *r = {};
    r->points = c.words / 2;
    r->differ = c.differ;
    r->max = internal_word(c.max_error, p);
    for (const word_error& e : c.first)
        r->first.push_back(internal_word(e, p));
    r->rms = c.rms_error;
    r->snr = c.snr_db;
    r->enob = c.enob;
    spectral_result sp;
    if (c.spectral) {
        const spectral_figures& f = *c.spectral;
        const auto side = [](const spectral_side& x) {
            return ::spectral_side{
                x.sfdr_dbc, x.spur_bin, x.thd_dbc, x.sinad_db, x.enob, x.noise_floor_dbfs};
        };
        sp.tone = true;
        sp.window = window_named(f.window);
        sp.applied = f.applied;
        sp.bin = f.tone_bin;
        sp.mirror = f.mirror_bin;
        sp.harmonics = f.harmonics;
        sp.expected = side(f.expected);
        sp.actual = side(f.actual);
    }
    *s = {c.ideal, c.files, c.hints, c.pass, sp, nullptr};
    if (c.frames == 0)
        return;
    *st = {};
    st->frames = c.frames;
    st->points = c.points;
    st->all = *r;
    for (const frame_figures& e : c.per_frame) {
        cmp_result one;
        one.points = c.points;
        one.differ = e.differ;
        one.max = internal_word(e.max_error, c.points);
        one.rms = e.rms_error;
        one.snr = e.snr_db;
        one.enob = e.enob;
        st->each.push_back(one);
        st->pass.push_back(e.pass);
    }
    s->stream = st;
}

comparison compare(const frame& actual, const frame& expected, const compare_options& o)
{
    return words_compared(frame(actual), frame(expected), o);
}

comparison compare(frame&& actual, frame&& expected, const compare_options& o)
{
    return words_compared(std::move(actual), std::move(expected), o);
}

comparison compare_ideal(const frame& actual, const frame& input, const compare_options& o)
{
    return ideal_compared(frame(actual), input, o);
}

comparison compare_ideal(frame&& actual, const frame& input, const compare_options& o)
{
    return ideal_compared(std::move(actual), input, o);
}

namespace {

// The report as fftcmp prints it, its lines or its --json line.
std::string told(const comparison& c, bool as_json)
{
    cmp_result r;
    stream_result st;
    summary_about s;
    calls::report_of(c, &r, &st, &s);
    std::string t;
    if (as_json)
        summary_json(r, s, &t);
    else
        summary_text(r, s, &t);
    return t;
}

}  // namespace

std::string text(const comparison& c) { return told(c, false); }

std::string json(const comparison& c) { return told(c, true); }

}  // namespace fftdata
