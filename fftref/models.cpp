#include "models.h"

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

bool run_ideal(const model_values& v, const std::vector<int>&, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im, const dp_observer*)
{
    const auto n = static_cast<std::int64_t>(re->size());
    std::vector<std::int32_t> yr;
    std::vector<std::int32_t> yi;
    ideal_stats stats;
    ideal_fft(*re, *im, v.inverse, shift_divisor(v.shift, n), v.width, &yr, &yi, &stats);
    re->swap(yr);
    im->swap(yi);
    if (stats.saturated > 0)
        report("%lld %s saturated to %d bits",
               static_cast<long long>(stats.saturated),
               stats.saturated == 1 ? "word" : "words",
               v.width);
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

const char* verb(bool wrap) { return wrap ? "wrapped" : "saturated"; }

// The generic datapath; a note on standard error for each stage that
// brought values into range, and none of the words where --overflow=error
// refuses them.
bool run_fixed(const model_values& v, const std::vector<int>& stages, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im, const dp_observer* observer)
{
    const auto n = static_cast<std::int64_t>(re->size());
    const dp_options o = datapath_of(v, stages);
    dp_plan plan;
    std::string why;
    if (!dp_plan_of(o, n, &plan, &why)) {
        report("%s", why.c_str());
        return false;
    }
    if (!twiddles_give(&plan))
        return false;
    dp_result res;
    dp_hooks hooks;
    hooks.observer = observer;
    hooks.progress = [](std::uint64_t done) { progress_add(done); };
    hooks.threads = proc_processors();
    progress_begin("transform", dp_work(plan));
    const bool ok = dp_run(plan, re, im, &res, hooks);
    progress_end();
    const bool error = o.overflow == overflow_error;
    const std::size_t count = plan.stages.size();
    for (std::size_t s = 0; s <= count; ++s) {
        const dp_counts& c = s < count ? res.stages[s] : res.final_shift;
        const std::string at =
            s < count ? "stage " + std::to_string(s + 1) : std::string("the final shift");
        const int width = plan.stages[s < count ? s : count - 1].width;
        if (c.outputs > 0 && error && res.refused == static_cast<int>(s) + 1) {
            report("%s: %lld values overflow %d bits (--overflow=error): no file written",
                   at.c_str(),
                   static_cast<long long>(c.outputs),
                   width);
            break;
        }
        if (c.outputs > 0)
            report("%s: %lld values %s",
                   at.c_str(),
                   static_cast<long long>(c.outputs),
                   verb(o.overflow == overflow_wrap));
        if (c.inner > 0)
            report("%s: %lld values %s in the inner registers",
                   at.c_str(),
                   static_cast<long long>(c.inner),
                   verb(o.overflow_inner == dp_inner_wrap));
        if (c.adders > 0)
            report("%s: %lld values wrapped in the %d-bit adders",
                   at.c_str(),
                   static_cast<long long>(c.adders),
                   o.adder_width);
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
