#include "models.h"

#include <cmath>

#include "datapath/scale.h"
#include "datapath/twiddle_files.h"
#include "files/proc.h"
#include "files/progress.h"
#include "files/report.h"
#include "ideal/ideal.h"
#include "ideal/real.h"

namespace {

bool any_count(const model_values&, std::int64_t, std::string*) { return true; }

bool one_width(const model_values& v, std::int64_t, std::vector<int>* widths, std::string*)
{
    widths->assign(1, v.width);
    return true;
}

// The points of the transform of those input words.
std::int64_t points_of(const model_values& v, std::size_t words)
{
    std::size_t n = words;
    if (v.split.real && v.inverse) {
        const auto layout = v.split.inverse_bins >= 0
                                ? static_cast<real_layout>(v.split.inverse_bins)
                                : v.split.bins;
        real_points(layout, words, &n);
    }
    return static_cast<std::int64_t>(n);
}

bool run_ideal(const model_values& v, const std::vector<int>&, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im, const dp_observer*, run_account*)
{
    const std::int64_t n = points_of(v, re->size());
    const double divisor = shift_divisor(v.shift, n);
    std::vector<std::int32_t> yr;
    std::vector<std::int32_t> yi;
    ideal_stats stats;
    if (!v.split.real) {
        ideal_fft(*re, *im, v.inverse, divisor, v.width, &yr, &yi, &stats);
    } else if (!v.inverse) {
        ideal_real(*re, divisor, v.width, v.split.bins, &yr, &yi, &stats);
    } else {
        std::vector<std::int32_t> hr;
        std::vector<std::int32_t> hi;
        const auto layout = v.split.inverse_bins >= 0
                                ? static_cast<real_layout>(v.split.inverse_bins)
                                : v.split.bins;
        real_unpack(layout, static_cast<std::size_t>(n), *re, *im, &hr, &hi);
        ideal_real_inverse(hr, hi, divisor, v.width, &yr, &stats);
    }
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
                // One character a stage, so a shift must lie in 0 to 9: stages {1, 1, 0} give
                // "1,1,0".
                list += static_cast<char>('0' + sh);
            }
            o.output_shift = list;
        } else {
            // Each kind but none ends up as 1 here, so a total has to be refused earlier, as
            // cross_check does.
            o.output_shift.assign(1, v.shift.kind == shift_none ? '0' : '1');
        }
    }
    return o;
}

bool fixed_takes(const model_values& v, std::int64_t n, std::string* why)
{
    if (v.preset != nullptr)
        return dp_preset_takes(*v.preset, n, why);
    if (n >= 2 && n <= dp_most_points && ((n & (n - 1)) == 0 || !v.datapath.radices.empty()))
        return true;
    *why =
        std::string(v.split.real ? "the fixed model's real-input transform" : "the fixed model") +
        " takes a power of two from 2 to " + std::to_string(dp_most_points);
    return false;
}

// The plan of the fixed model at n points (a real-input transform's: its
// complex part of n/2, the schedule's shifts but the last, which is the
// split's where its own is not given).
bool fixed_plan(const model_values& v, std::int64_t n, const std::vector<int>& schedule,
                dp_plan* plan, std::string* why)
{
    if (!v.split.real)
        return dp_plan_of(datapath_of(v, schedule), n, plan, why);
    std::vector<int> stages = schedule;
    if (!stages.empty())
        stages.pop_back();
    split_options s = v.split;
    // The split is the schedule's last stage: its last digit, or 1 for
    // --shift=all at any n (a schedule of n points that is no power of two
    // has no digits).
    if (v.from_shift && s.output_shift.empty() && !schedule.empty())
        s.output_shift = std::to_string(schedule.back());
    else if (v.from_shift && s.output_shift.empty() && v.shift.kind == shift_all)
        s.output_shift = "1";
    return dp_real_plan_of(datapath_of(v, stages), s, n, plan, why);
}

bool fixed_widths(const model_values& v, std::int64_t n, std::vector<int>* widths, std::string* why)
{
    std::vector<int> stages;
    if (!shift_stages(v.shift, n, &stages, why))
        stages.assign(static_cast<std::size_t>(log2_of(n)), 1);
    dp_plan plan;
    if (!fixed_plan(v, n, stages, &plan, why))
        return false;
    widths->assign(1, v.width);
    for (const dp_stage& s : plan.stages)
        widths->push_back(s.width);
    return true;
}

const char* verb(bool wrap) { return wrap ? "wrapped" : "saturated"; }

// A note of one place: its values brought into range, or (--overflow=error
// and refused there) the refusal; true where it was the refusal.
bool place_note(const std::string& at, const dp_counts& c, bool refused, overflow_rule rule,
                const char* option, int width, const dp_plan& plan)
{
    if (c.outputs > 0 && refused) {
        report("%s: %lld values overflow %d bits (%s=error): no file written",
               at.c_str(),
               static_cast<long long>(c.outputs),
               width,
               option);
        return true;
    }
    if (c.outputs > 0)
        report("%s: %lld values %s",
               at.c_str(),
               static_cast<long long>(c.outputs),
               verb(rule == overflow_wrap));
    if (c.inner > 0)
        report("%s: %lld values %s in the inner registers",
               at.c_str(),
               static_cast<long long>(c.inner),
               verb(plan.inner == dp_inner_wrap));
    if (c.adders > 0)
        report("%s: %lld values wrapped in the %d-bit adders",
               at.c_str(),
               static_cast<long long>(c.adders),
               plan.adder_width);
    return false;
}

