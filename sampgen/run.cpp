#include "run.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "files/out.h"
#include "files/proc.h"
#include "files/report.h"
#include "param.h"
#include "stimuli/jobs.h"

namespace {

// The files of a run; a run holds one at a time.
out_file smp_file;
out_file im_file;
out_file par_file;

// The whole parameter log, in its order.
bool write_log(out_file* fq, const smp_request& a)
{
    const bool crlf = a.format.crlf;
    char line[max_param_line];
    bool ok = out_write(fq, line, static_cast<std::size_t>(log_fsmp(line, a.fsmp, crlf)));
    for (int i = 1; ok && i <= a.waves; ++i)
        ok = out_write(fq, line, static_cast<std::size_t>(log_wave(line, i, a.fwv[i - 1], crlf)));
    const int n = a.exact ? log_count(line, a.count, crlf) : log_nsmp(line, a.nsmp, crlf);
    ok = ok && out_write(fq, line, static_cast<std::size_t>(n));
    ok = ok && out_write(fq, line, static_cast<std::size_t>(log_guard(line, a.guard, crlf)));
    return ok && (a.frames == 0 ||
                  out_write(fq, line, static_cast<std::size_t>(log_frames(line, a.frames, crlf))));
}

// The parameter log of the stimuli: the lines of the exact signal, with
// the frequencies the signal has, then one line for each value given.
bool write_stim_log(out_file* fq, const smp_request& a, const stim_signal& sig)
{
    const bool crlf = a.format.crlf;
    const stim_request& st = a.stim;
    char line[max_param_line];
    const auto put = [&](int n) { return out_write(fq, line, static_cast<std::size_t>(n)); };
    bool ok = put(log_fsmp(line, a.fsmp, crlf));
    for (int i = 0; ok && i < st.tones; ++i)
        ok = put(st.coherent ? log_used(line, i + 1, sig.wave[i].used, crlf)
                             : log_wave(line, i + 1, st.tone[i].f, crlf));
    ok = ok && put(log_count(line, a.count, crlf)) && put(log_guard(line, a.guard, crlf));
    for (int i = 0; ok && i < st.tones; ++i) {
        if (st.tone[i].level_given)
            ok = put(log_level(line, i + 1, st.tone[i].dbfs, crlf));
        if (ok && st.tone[i].phase_given)
            ok = put(log_phase(line, i + 1, st.tone[i].deg, crlf));
    }
    if (ok && st.dc_given)
        ok = put(log_dc(line, st.dc, crlf));
    if (ok && st.noise_given)
        ok = put(log_noise(line, st.noise_dbfs, crlf)) && put(log_seed(line, st.seed, crlf));
    if (ok && st.impulse_given)
        ok = put(log_impulse(line, st.impulse, crlf));
    if (ok && st.window != window_none) {
        // The window's name as --window takes it; its gain and bandwidth
        // over the samples there are (none without samples).
        ok = put(log_window(line, window_name(st.window).c_str(), crlf));
        const double bins = a.count > 0 ? window_bandwidth_at(st.window, a.count) : 0.0;
        if (ok && a.count > 0)
            ok = put(log_window_gain(line, window_gain_at(st.window, a.count), crlf));
        if (ok && a.count > 0 && !std::isnan(bins))
            ok = put(log_window_bandwidth(line, bins, crlf));
    }
    if (ok && a.frames > 0)
        ok = put(log_frames(line, a.frames, crlf));
    return ok;
}

// The notes of a stimuli run that succeeded: the frequencies that coherent
// sampling chose, and the words clamped.
void stim_notes(const smp_request& a, const stim_signal& sig, std::uint64_t clamped)
{
    if (a.stim.coherent) {
        for (int i = 0; i < sig.waves; ++i) {
            char f[64];
            const auto r = std::to_chars(f, f + sizeof f - 1, sig.wave[i].used);
            *r.ptr = '\0';
            report("--coherent: wave %d at %s Hz, %lld cycles in %lu samples",
                   i + 1,
                   f,
                   static_cast<long long>(sig.wave[i].m),
                   static_cast<unsigned long>(a.count));
        }
    }
    if (clamped > 0)
        report("note: %llu words clamped to the range of %d bits",
               static_cast<unsigned long long>(clamped),
               a.format.width);
}

// The notes of an options run whose waves lie above half the rate: each
// aliases, and the note names where it lands.  The dialogue's console
// stays as it is.
void alias_notes(const smp_request& a)
{
    if (a.form != form_options || !(a.fsmp > 0.0f))
        return;
    const double rate = a.fsmp;
    const int count = a.stimulus ? a.stim.tones : a.waves;
    for (int i = 0; i < count; ++i) {
        const double f = a.stimulus ? a.stim.tone[i].f : a.fwv[i];
        if (!(std::fabs(f) > rate / 2.0))
            continue;
        double at = std::fmod(std::fabs(f), rate);
        if (at > rate / 2.0)
            at = rate - at;
        char text[3][64];
        for (const auto& [v, t] : {std::pair{f, text[0]}, {rate / 2.0, text[1]}, {at, text[2]}}) {
            const auto r = std::to_chars(t, t + 63, v);
            *r.ptr = '\0';
        }
        report("note: wave %d at %s Hz lies above half the rate (%s Hz): it aliases to %s Hz",
               i + 1,
               text[0],
               text[1],
               text[2]);
    }
}

// The note of an options run of the default mode whose time base gave
// another count of samples than --samples asked for.
void count_note(const smp_request& a, std::uint64_t count)
{
    if (a.exact || a.form != form_options ||
        static_cast<double>(count) == static_cast<double>(a.nsmp))
        return;
    const bool whole = std::trunc(a.nsmp) == a.nsmp;
    char asked[32];
    std::snprintf(asked, sizeof asked, whole ? "%.0f" : "%.9g", static_cast<double>(a.nsmp));
    report("note: %llu samples written for --samples=%s: the default mode's single-precision time "
           "decides the count; --exact writes exactly %s",
           static_cast<unsigned long long>(count),
           asked,
           whole ? asked : "the count given, a whole number");
}

// Whether the answers give a run that ends, reported where they do not;
// *count is then its number of samples.
bool possible(const smp_request& a, std::uint64_t* count)
{
    int wave = 0;
    switch (smp_check(a.fsmp, a.waves, a.fwv, a.nsmp, count, &wave)) {
    case smp_ends:
        return true;
    case smp_endless:
        report("%s: %g samples at %g Hz cannot be reached: the single-precision sample time "
               "stops advancing after %llu samples",
               a.form == form_dialogue ? "number of samples" : "--samples",
               static_cast<double>(a.nsmp),
               static_cast<double>(a.fsmp),
               static_cast<unsigned long long>(*count));
        return false;
    case smp_no_period:
        report("%s: %g samples at %g Hz cannot be reached: the sampling period 1/fs is beyond "
               "the range of a float",
               a.form == form_dialogue ? "number of samples" : "--samples",
               static_cast<double>(a.nsmp),
               static_cast<double>(a.fsmp));
        return false;
    case smp_phase:
        char what[32];
        std::snprintf(what, sizeof what, "frequency for wave %d", wave);
        report("%s: the phase of %g Hz over %g samples at %g Hz is beyond the range of a float",
               a.form == form_dialogue ? what : "--freq",
               static_cast<double>(a.fwv[wave - 1]),
               static_cast<double>(a.nsmp),
               static_cast<double>(a.fsmp));
        return false;
    }
    return false;
}

}  // namespace

