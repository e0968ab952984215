#include "models.h"

#include <algorithm>

#include "datapath/notes.h"
#include "datapath/twiddle_files.h"
#include "files/proc.h"
#include "files/progress.h"
#include "files/report.h"
#include "ideal/ideal.h"

namespace {

bool any_count(const model_values&, std::int64_t, std::string*) { return true; }

bool one_width(const model_values& v, std::int64_t, std::vector<int>* widths, std::string*)
{
    widths->assign(1, v.width);
    return true;
}

// ", in 5 of 256 frames" of a stream, or nothing.
std::string in_frames(std::int64_t in, std::int64_t frames)
{
    return frames > 1 ? ", in " + std::to_string(in) + " of " + std::to_string(frames) + " frames"
                      : std::string();
}

bool run_ideal(const model_values& v, const std::vector<int>&, std::int64_t frames,
               std::vector<std::int32_t>* re, std::vector<std::int32_t>* im, const dp_observer*)
{
    const std::size_t n = re->size() / static_cast<std::size_t>(frames);
    const double divisor = shift_divisor(v.shift, static_cast<std::int64_t>(n));
    std::vector<std::int32_t> xr(n);
    std::vector<std::int32_t> xi(n);
    std::vector<std::int32_t> yr;
    std::vector<std::int32_t> yi;
    std::int64_t saturated = 0;
    std::int64_t in = 0;
    for (std::size_t f = 0; f < static_cast<std::size_t>(frames); ++f) {
        const auto at = static_cast<std::ptrdiff_t>(f * n);
        std::copy(re->begin() + at, re->begin() + at + static_cast<std::ptrdiff_t>(n), xr.begin());
        std::copy(im->begin() + at, im->begin() + at + static_cast<std::ptrdiff_t>(n), xi.begin());
        ideal_stats stats;
        ideal_fft(xr, xi, v.inverse, divisor, v.width, &yr, &yi, &stats);
        std::copy(yr.begin(), yr.end(), re->begin() + at);
        std::copy(yi.begin(), yi.end(), im->begin() + at);
        saturated += stats.saturated;
        in += stats.saturated > 0 ? 1 : 0;
    }
    if (saturated > 0)
        report("%lld %s saturated to %d bits%s",
               static_cast<long long>(saturated),
               saturated == 1 ? "word" : "words",
               v.width,
               in_frames(in, frames).c_str());
    return true;
}

// The fixed model's datapath for n points: the options as given, the
// registers, the direction and, where they come from --shift, the output
// shifts of the schedule.
dp_options datapath_of(const model_values& v, const std::vector<int>& stages)
{
    dp_options o = v.datapath;
    o.width = v.width;
    o.inverse = v.inverse;
    if (v.from_shift) {
        if (v.shift.kind == shift_digits) {
            std::string list;
            for (const int sh : stages) {
                if (!list.empty())
                    list += ',';
                list += static_cast<char>('0' + sh);
            }
            o.output_shift = list;
        } else {
            o.output_shift.assign(1, v.shift.kind == shift_none ? '0' : '1');
        }
    }
    return o;
}

bool fixed_takes(const model_values& v, std::int64_t n, std::string* why)
{
    if (v.preset != nullptr)
        return dp_preset_takes(*v.preset, n, why);
    if (n >= 2 && n <= dp_most_points && (n & (n - 1)) == 0)
        return true;
    *why = "the fixed model takes a power of two from 2 to " + std::to_string(dp_most_points);
    return false;
}

bool fixed_widths(const model_values& v, std::int64_t n, std::vector<int>* widths, std::string* why)
{
    std::vector<int> stages;
    if (!shift_stages(v.shift, n, &stages, why))
        stages.assign(static_cast<std::size_t>(log2_of(n)), 1);
    dp_plan plan;
    if (!dp_plan_of(datapath_of(v, stages), n, &plan, why))
        return false;
    widths->assign(1, v.width);
    for (const dp_stage& s : plan.stages)
        widths->push_back(s.width);
    return true;
}

// The generic datapath, one plan for every frame; the notes on standard
// error of each stage that brought values into range, and none of the
// words where --overflow=error refuses them.
bool run_fixed(const model_values& v, const std::vector<int>& stages, std::int64_t frames,
               std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
               const dp_observer* observer)
{
    const std::size_t n = re->size() / static_cast<std::size_t>(frames);
    const dp_options o = datapath_of(v, stages);
    dp_plan plan;
    std::string why;
    if (!dp_plan_of(o, static_cast<std::int64_t>(n), &plan, &why)) {
        report("%s", why.c_str());
        return false;
    }
    if (!twiddles_give(&plan))
        return false;
    dp_result res;
    dp_tally tally;
    dp_hooks hooks;
    hooks.observer = observer;
    hooks.progress = [](std::uint64_t done) { progress_add(done); };
    hooks.threads = proc_processors();
    progress_begin("transform", dp_work(plan) * static_cast<std::uint64_t>(frames));
    bool ok = true;
    std::int64_t f = 0;
    if (frames == 1) {
        ok = dp_run(plan, re, im, &res, hooks);
        dp_tally_add(&tally, res);
    } else {
        std::vector<std::int32_t> fr(n);
        std::vector<std::int32_t> fi(n);
        for (; ok && f < frames; ++f) {
            const auto at = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(f) * n);
            const auto end = at + static_cast<std::ptrdiff_t>(n);
            std::copy(re->begin() + at, re->begin() + end, fr.begin());
            std::copy(im->begin() + at, im->begin() + end, fi.begin());
            ok = dp_run(plan, &fr, &fi, &res, hooks);
            dp_tally_add(&tally, res);
            std::copy(fr.begin(), fr.end(), re->begin() + at);
            std::copy(fi.begin(), fi.end(), im->begin() + at);
        }
        --f;
    }
    progress_end();
    const std::vector<std::string> notes = dp_notes(plan, tally, res);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (res.refused > 0 && i + 1 == notes.size())
            report("%s%s: no file written",
                   frames > 1 ? ("frame " + std::to_string(f) + ": ").c_str() : "",
                   notes[i].c_str());
        else
            report("%s", notes[i].c_str());
    }
    return ok;
}

}  // namespace

const ref_model ref_models[model_count] = {
    {"ideal", any_count, one_width, run_ideal},
    {"fixed", fixed_takes, fixed_widths, run_fixed},
};

const char* model_names()
{
    static const std::string names = [] {
        std::string s;
        for (const ref_model& m : ref_models) {
            if (!s.empty())
                s += '|';
            s += m.name;
        }
        return s;
    }();
    return names.c_str();
}