// The notes of a run, in the order of its steps: --prescale's words and
// the inverse's conjugations, each stage's, the final shift's; of a
// real-input transform the split's after the stages (forward) or before
// them (inverse), and the inverse's output shift.  false where a rule of
// error refused the run.
bool run_notes(const dp_plan& plan, const dp_result& res)
{
    const std::size_t count = plan.stages.size();
    const int refused = res.refused;
    const split_stage* split = plan.real ? &plan.real->stage : nullptr;
    const auto split_note = [&] {
        return split != nullptr && place_note("the split",
                                              res.split,
                                              refused == static_cast<int>(count) + 3,
                                              split->overflow,
                                              "--overflow",
                                              split->width,
                                              plan);
    };
    if (split != nullptr && split->inverse && split_note())
        return false;
    // The words around the stages: the inverse's conjugations (of the
    // input, refused at W bits, and of the output, at the last stage's
    // width), --prescale's.
    const int last = count > 0 ? plan.stages.back().width : plan.width;
    const bool output_conjugation = refused == static_cast<int>(count) + 2;
    struct around {
        const dp_counts* counts;
        const char* at;
        bool refused;
        int width;
    };
    const around arounds[] = {{&res.around,
                               "the inverse's conjugations",
                               refused == -2 || output_conjugation,
                               output_conjugation ? last : plan.width},
                              {&res.prescale, "the prescale", refused == -1, plan.width}};
    for (const around& w : arounds)
        if (place_note(w.at, *w.counts, w.refused, plan.overflow, "--overflow", w.width, plan))
            return false;
    for (std::size_t s = 0; s <= count && count > 0; ++s) {
        const dp_counts& c = s < count ? res.stages[s] : res.final_shift;
        const std::string at =
            s < count ? "stage " + std::to_string(s + 1) : std::string("the final shift");
        const int width = plan.stages[s < count ? s : count - 1].width;
        if (place_note(at,
                       c,
                       refused == static_cast<int>(s) + 1,
                       plan.overflow,
                       "--overflow",
                       width,
                       plan))
            return false;
    }
    if (split != nullptr && !split->inverse && split_note())
        return false;
    if (split != nullptr && split->inverse &&
        place_note("the output's shift",
                   res.real_final,
                   refused == static_cast<int>(count) + 4,
                   split->final_overflow,
                   "--real-final-overflow",
                   split->final_width,
                   plan))
        return false;
    return true;
}

// The generic datapath; a note on standard error for each stage that
// brought values into range, and none of the words where --overflow=error
// refuses them.
bool run_fixed(const model_values& v, const std::vector<int>& stages, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im, const dp_observer* observer, run_account* account)
{
    const std::int64_t n = points_of(v, re->size());
    dp_plan plan;
    std::string why;
    if (!fixed_plan(v, n, stages, &plan, &why)) {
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
    account->stages.clear();
    for (std::size_t s = 0; s < plan.stages.size() && s < res.shifts.size(); ++s) {
        account->stages.push_back({plan.stages[s].radix, res.shifts[s], res.stages[s]});
        account->data_scaled |= plan.stages[s].scaling != dp_scaling_fixed;
    }
    account->exponent = res.exponent;
    account->final_shift = res.final_shift;
    if (account->data_scaled && ok) {
        std::string list;
        for (const int k : res.shifts)
            list += (list.empty() ? "" : ",") + std::to_string(k);
        report("note: block exponent %d (stage shifts %s)", res.exponent, list.c_str());
    }
    return run_notes(plan, res) && ok;
}

}  // namespace

bool model_data_scaled(const model_values& v, std::int64_t n)
{
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(v.shift, n, &stages, &why))
        stages.clear();
    dp_plan plan;
    if (!fixed_plan(v, n, stages, &plan, &why))
        return false;
    for (const dp_stage& s : plan.stages)
        if (s.scaling != dp_scaling_fixed)
            return true;
    return false;
}

// The order must follow the enum in models.h, since a model's number is its index here.
const ref_model ref_models[model_count] = {
    {"ideal", any_count, one_width, run_ideal},
    {"fixed", fixed_takes, fixed_widths, run_fixed},
};

const char* model_names()
{
    // Built on the first call and kept until exit, because callers hold the bare pointer; the
    // option rows take it while globals are still being set up.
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

std::size_t model_words(const model_values& v, std::int64_t n)
{
    if (!v.split.real || !v.inverse)
        return static_cast<std::size_t>(n);
    const auto layout =
        v.split.inverse_bins >= 0 ? static_cast<real_layout>(v.split.inverse_bins) : v.split.bins;
    return real_words(layout, static_cast<std::size_t>(n));
}

bool model_gain(int model, const model_values& v, std::int64_t n, dp_gain_of* gain, int* width,
                std::string* why)
{
    std::vector<int> stages;
    if (!shift_stages(v.shift, n, &stages, why))
        return false;
    if (model == model_ideal) {
        // n of --shift=all, or a power of two.
        const double d = shift_divisor(v.shift, n);
        int e = 0;
        *gain = std::frexp(d, &e) == 0.5 ? dp_gain_of{e - 1, 1.0}
                                         : dp_divided_by(static_cast<std::int64_t>(d));
        *width = v.width;
        return true;
    }
    dp_plan plan;
    if (!fixed_plan(v, n, stages, &plan, why))
        return false;
    *gain = dp_gain(plan);
    *width = plan.real
                 ? plan.real->stage.inverse ? plan.real->stage.final_width : plan.real->stage.width
                 : plan.stages.back().width;
    return true;
}
