// The public API's comparison (include/fftdata/compare.h): fftcmp's
// figures, hints, verdict and report (compare/).
#include "fftdata/compare.h"

#include <cstring>

#include "api/calls.h"
#include "api/convert.h"
#include "arith/bits.h"
#include "compare/compare.h"
#include "compare/hints.h"
#include "compare/load.h"
#include "compare/spectral.h"
#include "compare/summary.h"
#include "ideal/shift.h"

namespace fftdata {

namespace {

word_set set_of(const frame& x) { return {x.re, calls::imag_of(x)}; }

// The window of --window's name; error where there is none.
window_kind window_named(const std::string& name)
{
    int w = 0;
    for (const char* n = window_names;; ++w) {
        const char* end = std::strchr(n, '|');
        const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n);
        if (name == std::string(n, len))
            return static_cast<window_kind>(w);
        if (end == nullptr)
            throw error("invalid argument '" + name +
                        "' for '--window'; valid arguments are 'none', 'hann', 'hamming', "
                        "'blackman-harris', 'flat-top'");
        n = end + 1;
    }
}

word_error public_word(const ::word_error& e)
{
    return {e.lsb, e.bin, e.part, e.expected, e.actual};
}

::word_error internal_word(const word_error& e)
{
    return {e.lsb, e.bin, e.part, e.expected, e.actual};
}

// The actual set as compared: in natural order.
word_set actual_of(const frame& actual, const compare_options& o)
{
    if (actual.size() == 0)
        throw error("the actual set holds no words");
    word_set a = set_of(actual);
    if (o.actual_bitrev) {
        const std::size_t n = a.re.size();
        if (!is_pow2(static_cast<std::int64_t>(n)))
            throw error("--actual-order=bitrev needs a number of points that is a power of two, "
                        "not " +
                        std::to_string(n));
        bitrev_permute(a.re.data(), n);
        bitrev_permute(a.im.data(), n);
    }
    return a;
}

// The report of r, its hints found from h.
comparison report_of(const cmp_result& r, const hint_input& h, bool ideal, bool pass,
                     const compare_options& o)
{
    comparison c;
    c.ideal = ideal;
    c.points = r.points;
    c.words = 2 * r.points;
    c.differ = r.differ;
    c.share =
        c.words > 0 ? 100.0 * static_cast<double>(r.differ) / static_cast<double>(c.words) : 0.0;
    c.max_error = public_word(r.max);
    c.rms_error = r.rms;
    c.snr_db = r.snr;
    c.enob = r.enob;
    for (const ::word_error& e : r.first)
        c.first.push_back(public_word(e));
    if (r.noise > 0.0)
        c.hints = find_hints(h);
    spectral_result sp;
    spectral_of(h, window_named(o.window), &sp);
    if (sp.tone) {
        const auto side = [](const ::spectral_side& x) {
            return spectral_side{x.sfdr, x.spur, x.thd, x.sinad, x.enob, x.floor_db};
        };
        c.spectral = spectral_figures{o.window,
                                      window_gain(sp.window),
                                      window_bandwidth(sp.window),
                                      sp.bin,
                                      sp.mirror,
                                      sp.harmonics,
                                      side(sp.expected),
                                      side(sp.actual)};
    }
    c.pass = pass;
    c.files = o.files;
    return c;
}

// The comparison as the internal report holds it.
void internal(const comparison& c, cmp_result* r, summary_about* s)
{
    r->points = c.points;
    r->differ = c.differ;
    r->max = internal_word(c.max_error);
    for (const word_error& e : c.first)
        r->first.push_back(internal_word(e));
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
        sp.bin = f.tone_bin;
        sp.mirror = f.mirror_bin;
        sp.harmonics = f.harmonics;
        sp.expected = side(f.expected);
        sp.actual = side(f.actual);
    }
    *s = {c.ideal, c.files, c.hints, c.pass, sp, nullptr};
}

}  // namespace

comparison compare(const frame& actual, const frame& expected, const compare_options& o)
{
    return calls::guarded([&] {
        const word_set a = actual_of(actual, o);
        const word_set x = set_of(expected);
        if (x.re.size() != a.re.size())
            throw error("the expected set holds " + std::to_string(x.re.size()) +
                        " points, the actual one " + std::to_string(a.re.size()));
        cmp_result r;
        compare_words(x, a, &r);
        const bool pass = cmp_passes(
            r, o.tolerance.value_or(0.0), o.min_snr.has_value(), o.min_snr.value_or(0.0));
        const hint_input h = {nullptr,
                              nullptr,
                              x.re.data(),
                              x.im.data(),
                              a.re.data(),
                              a.im.data(),
                              r.points,
                              o.actual_bitrev,
                              o.width};
        return report_of(r, h, false, pass, o);
    });
}

comparison compare_ideal(const frame& actual, const frame& input, const compare_options& o)
{
    return calls::guarded([&] {
        const word_set a = actual_of(actual, o);
        const word_set in = set_of(input);
        const std::size_t n = a.re.size();
        if (in.re.size() != n)
            throw error("the input holds " + std::to_string(in.re.size()) +
                        " points, the actual output " + std::to_string(n));
        shift_plan plan;
        if (!shift_of_name(o.shift.c_str(), &plan))
            throw error("invalid argument '" + o.shift + "' for '--shift'");
        std::vector<int> stages;
        std::string why;
        if (!shift_stages(plan, static_cast<std::int64_t>(n), &stages, &why))
            throw error(why);
        const double d = shift_divisor(plan, static_cast<std::int64_t>(n));
        std::vector<double> yre;
        std::vector<double> yim;
        ideal_of(in.re, in.im, d, o.inverse, &yre, &yim);
        const double bound = ideal_error(in.re, in.im, d, o.width);
        cmp_result r;
        ::compare_ideal(yre, yim, a, &r);
        const double tolerance = o.tolerance.value_or(0.5) + bound;
        const bool pass = cmp_passes(r, tolerance, o.min_snr.has_value(), o.min_snr.value_or(0.0));
        const hint_input h = {yre.data(),
                              yim.data(),
                              nullptr,
                              nullptr,
                              a.re.data(),
                              a.im.data(),
                              r.points,
                              o.actual_bitrev,
                              o.width};
        return report_of(r, h, true, pass, o);
    });
}

std::string text(const comparison& c)
{
    cmp_result r;
    summary_about s;
    internal(c, &r, &s);
    std::string t;
    summary_text(r, s, &t);
    return t;
}

std::string json(const comparison& c)
{
    cmp_result r;
    summary_about s;
    internal(c, &r, &s);
    std::string t;
    summary_json(r, s, &t);
    return t;
}

}  // namespace fftdata
