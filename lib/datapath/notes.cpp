#include "datapath/notes.h"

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
