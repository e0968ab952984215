#include "run.h"

#include <cstdint>
#include <optional>
#include <string>

#include "fftdata/stimulus.h"
#include "files/out.h"
#include "files/proc.h"
#include "files/report.h"
#include "param.h"
#include "words/words_out.h"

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
bool write_stim_log(out_file* fq, const smp_request& a, const fftdata::stimulus_result& sig)
{
    const bool crlf = a.format.crlf;
    const stim_request& st = a.stim;
    char line[max_param_line];
    const auto put = [&](int n) { return out_write(fq, line, static_cast<std::size_t>(n)); };
    bool ok = put(log_fsmp(line, a.fsmp, crlf));
    for (int i = 0; ok && i < st.tones; ++i)
        ok = put(st.coherent
                     ? log_used(line, i + 1, sig.frequencies[static_cast<std::size_t>(i)], crlf)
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
        if (ok && sig.window_gain)
            ok = put(log_window_gain(line, *sig.window_gain, crlf));
        if (ok && sig.window_bandwidth)
            ok = put(log_window_bandwidth(line, *sig.window_bandwidth, crlf));
    }
    if (ok && a.frames > 0)
        ok = put(log_frames(line, a.frames, crlf));
    return ok;
}

// The request as the library's options of a stimulus: the dialogue's
// answers, or the options' values.
fftdata::stimulus_options options_of(const smp_request& a)
{
    fftdata::stimulus_options o;
    o.rate = a.fsmp;
    for (int i = 0; i < a.waves; ++i)
        o.waves.push_back({a.fwv[i], false, {}, {}});
    o.samples = a.exact ? static_cast<double>(a.count) : static_cast<double>(a.nsmp);
    o.guard = a.guard;
    o.exact = a.exact;
    o.width = a.format.width;
    o.dialogue = a.form == form_dialogue;
    if (!a.stimulus)
        return o;
    const stim_request& st = a.stim;
    for (int i = 0; i < st.tones; ++i) {
        const stim_tone& t = st.tone[i];
        fftdata::wave w{t.f, true, {}, {}};
        if (t.level_given)
            w.dbfs = t.dbfs;
        if (t.phase_given)
            w.degrees = t.deg;
        o.waves.push_back(w);
    }
    o.coherent = st.coherent;
    o.complex = st.complex;
    if (st.noise_given)
        o.noise = st.noise_dbfs;
    o.seed = st.seed;
    if (st.impulse_given)
        o.impulse = st.impulse;
    if (st.dc_given)
        o.dc = st.dc;
    o.window = window_name(st.window);
    return o;
}

}  // namespace

int smp_run(const smp_request& a)
{
    const bool lines = a.format_code == 0 || a.format_code == 1;
    // The signal: its checks and its stimuli prepared before any file is
    // touched (a coherent tone may find no bin).  The dialogue's other
    // formats write the log alone.
    const std::uint64_t frames = a.frames > 0 ? a.frames : 1;
    std::optional<fftdata::stimulus_stream> signal;
    try {
        if (lines)
            signal.emplace(options_of(a), frames);
    } catch (const fftdata::error& e) {
        report_lines(e.what());
        return 1;
    }
    // A complex signal goes to two files.
    const bool two = lines && signal->complex() && !a.format.packed;
    const file_about about = {
        two ? "input_real" : "input", lines ? signal->samples() * frames : 0, a.command};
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
    bool ok = a.stimulus ? write_stim_log(&par_file, a, signal->about()) : write_log(&par_file, a);
    if (ok && lines) {
        word_file re;
        word_file im;
        ok = words_begin(&re, &smp_file, a.format, about) &&
             (!two || words_begin(&im, &im_file, a.format, about_im));
        const auto put = [&](int part, const char* text, std::size_t bytes, std::size_t n) {
            return words_put_lines(part == 0 ? &re : &im, text, bytes, n);
        };
        const fftdata::word_format f = {static_cast<fftdata::format>(a.format.kind),
                                        a.format.width,
                                        a.format.crlf,
                                        a.format.packed};
        try {
            ok = ok && signal->lines(f, a.jobs, put);
        } catch (const fftdata::error& e) {
            report_lines(e.what());
            ok = false;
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
    if (lines)
        for (const std::string& note : signal->about().notes)
            report("%s", note.c_str());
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
