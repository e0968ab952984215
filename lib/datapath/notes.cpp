#include "datapath/notes.h"

#include <algorithm>

namespace {

const char* verb(bool wrap) { return wrap ? "wrapped" : "saturated"; }

void add(dp_counts* sum, dp_counts* in, const dp_counts& c)
{
    sum->outputs += c.outputs;
    sum->inner += c.inner;
    sum->adders += c.adders;
    in->outputs += c.outputs > 0 ? 1 : 0;
    in->inner += c.inner > 0 ? 1 : 0;
    in->adders += c.adders > 0 ? 1 : 0;
}

}  // namespace

void dp_tally_add(dp_tally* t, const dp_result& r)
{
    const std::size_t count = r.stages.size() + 1;
    t->sums.resize(count);
    t->in.resize(count);
    for (std::size_t s = 0; s < count; ++s)
        add(&t->sums[s], &t->in[s], s + 1 < count ? r.stages[s] : r.final_shift);
    add(&t->prescale, &t->prescale_in, r.prescale);
    add(&t->around, &t->around_in, r.around);
    t->exponents.push_back(r.exponent);
    ++t->frames;
}

std::vector<std::string> dp_notes(const dp_plan& plan, const dp_tally& t, const dp_result& last)
{
    std::vector<std::string> notes;
    const std::size_t count = plan.stages.size();
    const auto in_frames = [&](std::int64_t frames) {
        return t.frames > 1 ? ", in " + std::to_string(frames) + " of " + std::to_string(t.frames) +
                                  (t.frames == 1 ? " frame" : " frames")
                            : std::string();
    };
    bool scaled = false;
    for (const dp_stage& s : plan.stages)
        scaled = scaled || s.scaling != dp_scaling_fixed;
    if (scaled && last.refused == 0 && !t.exponents.empty()) {
        if (t.frames == 1) {
            std::string list;
            for (const int k : last.shifts)
                list += (list.empty() ? "" : ",") + std::to_string(k);
            notes.push_back("note: block exponent " + std::to_string(last.exponent) +
                            " (stage shifts " + list + ")");
        } else {
            const auto [lo, hi] = std::minmax_element(t.exponents.begin(), t.exponents.end());
            notes.push_back(*lo == *hi ? "note: block exponent " + std::to_string(*lo) +
                                             " in each of " + std::to_string(t.frames) + " frames"
                                       : "note: block exponents " + std::to_string(*lo) + " to " +
                                             std::to_string(*hi) + " over " +
                                             std::to_string(t.frames) + " frames");
        }
    }
    // The words around the stages: --prescale's, the inverse's conjugations.
    struct around {
        const dp_counts& sum;
        const dp_counts& in;
        const dp_counts& mine;
        const char* at;
        int refused;  // dp_result::refused where they refused the run
    };
    const around arounds[] = {{t.prescale, t.prescale_in, last.prescale, "the prescale", -1},
                              {t.around,
                               t.around_in,
                               last.around,
                               "the inverse's conjugations",
                               static_cast<int>(count) + 2}};
    for (const around& w : arounds) {
        if (last.refused != 0 && last.refused == w.refused) {
            notes.push_back(std::string(w.at) + ": " + std::to_string(w.mine.outputs) +
                            " values overflow " + std::to_string(plan.width) +
                            " bits (--overflow=error)");
            return notes;
        }
        if (w.sum.outputs > 0)
            notes.push_back(std::string(w.at) + ": " + std::to_string(w.sum.outputs) + " values " +
                            verb(plan.overflow == overflow_wrap) + in_frames(w.in.outputs));
    }
    for (std::size_t s = 0; s <= count && s < t.sums.size(); ++s) {
        const dp_counts& c = t.sums[s];
        const dp_counts& in = t.in[s];
        const std::string at =
            s < count ? "stage " + std::to_string(s + 1) : std::string("the final shift");
        const int width = plan.stages[s < count ? s : count - 1].width;
        if (last.refused == static_cast<int>(s) + 1) {
            const dp_counts& mine = s < count ? last.stages[s] : last.final_shift;
            notes.push_back(at + ": " + std::to_string(mine.outputs) + " values overflow " +
                            std::to_string(width) + " bits (--overflow=error)");
            break;
        }
        if (c.outputs > 0)
            notes.push_back(at + ": " + std::to_string(c.outputs) + " values " +
                            verb(plan.overflow == overflow_wrap) + in_frames(in.outputs));
        if (c.inner > 0)
            notes.push_back(at + ": " + std::to_string(c.inner) + " values " +
                            verb(plan.inner == dp_inner_wrap) + " in the inner registers" +
                            in_frames(in.inner));
        if (c.adders > 0)
            notes.push_back(at + ": " + std::to_string(c.adders) + " values wrapped in the " +
                            std::to_string(plan.adder_width) + "-bit adders" +
                            in_frames(in.adders));
    }
    return notes;
}
