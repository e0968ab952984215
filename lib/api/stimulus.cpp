// The public API's stimuli (include/fftdata/stimulus.h): sampgen's checks
// of its values and its signals, block by block, as words.
#include "fftdata/stimulus.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "api/calls.h"
#include "stimuli/block.h"
#include "stimuli/exact.h"
#include "stimuli/stim.h"
#include "stimuli/synth.h"
#include "stimuli/vcos.h"

namespace fftdata {

namespace {

// A float as the command line would give it: the shortest decimal that
// reads back as it.
std::string text_of(float x)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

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

[[noreturn]] void refuse(const std::string& option, const std::string& value, const char* why)
{
    throw error(option + ": \"" + value + "\" " + why);
}

// Whether the options ask for the stimuli (stim.h) rather than the waves
// of equal amplitude; each of them needs exact.
bool stimuli_of(const stimulus_options& o)
{
    bool tone = false;
    for (const wave& w : o.waves)
        tone = tone || w.tone || w.dbfs || w.degrees;
    const bool any = tone || o.coherent || o.complex || o.noise || o.impulse || o.dc;
    if (any && !o.exact) {
        const char* name = tone         ? "tone"
                           : o.coherent ? "coherent"
                           : o.complex  ? "complex"
                           : o.noise    ? "noise"
                           : o.impulse  ? "impulse"
                                        : "dc";
        throw error(std::string("option '--") + name + "' needs '--exact'");
    }
    return any;
}

// sampgen's checks of the values, in its order; the count of samples.
std::uint64_t checked(const stimulus_options& o, bool stim)
{
    if (!o.exact && o.width != 16)
        throw error("option '--width' needs '--exact'");
    if (o.waves.empty() && !o.noise && !o.impulse && !o.dc)
        throw error("option '--freq' is required, once per wave");
    if (o.exact && (o.width < 4 || o.width > 32))
        refuse("--width", std::to_string(o.width), "is not a whole number from 4 to 32");
    if (o.guard < -32768 || o.guard > 32767)
        refuse("--guard", std::to_string(o.guard), "is not a whole number from -32768 to 32767");
    if (o.noise && !(*o.noise >= min_dbfs && *o.noise <= max_dbfs))
        refuse("--noise", text_of(*o.noise), "is not a level from -400 to 40 dBFS");
    if (o.dc && !(*o.dc >= -1.0f && *o.dc <= 1.0f))
        refuse("--dc", text_of(*o.dc), "is not a real from -1 to 1");
    if (!(o.rate > 0.0f))
        throw error("--rate: " + text_of(o.rate) + " is not greater than 0");
    const auto count = static_cast<std::int64_t>(o.waves.size());
    if (stim && count > max_tones)
        throw error("--tone: " + std::to_string(count) +
                    " waves of -f and --tone in all, more than " + std::to_string(max_tones));
    if (!stim && count > max_waves)
        throw error("--freq: given " + std::to_string(count) + " times, for more than " +
                    std::to_string(max_waves) + " waves");
    for (const wave& w : o.waves) {
        if (w.dbfs && !(*w.dbfs >= min_dbfs && *w.dbfs <= max_dbfs))
            refuse("--tone", tone_text(w), "has a level beyond -400 to 40 dBFS");
        if (w.degrees && !(*w.degrees >= -360.0f && *w.degrees <= 360.0f))
            refuse("--tone", tone_text(w), "has a phase beyond -360 to 360 degrees");
    }
    if (!o.exact)
        return 0;
    if (!(o.samples >= 0.0 && o.samples <= max_exact_count && std::trunc(o.samples) == o.samples)) {
        char t[64];
        std::snprintf(t, sizeof t, "%.17g", o.samples);
        refuse("--samples", t, "is not a whole number from 0 to 2147483647");
    }
    const auto n = static_cast<std::uint32_t>(o.samples);
    if (o.impulse && *o.impulse >= n)
        refuse("--impulse",
               std::to_string(*o.impulse),
               n == 0 ? "is not a sample: a signal of no samples (--samples=0) has none"
                      : ("is not a sample from 0 to N - 1 = " + std::to_string(n - 1)).c_str());
    return n;
}

// The count of the default mode's time base, or the error sampgen reports.
std::uint64_t default_count(const stimulus_options& o, const float* fwv, float nsmp)
{
    std::uint64_t count = 0;
    int wave = 0;
    const auto waves = static_cast<int16_t>(o.waves.size());
    char t[256];
    switch (smp_check(o.rate, waves, fwv, nsmp, &count, &wave)) {
    case smp_ends:
        return count;
    case smp_endless:
        std::snprintf(t,
                      sizeof t,
                      "--samples: %g samples at %g Hz cannot be reached: the single-precision "
                      "sample time stops advancing after %llu samples",
                      static_cast<double>(nsmp),
                      static_cast<double>(o.rate),
                      static_cast<unsigned long long>(count));
        break;
    case smp_no_period:
        std::snprintf(t,
                      sizeof t,
                      "--samples: %g samples at %g Hz cannot be reached: the sampling period 1/fs "
                      "is beyond the range of a float",
                      static_cast<double>(nsmp),
                      static_cast<double>(o.rate));
        break;
    case smp_phase:
        std::snprintf(t,
                      sizeof t,
                      "--freq: the phase of %g Hz over %g samples at %g Hz is beyond the range of "
                      "a float",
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
    const bool whole = std::trunc(nsmp) == nsmp;
    char asked[32];
    std::snprintf(asked, sizeof asked, whole ? "%.0f" : "%.9g", static_cast<double>(nsmp));
    notes->push_back("note: " + std::to_string(count) + " samples written for --samples=" + asked +
                     ": the default mode's single-precision time decides the count; --exact "
                     "writes exactly " +
                     (whole ? asked : "the count given, a whole number"));
}

}  // namespace

stimulus_result stimulus(const stimulus_options& o)
{
    return calls::guarded([&] {
        const bool stim = stimuli_of(o);
        std::uint64_t count = checked(o, stim);
        const auto guard = static_cast<int16_t>(o.guard);
        const int width = o.exact ? o.width : 16;
        stimulus_result r;
        float fwv[max_waves] = {};
        if (!stim)
            for (std::size_t i = 0; i < o.waves.size(); ++i)
                fwv[i] = o.waves[i].hz;
        const auto nsmp = static_cast<float>(o.samples);
        if (!o.exact)
            count = default_count(o, fwv, nsmp);
        const auto n = static_cast<std::size_t>(count);
        r.words.re.resize(n);
        r.words.im.assign(n, 0);

        if (stim) {
            stim_request req = {};
            req.tones = static_cast<int>(o.waves.size());
            for (std::size_t i = 0; i < o.waves.size(); ++i) {
                const wave& w = o.waves[i];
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
            const auto sig = std::make_unique<stim_signal>();
            calls::messages m;
            if (!stim_prepare(
                    req, o.rate, guard, width, static_cast<std::uint32_t>(count), sig.get()))
                m.fail();
            for (std::size_t at = 0; at < n; at += block_len) {
                const std::size_t k = n - at < block_len ? n - at : block_len;
                stim_block(*sig,
                           width,
                           static_cast<std::uint32_t>(at),
                           static_cast<int>(k),
                           r.words.re.data() + at,
                           r.words.im.data() + at,
                           &r.clamped);
            }
            if (!o.complex)
                r.words.im.assign(n, 0);
            if (o.coherent)
                for (int i = 0; i < sig->waves; ++i) {
                    r.frequencies.push_back(sig->wave[i].used);
                    r.cycles.push_back(sig->wave[i].m);
                    char f[64];
                    const auto e = std::to_chars(f, f + sizeof f, sig->wave[i].used);
                    r.notes.push_back("--coherent: wave " + std::to_string(i + 1) + " at " +
                                      std::string(f, e.ptr) + " Hz, " +
                                      std::to_string(sig->wave[i].m) + " cycles in " +
                                      std::to_string(count) + " samples");
                }
            if (r.clamped > 0)
                r.notes.push_back("note: " + std::to_string(r.clamped) +
                                  " words clamped to the range of " + std::to_string(width) +
                                  " bits");
            return r;
        }

        const data_format f = {fmt_hex, width, true, false};
        const smp_work w = smp_work_of(o.exact,
                                       o.rate,
                                       static_cast<int16_t>(o.waves.size()),
                                       fwv,
                                       guard,
                                       f,
                                       count,
                                       vcos_pick());
        float t = 0.0f;
        std::uint64_t fallbacks = 0;
        for (std::size_t at = 0; at < n; at += block_len) {
            const int k = static_cast<int>(n - at < block_len ? n - at : block_len);
            smp_block(w, {t, at, k}, r.words.re.data() + at, &fallbacks);
            if (!o.exact)
                t = smp_advance(t, w.t_smp, k);
        }
        if (!o.exact)
            count_note(nsmp, count, &r.notes);
        return r;
    });
}

}  // namespace fftdata
