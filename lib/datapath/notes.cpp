/*
 * Gathers the counts of values brought into range over the frames of a run and writes them out as
 * lines of text. dp_tally_add folds each frame's result into a dp_tally; dp_notes then goes
 * through the places in turn and stops at the one where the last frame was refused. The sums come
 * from the tally, but a refusal's count comes from the last result alone, so last has to be the
 * frame that was added last.
 */
#include "datapath/notes.h"

#include <algorithm>

#include "datapath/split.h"

namespace {

const char* verb(bool wrap) { return wrap ? "wrapped" : "saturated"; }

// Adds one frame's counts for one place to the sums, and 1 to in for each count above 0: outputs
// of 12, 0 and 3 in three frames give a sum of 15 and an in of 2.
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
    // The extra slot, the last, is the final shift's. resize keeps what earlier frames left and
    // zeroes new slots, so the frames of one tally need the same number of stages, or slots would
    // be dropped or shift their meaning.
    const std::size_t count = r.stages.size() + 1;
    t->sums.resize(count);
    t->in.resize(count);
    for (std::size_t s = 0; s < count; ++s)
        add(&t->sums[s], &t->in[s], s + 1 < count ? r.stages[s] : r.final_shift);
    add(&t->prescale, &t->prescale_in, r.prescale);
    add(&t->around, &t->around_in, r.around);
    add(&t->split, &t->split_in, r.split);
    add(&t->real_final, &t->real_final_in, r.real_final);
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
    // An exponent is told only where some stage's scaling is not fixed and the last frame was not
    // refused. A single frame also lists its stage shifts, several frames only their least and
    // greatest exponent.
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
    // One place's note: its values brought into range, or (refused there)
    // the refusal; true where it was the refusal.
    struct place {
        std::string at;
        // References into the tally and the last result; a place is built for one call of note and
        // is gone after it.
        const dp_counts& sum;
        const dp_counts& in;
        const dp_counts& mine;  // the last frame's
        bool refused;
        bool wrap;
        const char* option;
        int width;
    };
    // On true the callers with places still to come return the notes as they stand. A refusal
    // replaces the place's other lines.
    const auto note = [&](const place& p) {
        if (p.refused) {
            notes.push_back(p.at + ": " + std::to_string(p.mine.outputs) + " values overflow " +
                            std::to_string(p.width) + " bits (" + p.option + "=error)");
            return true;
        }
        if (p.sum.outputs > 0)
            notes.push_back(p.at + ": " + std::to_string(p.sum.outputs) + " values " +
                            verb(p.wrap) + in_frames(p.in.outputs));
        // The inner registers follow plan.inner, not the place's own overflow rule, so this verb
        // can differ from the one in the line before.
        if (p.sum.inner > 0)
            notes.push_back(p.at + ": " + std::to_string(p.sum.inner) + " values " +
                            verb(plan.inner == dp_inner_wrap) + " in the inner registers" +
                            in_frames(p.in.inner));
        if (p.sum.adders > 0)
            notes.push_back(p.at + ": " + std::to_string(p.sum.adders) + " values wrapped in the " +
                            std::to_string(plan.adder_width) + "-bit adders" +
                            in_frames(p.in.adders));
        return false;
    };
    const int refused = last.refused;
    // The numbers of last.refused as read here: 0 none, -2 the input's conjugation, -1 the
    // prescale, 1 to stages the stages, then the final shift, the output's conjugation, the split
    // and the real inverse's output shift. With 4 stages these last four are 5, 6, 7 and 8.
    const auto at = [&](int place) { return refused != 0 && refused == place; };
    const bool wrap = plan.overflow == overflow_wrap;
    const auto stages = static_cast<int>(count);
    // A real-input transform's split (forward: after the stages; inverse:
    // before them) and its inverse's output shift.
    const split_stage* split = plan.real ? &plan.real->stage : nullptr;
    // Reads through split, so the callers test it for null first.
    const auto split_note = [&] {
        return note({"the split",
                     t.split,
                     t.split_in,
                     last.split,
                     at(stages + 3),
                     split->overflow == overflow_wrap,
                     "--overflow",
                     split->width});
    };
    if (split != nullptr && split->inverse && split_note())
        return notes;
    // The words around the stages: the inverse's conjugations (of the
    // input, refused at W bits, and of the output, at the last stage's
    // width), then --prescale's.
    const bool output_conjugation = at(stages + 2);
    // The test of count guards back(), which must not be called on an empty vector.
    if (note({"the inverse's conjugations",
              t.around,
              t.around_in,
              last.around,
              at(-2) || output_conjugation,
              wrap,
              "--overflow",
              output_conjugation && count > 0 ? plan.stages.back().width : plan.width}) ||
        note({"the prescale",
              t.prescale,
              t.prescale_in,
              last.prescale,
              at(-1),
              wrap,
              "--overflow",
              plan.width}))
        return notes;
    // The turn s == count is the final shift, told at the last stage's width; without stages count
    // - 1 would wrap, hence the test of count. The bound by t.sums covers a tally with no frame
    // yet. Refusals number the stages from 1, hence the s + 1 below.
    for (std::size_t s = 0; s <= count && count > 0 && s < t.sums.size(); ++s) {
        const bool final = s == count;
        if (note({final ? std::string("the final shift") : "stage " + std::to_string(s + 1),
                  t.sums[s],
                  t.in[s],
                  final ? last.final_shift : last.stages[s],
                  at(static_cast<int>(s) + 1),
                  wrap,
                  "--overflow",
                  plan.stages[final ? count - 1 : s].width}))
            return notes;
    }
    if (split != nullptr && !split->inverse && split_note())
        return notes;
    // The inverse's last step: nothing follows it, so the answer of note is not needed.
    if (split != nullptr && split->inverse)
        note({"the output's shift",
              t.real_final,
              t.real_final_in,
              last.real_final,
              at(stages + 4),
              split->final_overflow == overflow_wrap,
              "--real-final-overflow",
              split->final_width});
    return notes;
}
