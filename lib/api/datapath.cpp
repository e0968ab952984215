// The public API's datapath (include/fftdata/datapath.h): the option text
// read by the rows of datapath/options.h, the plan and the twiddles made
// once, and the engine's run (datapath/datapath.h) on each frame.
#include "fftdata/datapath.h"

#include "api/calls.h"
#include "api/convert.h"
#include "api/internal.h"
#include "datapath/datapath.h"
#include "datapath/notes.h"
#include "datapath/presets.h"
#include "datapath/request.h"
#include "datapath/twiddle_files.h"
#include "files/proc.h"
#include "files/progress.h"
#include "ideal/shift.h"

namespace fftdata {

struct datapath::plan {
    std::size_t points = 0;
    dp_values values;
    dp_options o;
    dp_plan p;
    std::vector<stage_info> stages;
};

namespace {

// A word as a shell takes it back: in single quotes where it holds
// anything a shell would read otherwise.
std::string shell_word(const std::string& s)
{
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_-+./:,@%=") == std::string::npos)
        return s;
    std::string q = "'";
    for (const char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The plan of v for n points, or the error fftref reports.
std::shared_ptr<const datapath::plan> make_plan(const dp_values& v, std::size_t points,
                                                calls::messages& m)
{
    auto pl = std::make_shared<datapath::plan>();
    pl->points = points;
    pl->values = v;
    const auto n = static_cast<std::int64_t>(points);
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(v.shift, n, &stages, &why))
        throw error(std::to_string(points) + " points: " + why);
    if (!dp_takes(v, n, &why))
        throw error(why + " points, not " + std::to_string(points));
    pl->o = dp_datapath_of(v);
    if (!dp_plan_of(pl->o, n, &pl->p, &why))
        throw error(why);
    if (!twiddles_give(&pl->p))
        m.fail();
    for (const dp_stage& s : pl->p.stages)
        pl->stages.push_back(
            {s.radix, s.span, s.width_in, s.width, s.twiddle_width, s.scaling != dp_scaling_fixed});
    return pl;
}

}  // namespace

std::string datapath_options::text() const
{
    std::string t;
    const auto put = [&t](const char* name, const std::string& value) {
        if (value.empty())
            return;
        if (!t.empty())
            t += ' ';
        t += shell_word(std::string("--") + name + "=" + value);
    };
    put("preset", preset);
    if (input_width != 0)
        put("input-width", std::to_string(input_width));
    if (width != 0)
        put("width", std::to_string(width));
    if (inverse)
        t += t.empty() ? "--inverse" : " --inverse";
    if (interlaced)
        t += t.empty() ? "-i" : " -i";
    put("shift", shift);
    put("radix", radix);
    put("radices", radices);
    put("radix2-stage", radix2_stage);
    put("decimation", decimation);
    put("memory-order", memory_order);
    put("output-order", output_order);
    put("stage-widths", stage_widths);
    put("adder-width", adder_width);
    put("twiddles", twiddles);
    put("twiddle-format", twiddle_format);
    put("twiddle-width", twiddle_width);
    put("word", word);
    put("twiddle-scale", twiddle_scale);
    put("twiddle-round", twiddle_round);
    put("twiddle-bias", twiddle_bias);
    put("twiddle-sine", twiddle_sine);
    put("twiddle-tables", twiddle_tables);
    put("twiddle-layout", twiddle_layout);
    put("twiddle-length", twiddle_length);
    put("trivial-twiddles", trivial_twiddles);
    put("input-shift", input_shift);
    put("input-scale", input_scale);
    put("level-shift", level_shift);
    put("output-shift", output_shift);
    put("final-shift", final_shift);
    put("twiddle-shift", twiddle_shift);
    put("twiddled-shift", twiddled_shift);
    put("other-shift", other_shift);
    put("other-scale", other_scale);
    put("prescale", prescale);
    put("scaling", scaling);
    put("products", products);
    put("product-shift", product_shift);
    put("round", round);
    put("round-products", round_products);
    put("overflow", overflow);
    put("overflow-inner", overflow_inner);
    put("inverse-by", inverse_by);
    if (!more.empty() && !t.empty())
        t += ' ';
    t += more;
    return t;
}

datapath calls::datapath_of(const dp_values& v, std::size_t points)
{
    return guarded([&] {
        messages m;
        return datapath::of(make_plan(v, points, m));
    });
}

datapath::datapath(const std::string& options, std::size_t points)
{
    plan_ = calls::guarded([&] {
        // A preset's name alone is that preset.
        const std::string text =
            dp_preset_named(options.c_str()) != nullptr ? "--preset=" + options : options;
        calls::messages m;
        dp_values v;
        if (!dp_parse_text(text, &v))
            m.fail();
        return make_plan(v, points, m);
    });
}

datapath::datapath(const datapath_options& options, std::size_t points)
    : datapath(options.text(), points)
{
}

std::size_t datapath::points() const { return plan_->points; }

int datapath::input_width() const { return plan_->values.input_width; }

int datapath::output_width() const { return plan_->p.stages.back().width; }

const std::vector<stage_info>& datapath::stages() const { return plan_->stages; }

std::string datapath::command() const
{
    return "fftref --model=fixed --input-width=" + std::to_string(plan_->values.input_width) + " " +
           dp_command(plan_->o);
}

run_result datapath::run(const frame& x) const
{
    run_result r;
    run_on(frame(x), &r, nullptr);
    return r;
}

void datapath::run(const frame& x, run_result* r) const { run_on(frame(x), r, nullptr); }

void datapath::run(frame&& x, run_result* r) const { run_on(std::move(x), r, nullptr); }

void datapath::run(const frame& x, run_result* r, const stage_observer& observe) const
{
    run_on(frame(x), r, &observe);
}

void datapath::run(frame&& x, run_result* r, const stage_observer& observe) const
{
    run_on(std::move(x), r, &observe);
}

run_result datapath::run_frames(const frame& x) const
{
    run_result r;
    run_on(frame(x), &r, nullptr);
    return r;
}

void datapath::run_frames(const frame& x, run_result* r) const { run_on(frame(x), r, nullptr); }

void datapath::run_frames(frame&& x, run_result* r) const { run_on(std::move(x), r, nullptr); }

datapath datapath::of(std::shared_ptr<const plan> p)
{
    datapath d;
    d.plan_ = std::move(p);
    return d;
}

void datapath::run_on(frame&& x, run_result* r, const stage_observer* observe) const
{
    calls::guarded([&] {
        const plan& pl = *plan_;
        const std::size_t n = pl.points;
        if (x.size() == 0 || x.size() % n != 0 || (observe != nullptr && x.size() != n))
            throw error("a frame of " + std::to_string(x.size()) + " points, not the " +
                        std::to_string(n) + " of the datapath");
        const int w = pl.values.input_width;
        const std::int64_t top = (std::int64_t{1} << (w - 1)) - 1;
        const auto fits = [&](const std::vector<std::int32_t>& v, const char* part) {
            for (std::size_t k = 0; k < v.size(); ++k)
                if (v[k] > top || v[k] < -top - 1)
                    throw error("word " + std::to_string(k) + " (" + part +
                                "): " + std::to_string(v[k]) + " is beyond " + std::to_string(w) +
                                " bits, the input width");
        };
        fits(x.re, "real");
        if (x.im.empty())
            x.im.assign(x.size(), 0);
        else if (x.im.size() != x.size())
            x.im = calls::imag_of(x);
        else
            fits(x.im, "imaginary");
        const std::vector<std::int32_t>& im = x.im;
        const std::size_t frames = x.size() / n;
        calls::messages m;
        dp_hooks hooks;
        hooks.threads = proc_processors();
        // Counted where a program shows its progress (files/progress.h).
        hooks.progress = [](std::uint64_t done) { progress_add(done); };
        const dp_observer seen = [&](int s,
                                     int width,
                                     const std::vector<std::int32_t>& sr,
                                     const std::vector<std::int32_t>& si) {
            return (*observe)(s, width, sr, si);
        };
        hooks.observer = observe != nullptr ? &seen : nullptr;
        dp_result res;
        dp_tally tally;
        bool ok = true;
        std::size_t f = 0;
        if (frames == 1) {
            r->words = std::move(x);
            ok = dp_run(pl.p, &r->words.re, &r->words.im, &res, hooks);
            dp_tally_add(&tally, res);
        } else {
            r->words.re.resize(x.size());
            r->words.im.resize(x.size());
            std::vector<std::int32_t> fr(n);
            std::vector<std::int32_t> fi(n);
            for (; ok && f < frames; ++f) {
                const auto at = static_cast<std::ptrdiff_t>(f * n);
                const auto end = at + static_cast<std::ptrdiff_t>(n);
                std::copy(x.re.begin() + at, x.re.begin() + end, fr.begin());
                std::copy(im.begin() + at, im.begin() + end, fi.begin());
                ok = dp_run(pl.p, &fr, &fi, &res, hooks);
                dp_tally_add(&tally, res);
                std::copy(fr.begin(), fr.end(), r->words.re.begin() + at);
                std::copy(fi.begin(), fi.end(), r->words.im.begin() + at);
            }
            --f;
        }
        std::vector<std::string> notes = dp_notes(pl.p, tally, res);
        if (!ok && res.refused > 0) {
            if (frames > 1)
                notes.back() = "frame " + std::to_string(f) + ": " + notes.back();
            std::string text;
            for (const std::string& l : notes)
                text += (text.empty() ? std::string() : std::string("\n")) + l;
            throw error(text);
        }
        if (!ok)
            m.fail("the observer of the stages ended the run");
        const std::size_t count = pl.p.stages.size();
        r->stages.resize(count);
        for (std::size_t s = 0; s <= count; ++s) {
            const dp_counts& c = s < count ? tally.sums[s] : tally.sums[count];
            (s < count ? r->stages[s] : r->final_shift) = {c.outputs, c.inner, c.adders};
        }
        r->prescale = {tally.prescale.outputs, tally.prescale.inner, tally.prescale.adders};
        r->conjugations = {tally.around.outputs, tally.around.inner, tally.around.adders};
        r->notes = std::move(notes);
        r->shifts = res.shifts;
        r->exponent = res.exponent;
        r->exponents = tally.exponents;
        return 0;
    });
}

std::vector<std::string> preset_names()
{
    std::vector<std::string> names;
    for (const dp_preset& p : dp_presets())
        names.emplace_back(p.name);
    return names;
}

}  // namespace fftdata