int smp_run(const smp_request& a)
{
    const bool lines = a.format_code == 0 || a.format_code == 1;
    std::uint64_t count = a.count;
    if (lines && !a.exact && !possible(a, &count))
        return 1;
    // The stimuli: prepared before any file is touched (a coherent tone may
    // find no bin); a complex signal goes to two files.
    static stim_signal sig;
    const bool two = a.stimulus && a.stim.complex && !a.format.packed;
    if (a.stimulus && !stim_prepare(a.stim, a.fsmp, a.guard, a.format.width, a.count, &sig))
        return 1;
    // A stream: frames of count samples back to back.
    const std::uint64_t frames = a.frames > 0 ? a.frames : 1;
    const file_about about = {two ? "input_real" : "input", lines ? count * frames : 0, a.command};
    const file_about about_im = {"input_imag", about.count, a.command};
    if (about.count == 0 && !fmt_holds_none(a.format.kind)) {
        report("--format=%s: a file of no samples cannot be written", fmt_name(a.format.kind));
        return 1;
    }

    smp_file.name = about.stem + fmt_ext(a.format.kind);
    im_file.name = about_im.stem + fmt_ext(a.format.kind);
    par_file.name = "param.dat";
    out_file* const one[] = {&smp_file, &par_file};
    out_file* const three[] = {&smp_file, &im_file, &par_file};
    out_file* const* files = two ? three : one;
    const int nfiles = two ? 3 : 2;
    proc_catch(out_remove_temps);
    if (!out_open(files, nfiles))
        return 1;
    bool ok = a.stimulus ? write_stim_log(&par_file, a, sig) : write_log(&par_file, a);
    std::uint64_t clamped = 0;
    if (ok && lines) {
        word_file re;
        word_file im;
        ok = words_begin(&re, &smp_file, a.format, about) &&
             (!two || words_begin(&im, &im_file, a.format, about_im));
        smp_work w = smp_work_of(
            a.exact, a.fsmp, a.waves, a.fwv, a.guard, a.format, about.count, vcos_pick());
        w.stim = a.stimulus ? &sig : nullptr;
        std::uint64_t fallbacks = 0;
        for (std::uint64_t f = 0; ok && f < frames; ++f) {
            // Frame f: the noise of seed + f (the rest of the signal is the same).
            if (a.stimulus && f > 0) {
                stim_request next = a.stim;
                next.seed = a.stim.seed + f;
                ok = stim_prepare(next, a.fsmp, a.guard, a.format.width, a.count, &sig);
            }
            w.line0 = f * count;
            ok = ok && smp_jobs(w, count, a.jobs, &re, two ? &im : nullptr, &fallbacks, &clamped);
        }
        ok = ok && words_end(&re) && (!two || words_end(&im));
    }
    // The console is done with before any file is put in place.
    if (!ok || !out_flush_stdout()) {
        out_discard(files, nfiles);
        return 1;
    }
    if (!out_commit(files, nfiles))
        return 1;
    if (a.stimulus)
        stim_notes(a, sig, clamped);
    if (lines)
        count_note(a, count);
    alias_notes(a);
    // An output format other than 0 or 1 leaves the log in full and no
    // sample, as the dialogue defines it, with a warning.
    if (!lines) {
        report("warning: output format %d is neither 0 (binary) nor 1 (hex); "
               "no samples were written to %s",
               a.format_code,
               smp_file.name.c_str());
        return 1;
    }
    return 0;
}
