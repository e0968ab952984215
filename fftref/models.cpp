#include "models.h"

#include <algorithm>
#include <optional>

#include "api/internal.h"
#include "fftdata/ideal.h"
#include "files/progress.h"
#include "files/report.h"

namespace {

bool any_count(const model_values&, std::int64_t, std::string*) { return true; }

bool one_width(const model_values& v, std::int64_t, std::vector<int>* widths, std::string*)
{
    widths->assign(1, v.width);
    return true;
}

// The words of a frame, first to first + n (im: none where empty).
fftdata::frame frame_at(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
                        std::size_t first, std::size_t n)
{
    const auto at = static_cast<std::ptrdiff_t>(first);
    const auto end = at + static_cast<std::ptrdiff_t>(n);
    fftdata::frame x{{re.begin() + at, re.begin() + end}, {}};
    if (!im.empty())
        x.im.assign(im.begin() + at, im.begin() + end);
    return x;
}

// The ideal transform's options of the values.
fftdata::ideal_options ideal_of(const model_values& v)
{
    return {v.inverse,
            shift_name(v.shift),
            v.width,
            v.split.real,
            static_cast<fftdata::real_layout>(dp_real_layout(v))};
}

// The ideal transform of each frame (the library's); a note of the words
// saturated, over the frames.
bool run_ideal(const model_values& v, std::int64_t n, std::int64_t frames,
               std::vector<std::int32_t>* re, std::vector<std::int32_t>* im, const dp_observer*,
               run_account* account)
{
    const std::size_t words = re->size() / static_cast<std::size_t>(frames);
    const fftdata::ideal_options o = ideal_of(v);
    std::int64_t saturated = 0;
    std::int64_t in = 0;
    account->exponents.assign(static_cast<std::size_t>(frames), 0);
    try {
        account->scale = fftdata::ideal_scale(o, static_cast<std::size_t>(n), v.input_width);
        account->scaled = true;
        if (frames == 1) {
            fftdata::ideal_result r = fftdata::ideal({std::move(*re), std::move(*im)}, o);
            *re = std::move(r.words.re);
            *im = std::move(r.words.im);
            saturated = r.saturated;
        } else {
            std::vector<std::int32_t> yr;
            std::vector<std::int32_t> yi;
            for (std::size_t f = 0; f < static_cast<std::size_t>(frames); ++f) {
                const fftdata::ideal_result r =
                    fftdata::ideal(frame_at(*re, *im, f * words, words), o);
                yr.insert(yr.end(), r.words.re.begin(), r.words.re.end());
                yi.insert(yi.end(), r.words.im.begin(), r.words.im.end());
                saturated += r.saturated;
                in += r.saturated > 0 ? 1 : 0;
            }
            re->swap(yr);
            im->swap(yi);
        }
    } catch (const fftdata::error& e) {
        report_lines(e.what());
        return false;
    }
    if (saturated > 0)
        report("%lld %s saturated to %d bits%s",
               static_cast<long long>(saturated),
               saturated == 1 ? "word" : "words",
               v.width,
               frames > 1
                   ? (", in " + std::to_string(in) + " of " + std::to_string(frames) + " frames")
                         .c_str()
                   : "");
    return true;
}

bool ideal_scale(const model_values& v, std::int64_t n, fftdata::output_scale* scale)
{
    try {
        *scale = fftdata::ideal_scale(ideal_of(v), static_cast<std::size_t>(n), v.input_width);
    } catch (const fftdata::error& e) {
        report_lines(e.what());
        return false;
    }
    return true;
}

bool fixed_takes(const model_values& v, std::int64_t n, std::string* why)
{
    return dp_takes(v, n, why);
}

bool fixed_widths(const model_values& v, std::int64_t n, std::vector<int>* widths, std::string* why)
{
    dp_plan plan;
    if (!dp_plan_values(v, n, &plan, why))
        return false;
    widths->assign(1, v.width);
    for (const dp_stage& s : plan.stages)
        widths->push_back(s.width);
    return true;
}

// The generic datapath, the library's, one plan for every frame; its
// notes on standard error, and none of the words where --overflow=error
// refuses them.
bool run_fixed(const model_values& v, std::int64_t n, std::int64_t frames,
               std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
               const dp_observer* observer, run_account* account)
{
    std::optional<fftdata::datapath> dp;
    try {
        dp = fftdata::calls::datapath_of(v, static_cast<std::size_t>(n));
    } catch (const fftdata::error& e) {
        report_lines(e.what());
        return false;
    }
    progress_begin("transform",
                   static_cast<std::uint64_t>(dp->points()) * dp->stages().size() *
                       static_cast<std::uint64_t>(frames));
    fftdata::frame x{std::move(*re), std::move(*im)};
    fftdata::run_result r;
    bool seen = true;  // the observer took every stage
    try {
        if (observer != nullptr)
            dp->run(std::move(x),
                    &r,
                    [&](int s,
                        int width,
                        const std::vector<std::int32_t>& sr,
                        const std::vector<std::int32_t>& si) {
                        seen = (*observer)(s, width, sr, si);
                        return seen;
                    });
        else
            dp->run_frames(std::move(x), &r);
    } catch (const fftdata::error& e) {
        progress_end();
        // The observer's failure (its files' messages), or a refusal, which
        // costs the files.
        report_lines(e.what(), seen ? ": no file written" : "");
        return false;
    }
    progress_end();
    for (const std::string& note : r.notes)
        report("%s", note.c_str());
    *re = std::move(r.words.re);
    *im = std::move(r.words.im);
    account->stages.clear();
    account->data_scaled = false;
    for (std::size_t s = 0; s < dp->stages().size(); ++s) {
        const fftdata::stage_counts& c = r.stages[s];
        account->stages.push_back(
            {dp->stages()[s].radix, r.shifts[s], {c.outputs, c.inner, c.adders}});
        account->data_scaled = account->data_scaled || dp->stages()[s].scaled_by_data;
    }
    account->exponent = r.exponent.value_or(0);
    account->exponents = r.exponents;
    account->final_shift = {r.final_shift.outputs, r.final_shift.inner, r.final_shift.adders};
    try {
        account->scale = account->data_scaled ? dp->scale(account->exponent) : dp->scale();
        account->scaled = true;
    } catch (const fftdata::error&) {
        account->scaled = false;
    }
    return true;
}

bool fixed_scale(const model_values& v, std::int64_t n, fftdata::output_scale* scale)
{
    try {
        *scale = fftdata::calls::scale_of(v, static_cast<std::size_t>(n));
    } catch (const fftdata::error& e) {
        report_lines(e.what());
        return false;
    }
    return true;
}

}  // namespace

bool model_data_scaled(const model_values& v, std::int64_t n)
{
    std::string why;
    dp_plan plan;
    if (!dp_plan_values(v, n, &plan, &why))
        return false;
    for (const dp_stage& s : plan.stages)
        if (s.scaling != dp_scaling_fixed)
            return true;
    return false;
}

const ref_model ref_models[model_count] = {
    {"ideal", any_count, one_width, run_ideal, ideal_scale},
    {"fixed", fixed_takes, fixed_widths, run_fixed, fixed_scale},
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
