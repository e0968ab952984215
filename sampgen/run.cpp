#include "run.h"

#include <cstdint>
#include <cstdio>

#include "jobs.h"
#include "out.h"
#include "param.h"
#include "proc.h"
#include "report.h"

namespace {

// The files of a run; a run holds one at a time.
out_file smp_file;
out_file par_file;

// The whole parameter log, in its order.
bool write_log(out_file* fq, const smp_answers& a)
{
    const bool crlf = a.format.crlf;
    char line[max_param_line];
    bool ok = out_write(fq, line, static_cast<std::size_t>(log_fsmp(line, a.fsmp, crlf)));
    for (int i = 1; ok && i <= a.waves; ++i)
        ok = out_write(fq, line, static_cast<std::size_t>(log_wave(line, i, a.fwv[i - 1], crlf)));
    const int n = a.exact ? log_count(line, a.count, crlf) : log_nsmp(line, a.nsmp, crlf);
    ok = ok && out_write(fq, line, static_cast<std::size_t>(n));
    return ok && out_write(fq, line, static_cast<std::size_t>(log_guard(line, a.guard, crlf)));
}

bool write_text(out_file* f, const std::string& text)
{
    return out_write(f, text.data(), text.size());
}

// Whether the answers give a run that ends, reported where they do not;
// *count is then its number of samples.
bool possible(const smp_answers& a, smp_form form, std::uint64_t* count)
{
    int wave = 0;
    switch (smp_check(a.fsmp, a.waves, a.fwv, a.nsmp, count, &wave)) {
    case smp_ends:
        return true;
    case smp_endless:
        report("%s: %g samples at %g Hz cannot be reached: the single-precision sample time "
               "stops advancing after %llu samples",
               form == form_dialogue ? "number of samples" : "--samples",
               static_cast<double>(a.nsmp),
               static_cast<double>(a.fsmp),
               static_cast<unsigned long long>(*count));
        return false;
    case smp_no_period:
        report("%s: %g samples at %g Hz cannot be reached: the sampling period 1/fs is beyond "
               "the range of a float",
               form == form_dialogue ? "number of samples" : "--samples",
               static_cast<double>(a.nsmp),
               static_cast<double>(a.fsmp));
        return false;
    case smp_phase:
        char what[32];
        std::snprintf(what, sizeof what, "frequency for wave %d", wave);
        report("%s: the phase of %g Hz over %g samples at %g Hz is beyond the range of a float",
               form == form_dialogue ? what : "--freq",
               static_cast<double>(a.fwv[wave - 1]),
               static_cast<double>(a.nsmp),
               static_cast<double>(a.fsmp));
        return false;
    }
    return false;
}

}  // namespace

int smp_run(const smp_answers& a, smp_form form)
{
    const bool lines = a.format_code == 0 || a.format_code == 1;
    std::uint64_t count = a.count;
    if (lines && !a.exact && !possible(a, form, &count))
        return 1;
    const file_about about = {"input", lines ? count : 0, a.command};
    if (about.count == 0 && !fmt_holds_none(a.format.kind)) {
        report("--format=%s: a file of no samples cannot be written", fmt_name(a.format.kind));
        return 1;
    }

    smp_file.name = std::string("input") + fmt_ext(a.format.kind);
    par_file.name = "param.dat";
    out_file* const files[] = {&smp_file, &par_file};
    proc_catch();
    if (!out_open(files, 2))
        return 1;
    out_file* fp = &smp_file;
    bool ok = write_log(&par_file, a);
    if (ok && lines) {
        std::string head;
        fmt_head(a.format, about, &head);
        ok = write_text(fp, head);
        const smp_work w =
            smp_work_of(a.exact, a.fsmp, a.waves, a.fwv, a.guard, a.format, count, vcos_pick());
        std::uint64_t fallbacks = 0;
        ok = ok && smp_jobs(w, count, a.jobs, fp, &fallbacks);
        std::string tail;
        fmt_tail(a.format, about, &tail);
        ok = ok && write_text(fp, tail);
    }
    // The console is done with before any file is put in place.
    if (!ok || !out_flush_stdout()) {
        out_discard(files, 2);
        return 1;
    }
    if (!out_commit(files, 2))
        return 1;
    // An output format other than 0 or 1 leaves the log in full and no
    // sample, as the dialogue defines it, with a warning.
    if (!lines) {
        report("warning: output format %d is neither 0 (binary) nor 1 (hex); "
               "no samples were written to %s",
               a.format_code,
               fp->name.c_str());
        return 1;
    }
    return 0;
}
