// The public API's stimuli (include/fftdata/stimulus.h): sampgen's checks
// of its values and its signals, block by block, as words.
#include "fftdata/stimulus.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "api/calls.h"
#include "api/convert.h"
#include "stimuli/block.h"
#include "stimuli/exact.h"
#include "stimuli/jobs.h"
#include "stimuli/stim.h"
#include "stimuli/synth.h"
#include "stimuli/vcos.h"

namespace fftdata {

namespace {

// A float as the command line would give it: the shortest decimal that
// reads back as it.
std::string text_of(float x)
{
    // to_chars on a float gives the fewest digits that read back as the same float, so 0.1f
    // becomes 0.1. It writes no terminating NUL, hence the string is built from the range up to
    // r.ptr.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

// Rebuilds the text of a wave for an error message. The fields go by position, so a phase without
// a level keeps an empty middle field: 1000 Hz at 90 degrees gives 1000,,90, and 1000 Hz at -6
// dBFS gives 1000,-6.
std::string tone_text(const wave& w)
{
    std::string t = text_of(w.hz);
    if (w.dbfs || w.degrees) {
        t += ',';
        t += w.dbfs ? text_of(*w.dbfs) : std::string();
    }
    if (w.degrees) {
        t += ',';
        t += text_of(*w.degrees);
    }
    return t;
}

// Gives the refusals one form: option, quoted value, reason. Being noreturn, it ends a check
// without a return after it.
[[noreturn]] void refuse(const std::string& option, const std::string& value, const char* why)
{
    throw error(option + ": \"" + value + "\" " + why);
}

// The window of o; error where none has its name.
window_kind window_of(const stimulus_options& o)
{
    window_kind w = window_none;
    if (!window_of_name(o.window, &w))
        throw error("invalid argument '" + o.window +
                    "' for '--window'; valid arguments are 'none', 'hann', 'hamming', "
                    "'blackman-harris', 'flat-top'");
    return w;
}

// Whether the options ask for the stimuli (stim.h) rather than the waves
// of equal amplitude (a window of none changes no word); each of them
// needs exact.
bool stimuli_of(const stimulus_options& o)
{
    // A level or a phase makes a tone of a wave even where it is not marked as one, because the
    // plain waves hand on a frequency alone (fwv).
    bool tone = false;
    for (const wave& w : o.waves)
        tone = tone || w.tone || w.dbfs || w.degrees;
    const bool window = window_of(o) != window_none;
    const bool any = tone || o.coherent || o.complex || o.noise || o.impulse || o.dc || window;
    // The first cause in this fixed order names the error: noise and dc together without exact
    // report noise. It follows that a run that is not exact has no stimuli, which the constructor
    // relies on when it sends such a run to default_count.
    if (any && !o.exact) {
        const char* name = tone         ? "tone"
                           : o.coherent ? "coherent"
                           : o.complex  ? "complex"
                           : o.noise    ? "noise"
                           : o.impulse  ? "impulse"
                           : o.dc       ? "dc"
                                        : "window";
        throw error(std::string("option '--") + name + "' needs '--exact'");
    }
    return any;
}

// sampgen's checks of the values, in its order; the count of samples.
std::uint64_t checked(const stimulus_options& o, bool stim)
{
    // The order of the tests decides which error is reported when several values are wrong, so
    // moving one changes what the caller sees.
    if (!o.exact && o.width != 16)
        throw error("option '--width' needs '--exact'");
    if (o.waves.empty() && !o.noise && !o.impulse && !o.dc && !o.dialogue)
        throw error("option '--freq' is required, once per wave");
    if (o.exact && (o.width < 4 || o.width > 32))
        refuse("--width", std::to_string(o.width), "is not a whole number from 4 to 32");
    // The range is that of int16_t, to which prepare and work_of cast the guard; within it the
    // cast keeps the value.
    if (o.guard < -32768 || o.guard > 32767)
        refuse("--guard", std::to_string(o.guard), "is not a whole number from -32768 to 32767");
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // checks of dc, rate, level, phase and samples below take the same form for the same reason.
    if (o.noise && !(*o.noise >= min_dbfs && *o.noise <= max_dbfs))
        refuse("--noise", text_of(*o.noise), "is not a level from -400 to 40 dBFS");
    if (o.dc && !(*o.dc >= -1.0f && *o.dc <= 1.0f))
        refuse("--dc", text_of(*o.dc), "is not a real from -1 to 1");
    if (!(o.rate > 0.0f))
        throw error((o.dialogue ? "sampling frequency: " : "--rate: ") + text_of(o.rate) +
                    " is not greater than 0");
    // The limits keep the constructor's copies within bounds: it fills one entry of fwv, which has
    // max_waves, for each plain wave, and one of req.tone for each wave of the stimuli.
    const auto count = static_cast<std::int64_t>(o.waves.size());
    if (stim && count > max_tones)
        throw error("--tone: " + std::to_string(count) +
                    " waves of -f and --tone in all, more than " + std::to_string(max_tones));
    if (!stim && count > max_waves)
        throw error(o.dialogue
                        ? "number of waves: " + std::to_string(count) + " is more than " +
                              std::to_string(max_waves)
                        : "--freq: given " + std::to_string(count) + " times, for more than " +
                              std::to_string(max_waves) + " waves");
    for (const wave& w : o.waves) {
        if (w.dbfs && !(*w.dbfs >= min_dbfs && *w.dbfs <= max_dbfs))
            refuse("--tone", tone_text(w), "has a level beyond -400 to 40 dBFS");
        if (w.degrees && !(*w.degrees >= -360.0f && *w.degrees <= 360.0f))
            refuse("--tone", tone_text(w), "has a phase beyond -360 to 360 degrees");
    }
    // Outside exact mode samples does not settle the count: the constructor replaces this 0 with
    // the result of default_count.
    if (!o.exact)
        return 0;
    // The value is a double and must be in range and equal to its own truncation before the cast
    // to 32 bits: 1024.5 fails, as trunc gives 1024. %.17g shows a value that lies just off a
    // whole number.
    if (!(o.samples >= 0.0 && o.samples <= max_exact_count && std::trunc(o.samples) == o.samples)) {
        char t[64];
        std::snprintf(t, sizeof t, "%.17g", o.samples);
        refuse("--samples", t, "is not a whole number from 0 to 2147483647");
    }
    const auto n = static_cast<std::uint32_t>(o.samples);
    // Indices start at 0, so n = 8 accepts up to 7. With n = 0 there is no index to accept, and
    // the separate text avoids n - 1, which would wrap to 4294967295.
    if (o.impulse && *o.impulse >= n)
        refuse("--impulse",
               std::to_string(*o.impulse),
               n == 0 ? "is not a sample: a signal of no samples (--samples=0) has none"
                      : ("is not a sample from 0 to N - 1 = " + std::to_string(n - 1)).c_str());
    return n;
}

// The count of the default mode's time base, or the error sampgen reports
// (naming the dialogue's questions, or the options).
std::uint64_t default_count(const stimulus_options& o, const float* fwv, float nsmp)
{
    std::uint64_t count = 0;
    int wave = 0;
    const auto waves = static_cast<int16_t>(o.waves.size());
    const char* samples = o.dialogue ? "number of samples" : "--samples";
    char t[256];
    // The verdict decides which output is used: count for smp_ends and smp_endless, wave for
    // smp_phase.
    switch (smp_check(o.rate, waves, fwv, nsmp, &count, &wave)) {
    case smp_ends:
        return count;
    case smp_endless:
        std::snprintf(t,
                      sizeof t,
                      "%s: %g samples at %g Hz cannot be reached: the single-precision "
                      "sample time stops advancing after %llu samples",
                      samples,
                      static_cast<double>(nsmp),
                      static_cast<double>(o.rate),
                      static_cast<unsigned long long>(count));
        break;
    case smp_no_period:
        std::snprintf(t,
                      sizeof t,
                      "%s: %g samples at %g Hz cannot be reached: the sampling period 1/fs "
                      "is beyond the range of a float",
                      samples,
                      static_cast<double>(nsmp),
                      static_cast<double>(o.rate));
        break;
    // wave counts from 1, as the message does, so its frequency is fwv[wave - 1].
    case smp_phase:
        char what[32];
        std::snprintf(what, sizeof what, "frequency for wave %d", wave);
        std::snprintf(t,
                      sizeof t,
                      "%s: the phase of %g Hz over %g samples at %g Hz is beyond the range of "
                      "a float",
                      o.dialogue ? what : "--freq",
                      static_cast<double>(fwv[wave - 1]),
                      static_cast<double>(nsmp),
                      static_cast<double>(o.rate));
        break;
    }
    throw error(t);
}

// The note of a default run whose time base gave another count.
void count_note(float nsmp, std::uint64_t count, std::vector<std::string>* notes)
{
    if (static_cast<double>(count) == static_cast<double>(nsmp))
        return;
    // A whole request is printed without decimals and repeated as the count that --exact would
    // write. A request of 1000.5 gets the general words instead, since checked refuses a fraction
    // in exact mode.
    const bool whole = std::trunc(nsmp) == nsmp;
    char asked[32];
    std::snprintf(asked, sizeof asked, whole ? "%.0f" : "%.9g", static_cast<double>(nsmp));
    notes->push_back("note: " + std::to_string(count) + " samples written for --samples=" + asked +
                     ": the default mode's single-precision time decides the count; --exact "
                     "writes exactly " +
                     (whole ? asked : "the count given, a whole number"));
}

// The notes of the waves above half the rate: each aliases, and the note
// names where it lands.
void alias_notes(const stimulus_options& o, std::vector<std::string>* notes)
{
    const double rate = o.rate;
    for (std::size_t i = 0; i < o.waves.size(); ++i) {
        const double f = o.waves[i].hz;
        // The test is strict, so a wave at exactly half the rate gets no note. fabs gives a
        // negative frequency the same treatment as its positive twin.
        if (!(std::fabs(f) > rate / 2.0))
            continue;
        // Folds the frequency into 0 to rate / 2. At a rate of 48000, 50000 Hz leaves a remainder
        // of 2000 and lands there; 30000 Hz stays 30000, lies above 24000 and is mirrored to 48000
        // - 30000 = 18000.
        double at = std::fmod(std::fabs(f), rate);
        if (at > rate / 2.0)
            at = rate - at;
        char text[3][64];
        // Ending at t + 63 holds back the last of the 64 bytes for the NUL, which to_chars does
        // not write and the concatenation below needs.
        for (const auto& [v, t] : {std::pair{f, text[0]}, {rate / 2.0, text[1]}, {at, text[2]}}) {
            const auto r = std::to_chars(t, t + 63, v);
            *r.ptr = '\0';
        }
        notes->push_back("note: wave " + std::to_string(i + 1) + " at " + text[0] +
                         " Hz lies above half the rate (" + text[1] + " Hz): it aliases to " +
                         text[2] + " Hz");
    }
}

}  // namespace

// What a stream keeps between calls. The constructor fills it; afterwards next and lines move one
// shared position forward, with prepare renewing sig and finish completing about.
struct stimulus_stream::state {
    stimulus_options o;
    std::uint64_t frames = 1;
    bool stim = false;  // the stimuli of stim.h
    // Samples in one frame; the whole run has count * frames.
    std::uint64_t count = 0;
    int width = 16;
    // Frequencies of the plain waves. They stay 0 for the stimuli, whose waves go into req.
    float fwv[max_waves] = {};
    // The requested samples narrowed to float, the precision in which the default mode keeps its
    // time.
    float nsmp = 0.0f;
    stim_request req{};
    // The prepared signal of the current frame. prepare refills this same object, so the pointer
    // that work_of stores stays valid from one frame to the next.
    std::unique_ptr<stim_signal> sig = std::make_unique<stim_signal>();
    std::uint64_t next = 0;  // frames made
    // Incomplete until the last frame: clamped grows as words are made, and finish adds the notes.
    stimulus_result about;
};

namespace {

// The stimuli of frame f prepared: the noise of seed + f.
void prepare(stimulus_stream::state& st, std::uint64_t f)
{
    // The frame's seed goes into a copy, so st.req keeps the base seed and the offsets do not add
    // up: with seed 7, frames 0, 1 and 2 use 7, 8 and 9.
    stim_request req = st.req;
    req.seed = st.o.seed + f;
    calls::messages m;
    if (!stim_prepare(req,
                      st.o.rate,
                      static_cast<int16_t>(st.o.guard),
                      st.width,
                      static_cast<std::uint32_t>(st.count),
                      st.sig.get()))
        m.fail();
}

// The run's notes, once the last frame is made: the bins of --coherent,
// the words clamped, a count other than the one asked for, the waves that
// alias (none of the dialogue but the first two).
void finish(stimulus_stream::state& st)
{
    stimulus_result& r = st.about;
    if (st.o.coherent)
        for (std::size_t i = 0; i < r.frequencies.size(); ++i) {
            char f[64];
            const auto e = std::to_chars(f, f + sizeof f, r.frequencies[i]);
            r.notes.push_back("--coherent: wave " + std::to_string(i + 1) + " at " +
                              std::string(f, e.ptr) + " Hz, " + std::to_string(r.cycles[i]) +
                              " cycles in " + std::to_string(st.count) + " samples");
        }
    if (r.clamped > 0)
        r.notes.push_back("note: " + std::to_string(r.clamped) + " words clamped to the range of " +
                          std::to_string(st.width) + " bits");
    if (st.o.dialogue)
        return;
    // An exact run writes the count it was given, so asked and written can differ in the default
    // mode alone.
    if (!st.o.exact)
        count_note(st.nsmp, st.count, &r.notes);
    alias_notes(st.o, &r.notes);
}

smp_work work_of(const stimulus_stream::state& st, const data_format& f)
{
    smp_work w = smp_work_of(st.o.exact,
                             st.o.rate,
                             static_cast<int16_t>(st.stim ? 0 : st.o.waves.size()),
                             st.fwv,
                             static_cast<int16_t>(st.o.guard),
                             f,
                             st.count * st.frames,
                             vcos_pick());
    w.stim = st.stim ? st.sig.get() : nullptr;
    return w;
}

}  // namespace

stimulus_stream::stimulus_stream(const stimulus_options& o, std::uint64_t frames)
{
    // The state is built apart and assigned at the end, so a refused option leaves no half-built
    // state behind. The order matters: stimuli_of tells checked which wave limit holds, checked
    // bounds the loop that fills fwv, and default_count reads fwv and nsmp.
    state_ = calls::guarded([&] {
        auto st = std::make_shared<state>();
        st->o = o;
        st->frames = frames;
        if (frames == 0)
            throw error("--stream: a stream of no frames");
        if (frames > 1 && !o.exact)
            throw error("option '--stream' needs '--exact'");
        st->stim = stimuli_of(o);
        st->count = checked(o, st->stim);
        st->width = o.exact ? o.width : 16;
        if (!st->stim)
            for (std::size_t i = 0; i < o.waves.size(); ++i)
                st->fwv[i] = o.waves[i].hz;
        st->nsmp = static_cast<float>(o.samples);
        if (!o.exact)
            st->count = default_count(o, st->fwv, st->nsmp);
        stimulus_result& r = st->about;
        if (!st->stim)
            return st;
        stim_request& req = st->req;
        req.tones = static_cast<int>(o.waves.size());
        for (std::size_t i = 0; i < o.waves.size(); ++i) {
            const wave& w = o.waves[i];
            // Each optional value travels as a flag and a number, so that a given level of 0 dBFS
            // differs from no level, which also carries 0.0f. Noise, impulse and dc below are
            // passed the same way.
            req.tone[i] = {w.hz,
                           w.dbfs.has_value(),
                           w.dbfs.value_or(0.0f),
                           w.degrees.has_value(),
                           w.degrees.value_or(0.0f)};
        }
        req.coherent = o.coherent;
        req.complex = o.complex;
        req.noise_given = o.noise.has_value();
        req.noise_dbfs = o.noise.value_or(0.0f);
        req.seed = o.seed;
        req.impulse_given = o.impulse.has_value();
        req.impulse = o.impulse.value_or(0);
        req.dc_given = o.dc.has_value();
        req.dc = o.dc.value_or(0.0f);
        req.window = window_of(o);
        // Preparing frame 0 here brings a failure out at construction and supplies the frequencies
        // in use just below. next and lines therefore prepare from frame 1 on.
        prepare(*st, 0);
        if (o.coherent)
            for (int i = 0; i < st->sig->waves; ++i) {
                r.frequencies.push_back(st->sig->wave[i].used);
                r.cycles.push_back(st->sig->wave[i].m);
            }
        // A NaN bandwidth is not passed on: the result keeps its initial value.
        if (req.window != window_none && st->count > 0) {
            const auto n = static_cast<std::uint32_t>(st->count);
            r.window_gain = window_gain_at(req.window, n);
            const double bins = window_bandwidth_at(req.window, n);
            if (!std::isnan(bins))
                r.window_bandwidth = bins;
        }
        return st;
    });
}

std::uint64_t stimulus_stream::frames() const { return state_->frames; }

// Counts one frame, not the stream; in the default mode it may differ from the samples asked for.
std::uint64_t stimulus_stream::samples() const { return state_->count; }

bool stimulus_stream::complex() const { return state_->stim && state_->o.complex; }

const stimulus_result& stimulus_stream::about() const { return state_->about; }

frame stimulus_stream::next()
{
    return calls::guarded([&] {
        state& st = *state_;
        // Frames already put out by lines count here too, since both advance st.next.
        if (st.next >= st.frames)
            throw error("the stream's " + std::to_string(st.frames) + " frames are made");
        if (st.stim && st.next > 0)
            prepare(st, st.next);
        const auto n = static_cast<std::size_t>(st.count);
        frame x;
        x.re.resize(n);
        x.im.assign(n, 0);
        if (st.stim) {
            for (std::size_t at = 0; at < n; at += block_len) {
                // The last block takes what is left: n = 2 * block_len + 5 gives two full blocks
                // and one of 5. With n = 0 the loop does not run and the frame is empty.
                const std::size_t k = n - at < block_len ? n - at : block_len;
                stim_block(*st.sig,
                           st.width,
                           static_cast<std::uint32_t>(at),
                           static_cast<int>(k),
                           x.re.data() + at,
                           x.im.data() + at,
                           &st.about.clamped);
            }
            // stim_block is handed x.im for a real signal too, so the imaginary part is set back
            // to zeros.
            if (!st.o.complex)
                x.im.assign(n, 0);
        } else {
            const smp_work w = work_of(st, {fmt_hex, st.width, true, false});
            float t = 0.0f;
            std::uint64_t fallbacks = 0;
            for (std::size_t at = 0; at < n; at += block_len) {
                const int k = static_cast<int>(n - at < block_len ? n - at : block_len);
                smp_block(w, {t, at, k}, x.re.data() + at, &fallbacks);
                // The default mode carries its single-precision time from block to block, so the
                // blocks have to be made in order. Exact mode leaves t at 0 and has the position
                // at to go by.
                if (!st.o.exact)
                    t = smp_advance(t, w.t_smp, k);
            }
        }
        if (++st.next == st.frames)
            finish(st);
        return x;
    });
}

bool stimulus_stream::lines(const word_format& f, int jobs, const line_sink& put)
{
    return calls::guarded([&] {
        state& st = *state_;
        word_format g = f;
        // The caller's width gives way to the stream's, for which the words are made.
        g.width = st.width;
        smp_work w = work_of(st, calls::internal(g));
        std::uint64_t fallbacks = 0;
        bool ok = true;
        for (; ok && st.next < st.frames; ++st.next) {
            if (st.stim && st.next > 0)
                prepare(st, st.next);
            // Places the frame within the run: at 1024 samples a frame, frame 2 starts at 2048.
            w.line0 = st.next * st.count;
            // A false result ends the loop, skips finish and is handed back, so a run cut short
            // gets no notes. A job count below 1 is taken as 1.
            ok = smp_jobs(w, st.count, jobs < 1 ? 1 : jobs, put, &fallbacks, &st.about.clamped);
        }
        if (ok)
            finish(st);
        return ok;
    });
}

stimulus_result stimulus(const stimulus_options& o)
{
    return calls::guarded([&] {
        stimulus_stream s(o);
        // The frame has to be made before about() is copied, because next adds to clamped and,
        // through finish, writes the notes.
        frame x = s.next();
        stimulus_result r = s.about();
        r.words = std::move(x);
        return r;
    });
}

}  // namespace fftdata
