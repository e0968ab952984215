// The public API's datapath (include/fftdata/datapath.h): the option text
// read by the rows of datapath/options.h, the plan and the twiddles made
// once, and the engine's run (datapath/datapath.h) on each frame.
#include "fftdata/datapath.h"

#include <cmath>

#include "api/calls.h"
#include "api/convert.h"
#include "api/internal.h"
#include "datapath/datapath.h"
#include "datapath/notes.h"
#include "datapath/presets.h"
#include "datapath/request.h"
#include "datapath/scale.h"
#include "datapath/split.h"
#include "datapath/twiddle_files.h"
#include "files/proc.h"
#include "files/progress.h"
#include "ideal/shift.h"

namespace fftdata {

// All that one choice of options and point count fixes. make_plan fills it once, datapath holds it
// by shared pointer to const, and run_on only reads it, so the frames of a run and later runs work
// from the same values.
struct datapath::plan {
    std::size_t points = 0;
    dp_values values;
    dp_plan p;
    std::vector<stage_info> stages;
    // run_on cuts its input into pieces of this many words and writes out words for each. A
    // real-input transform can have other counts here than points, since its bins are held in a
    // layout.
    std::size_t in = 0;   // words of a frame in
    std::size_t out = 0;  // and out
};

namespace {

// A word as a shell takes it back: in single quotes where it holds
// anything a shell would read otherwise.
std::string shell_word(const std::string& s)
{
    // The empty word needs its own test: find_first_not_of finds nothing in it either, and
    // unquoted it would vanish from a command line instead of standing as ''.
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_-+./:,@%=") == std::string::npos)
        return s;
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote in the text closes the quoted part,
    // adds an escaped quote and opens a new part: it's becomes 'it'\''s'.
    for (const char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The bits of the plan's output words: the last stage's, or a real-input
// transform's split's (its inverse's: the complex inverse's).
int output_width_of(const dp_plan& p)
{
    // A forward split has its width in stage.width, while the inverse ends in the complex stages
    // and has it in final_width. Callers pass a finished plan, as back() below needs at least one
    // stage.
    if (p.real)
        return p.real->stage.inverse ? p.real->stage.final_width : p.real->stage.width;
    return p.stages.back().width;
}

// The plan of v for n points (its twiddles given where twiddles), or the
// error fftref reports.
std::shared_ptr<datapath::plan> make_plan(const dp_values& v, std::size_t points,
                                          calls::messages& m, bool twiddles = true)
{
    // The checks run from the general to the particular: the shift schedule against the points,
    // the even count of a real-input transform, the values against the points, then the plan
    // itself. The first that fails gives the error, so a later step can rely on the earlier ones.
    auto pl = std::make_shared<datapath::plan>();
    pl->points = points;
    pl->values = v;
    const auto n = static_cast<std::int64_t>(points);
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(v.shift, n, &stages, &why))
        throw error(std::to_string(points) + " points: " + why);
    if (v.split.real && n % 2 != 0)
        throw error("a real-input transform takes an even count of points, not " +
                    std::to_string(points));
    // Here why is the start of a sentence that the point count completes, unlike the shift
    // schedule's why, which follows the count.
    if (!dp_takes(v, n, &why))
        throw error(why + " points, not " + std::to_string(points));
    if (!dp_plan_values(v, n, &pl->p, &why))
        throw error(why);
    // Callers that want only the scale pass twiddles as false and skip this step, so they succeed
    // even where the twiddles could not be given. A plan made that way must not be run.
    if (twiddles && !twiddles_give(&pl->p))
        m.fail();
    pl->in = dp_input_words(v, n);
    pl->out = dp_output_words(v, n);
    // The public stage_info keeps a few figures of each stage. Its last field is true for every
    // scaling but the fixed one, that is, where the shift is not settled by the plan alone.
    for (const dp_stage& s : pl->p.stages)
        pl->stages.push_back(
            {s.radix, s.span, s.width_in, s.width, s.twiddle_width, s.scaling != dp_scaling_fixed});
    return pl;
}

}  // namespace

// Writes the set fields as option text, which the constructor then parses like text a user typed.
// A field left empty, zero or false adds nothing, so the parser's own default holds. Width 16,
// inverse and shift "all" give: --width=16 --inverse --shift=all.
std::string datapath_options::text() const
{
    std::string t;
    // Name and value are quoted together as one word, so a value with a space becomes '--name=a b'
    // and stays one option. The separator is written only between words, never before the first.
    const auto put = [&t](const char* name, const std::string& value) {
        if (value.empty())
            return;
        if (!t.empty())
            t += ' ';
        t += shell_word(std::string("--") + name + "=" + value);
    };
    put("preset", preset);
    // Zero means not given for both widths, so a width of 0 set by a caller is left out here and
    // not reported as an error.
    if (input_width != 0)
        put("input-width", std::to_string(input_width));
    if (width != 0)
        put("width", std::to_string(width));
    // A flag has no value, and put drops an empty one, so the flags are added by hand with the
    // same rule for the separator.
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
    if (real)
        t += t.empty() ? "--real" : " --real";
    put("bins", bins);
    put("inverse-bins", inverse_bins);
    put("split", split);
    put("split-dc", split_dc);
    put("split-twiddles", split_twiddles);
    put("split-twiddle-width", split_twiddle_width);
    put("split-twiddle-scale", split_twiddle_scale);
    put("split-twiddle-round", split_twiddle_round);
    put("split-twiddle-bias", split_twiddle_bias);
    put("split-input-shift", split_input_shift);
    put("split-input-scale", split_input_scale);
    put("split-output-shift", split_output_shift);
    put("split-products", split_products);
    put("split-product-shift", split_product_shift);
    put("split-round", split_round);
    put("split-round-products", split_round_products);
    put("real-final-shift", real_final_shift);
    put("real-final-overflow", real_final_overflow);
    // The text of more is added as it stands, without quoting, so it can hold several options; a
    // value in it that needs quotes must bring its own. It comes after all the named fields.
    if (!more.empty() && !t.empty())
        t += ' ';
    t += more;
    return t;
}

// The way in for callers that already hold parsed values: no option text is written or read, but
// the plan passes the same checks as in the public constructors.
datapath calls::datapath_of(const dp_values& v, std::size_t points)
{
    return guarded([&] {
        messages m;
        return datapath::of(make_plan(v, points, m));
    });
}

namespace {

// The values of the option text (a preset's name alone is that preset),
// or the error fftref reports.
dp_values values_of(const std::string& options, calls::messages& m)
{
    // Only a text that is a preset's name as a whole gets the option's name put before it. Any
    // other text goes to the parser unchanged.
    const std::string text =
        dp_preset_named(options.c_str()) != nullptr ? "--preset=" + options : options;
    dp_values v;
    if (!dp_parse_text(text, &v))
        m.fail();
    return v;
}

}  // namespace

namespace {

// The scale of a plan, or of a run whose data chose the exponent.
// The data chose the shifts: the run's count of them, the constants'
// factor the plan's.
output_scale scale_at(const datapath::plan& pl, const int* exponent)
{
    // The gain is a factor and a count of right shifts. An exponent given by the caller replaces
    // the count alone: with a plan's shift of 10 and an exponent of 7, the output is the factor
    // times 2 to the power -7.
    const dp_plan& p = pl.p;
    dp_gain_of gain = dp_gain(p);
    if (exponent != nullptr)
        gain.shift = *exponent;
    const int width = output_width_of(p);
    const bool inverse = pl.values.inverse;
    // The same gain can be described differently by direction, point count and word widths, so all
    // of them go in along with it. The output width is that of the split where there is one.
    const dp_scale_said said = dp_scale_of(
        gain, static_cast<std::int64_t>(pl.points), inverse, pl.values.input_width, width);
    return calls::scale_from(said, gain, dp_scale_text(said, inverse));
}

}  // namespace

datapath::datapath(const std::string& options, std::size_t points)
{
    // One messages object serves both the parse and the plan, because either of them may end in
    // m.fail(). It is made inside the guarded call so that it lives exactly as long as the work.
    plan_ = calls::guarded([&] {
        calls::messages m;
        return make_plan(values_of(options, m), points, m);
    });
}

// Makes a full plan apart from the twiddles, so options and point count are checked as for a
// datapath, and then drops it once the scale is read from it.
output_scale scale_of(const std::string& options, std::size_t points)
{
    return calls::guarded([&] {
        calls::messages m;
        return scale_at(*make_plan(values_of(options, m), points, m, false), nullptr);
    });
}

// Tells how many points a frame of that many words stands for, before a datapath is made. Only the
// inverse of a real-input transform reads bins, whose count depends on the layout: 5 words in a
// layout of N/2 + 1 bins are 8 points. In every other case words are points and the count comes
// back as given, without a check against the options.
std::size_t datapath_points(const std::string& options, std::size_t words)
{
    return calls::guarded([&] {
        calls::messages m;
        const dp_values v = values_of(options, m);
        if (!v.split.real || !v.inverse)
            return words;
        std::size_t n = 0;
        if (!real_points(dp_real_layout(v), words, &n))
            throw error(real_words_refused(dp_real_layout(v), words));
        return n;
    });
}

// Differs from the public function of the same name in starting from parsed values; no option text
// is involved.
output_scale calls::scale_of(const dp_values& v, std::size_t points)
{
    return guarded([&] {
        messages m;
        return scale_at(*make_plan(v, points, m, false), nullptr);
    });
}

// Going through the text leaves one parser and one set of checks for both constructors, so a bad
// field gives the same error as the option typed by hand.
datapath::datapath(const datapath_options& options, std::size_t points)
    : datapath(options.text(), points)
{
}

std::size_t datapath::points() const { return plan_->points; }

int datapath::input_width() const { return plan_->values.input_width; }

int datapath::output_width() const { return output_width_of(plan_->p); }

const std::vector<stage_info>& datapath::stages() const { return plan_->stages; }

std::string datapath::command() const
{
    return dp_values_command(plan_->values, static_cast<std::int64_t>(plan_->points));
}

bool datapath::real() const { return plan_->values.split.real; }

real_layout datapath::layout() const
{
    // The cast carries the number over, so the two real_layout enumerations must keep the same
    // values in the same order.
    return static_cast<real_layout>(dp_real_layout(plan_->values));
}

std::size_t datapath::input_words() const { return plan_->in; }

std::size_t datapath::output_words() const { return plan_->out; }

output_scale datapath::scale() const
{
    return calls::guarded([&] { return scale_at(*plan_, nullptr); });
}

// For datapaths whose shifts depend on the data: pass the exponent that run_result reports for the
// frame. The overload without an argument uses the plan's own shift count.
output_scale datapath::scale(int exponent) const
{
    return calls::guarded([&] { return scale_at(*plan_, &exponent); });
}

// run_on consumes its frame, hence the copy of x made here. The overloads that take an rvalue skip
// that copy, and the caller's frame is then used up.
run_result datapath::run(const frame& x) const
{
    run_result r;
    run_on(frame(x), &r, nullptr);
    return r;
}

void datapath::run(const frame& x, run_result* r) const { run_on(frame(x), r, nullptr); }

void datapath::run(frame&& x, run_result* r) const { run_on(std::move(x), r, nullptr); }

// The observer is passed on by address and called during the run only; it is not kept afterwards.
// With one, x must be exactly one frame of a complex datapath.
void datapath::run(const frame& x, run_result* r, const stage_observer& observe) const
{
    run_on(frame(x), r, &observe);
}

void datapath::run(frame&& x, run_result* r, const stage_observer& observe) const
{
    run_on(std::move(x), r, &observe);
}

// Takes the same path as run: run_on itself tells one frame from several by the word count.
run_result datapath::run_frames(const frame& x) const
{
    run_result r;
    run_on(frame(x), &r, nullptr);
    return r;
}

void datapath::run_frames(const frame& x, run_result* r) const { run_on(frame(x), r, nullptr); }

void datapath::run_frames(frame&& x, run_result* r) const { run_on(std::move(x), r, nullptr); }

// Wraps a plan made elsewhere, so that datapath_of need not pass through the constructors, which
// parse text and build a plan of their own.
datapath datapath::of(std::shared_ptr<const plan> p)
{
    datapath d;
    d.plan_ = std::move(p);
    return d;
}

// Checks the whole input first, then runs the frames, then turns the tally into notes and counts.
// Nothing is written to r before the checks have passed, but its words change once the run starts,
// so after a refused run they are no longer the earlier ones.
void datapath::run_on(frame&& x, run_result* r, const stage_observer* observe) const
{
    calls::guarded([&] {
        const plan& pl = *plan_;
        const std::size_t n = pl.in;
        const bool real = pl.values.split.real;
        if (observe != nullptr && real)
            throw error("the stages' memory is a complex datapath's: a real-input transform has "
                        "its split stage besides");
        // The input must be a whole number of frames and not empty. With n of 8, 24 words are
        // three frames and 20 are refused; with an observer only 8 will do, as it could not tell
        // one frame's memories from another's.
        if (x.size() == 0 || x.size() % n != 0 || (observe != nullptr && x.size() != n))
            throw error("a frame of " + std::to_string(x.size()) + (real ? " words" : " points") +
                        ", not the " + std::to_string(n) + " of the datapath");
        const int w = pl.values.input_width;
        // The range is that of two's complement: 16 bits give a top of 32767 and a bottom of
        // -32768. The shift is done in 64 bits because a width of 32 would overflow an int.
        const std::int64_t top = (std::int64_t{1} << (w - 1)) - 1;
        const auto fits = [&](const std::vector<std::int32_t>& v, const char* part) {
            for (std::size_t k = 0; k < v.size(); ++k)
                if (v[k] > top || v[k] < -top - 1)
                    throw error("word " + std::to_string(k) + " (" + part +
                                "): " + std::to_string(v[k]) + " is beyond " + std::to_string(w) +
                                " bits, the input width");
        };
        fits(x.re, "real");
        // An empty imaginary part becomes zeros, which need no range check. One of a wrong count
        // goes to imag_of for its error: imag_of throws on every part that is neither empty nor of
        // the right count.
        if (x.im.empty())
            x.im.assign(x.size(), 0);
        else if (x.im.size() != x.size())
            x.im = calls::imag_of(x);
        else if (real && !pl.values.inverse) {
            // A forward real-input transform allows an imaginary part only if it is all zeros. The
            // words are counted from 0 in this message, as in that of fits.
            for (std::size_t k = 0; k < x.im.size(); ++k)
                if (x.im[k] != 0)
                    throw error("word " + std::to_string(k) +
                                " has an imaginary part: a real-input transform reads real "
                                "words");
        } else {
            fits(x.im, "imaginary");
        }
        const std::vector<std::int32_t>& im = x.im;
        const std::size_t frames = x.size() / n;
        // The inverse of a real-input transform gives real words alone.
        const bool real_out = real && pl.values.inverse;
        calls::messages m;
        dp_hooks hooks;
        hooks.threads = proc_processors();
        // Counted where a program shows its progress (files/progress.h).
        hooks.progress = [](std::uint64_t done) { progress_add(done); };
        // Adapts the public observer to the engine's type. It reads observe only when called, and
        // the hook below stays null without an observer, so the null pointer is never followed. It
        // must stay in scope until dp_run returns, as the hook holds its address.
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
            // A single frame is moved into the result and transformed in place, which saves
            // copying it in and out. The reference im then points into a frame that has been moved
            // from, so only the other branch may use it.
            r->words = std::move(x);
            ok = dp_run(pl.p, &r->words.re, &r->words.im, &res, hooks);
            dp_tally_add(&tally, res);
        } else {
            const std::size_t out = pl.out;
            // The room for all frames is taken before the loop, and each frame writes its own
            // stretch from f * out. The imaginary part stays empty where the output is real.
            r->words.re.resize(frames * out);
            r->words.im.resize(real_out ? 0 : frames * out);
            // The two buffers are reused for every frame. assign sets them back to n words each
            // time, which matters because the engine leaves its output in them and that can have
            // another length.
            std::vector<std::int32_t> fr(n);
            std::vector<std::int32_t> fi(n);
            // Stops after the first frame that fails. That frame has still been tallied, so the
            // notes can report it.
            for (; ok && f < frames; ++f) {
                const auto at = static_cast<std::ptrdiff_t>(f * n);
                const auto end = at + static_cast<std::ptrdiff_t>(n);
                fr.assign(x.re.begin() + at, x.re.begin() + end);
                fi.assign(im.begin() + at, im.begin() + end);
                ok = dp_run(pl.p, &fr, &fi, &res, hooks);
                dp_tally_add(&tally, res);
                const auto to = static_cast<std::ptrdiff_t>(f * out);
                std::copy(fr.begin(), fr.end(), r->words.re.begin() + to);
                if (!real_out)
                    std::copy(fi.begin(), fi.end(), r->words.im.begin() + to);
            }
            // The loop has stepped past the last frame it ran. Of four frames with the second
            // refused, f is 2 on leaving and 1 here, the index of the refused frame.
            --f;
        }
        std::vector<std::string> notes = dp_notes(pl.p, tally, res);
        if (!ok && res.refused != 0) {
            // The refusal is taken to be the last of the notes, so the frame's number goes before
            // that one and the notes ahead of it stay as they are.
            if (frames > 1)
                notes.back() = "frame " + std::to_string(f) + ": " + notes.back();
            std::string text;
            for (const std::string& l : notes)
                text += (text.empty() ? std::string() : std::string("\n")) + l;
            throw error(text);
        }
        // Failure without a refusal means that the observer returned false, since that is the
        // other way for dp_run to stop.
        if (!ok)
            m.fail("the observer of the stages ended the run");
        const std::size_t count = pl.p.stages.size();
        r->stages.resize(count);
        const auto counts = [](const dp_counts& c) {
            return stage_counts{c.outputs, c.inner, c.adders};
        };
        // The sums hold one entry for each stage and one more after them, at index count, for the
        // final shift.
        for (std::size_t s = 0; s < count; ++s)
            r->stages[s] = counts(tally.sums[s]);
        r->final_shift = counts(tally.sums[count]);
        r->prescale = counts(tally.prescale);
        r->conjugations = counts(tally.around);
        r->split = counts(tally.split);
        r->real_final = counts(tally.real_final);
        r->notes = std::move(notes);
        // Shifts and exponent are those of the last frame, because res is overwritten by each run.
        // The exponents come from the tally, which has seen every frame.
        r->shifts = res.shifts;
        r->exponent = res.exponent;
        r->exponents = tally.exponents;
        // guarded hands back what its function returns, so a call made only for its effects
        // returns a number that nobody reads.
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
