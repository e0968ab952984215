// The public API's comparison of memories stage by stage
// (include/fftdata/stages.h): the plan of the datapath made once, its
// twiddles read at the first difference, the memories taken in turn
// (compare/stages.h).
#include "fftdata/stages.h"

#include "api/calls.h"
#include "api/internal.h"
#include "compare/stages.h"
#include "datapath/twiddle_files.h"

namespace fftdata {

// What take carries from one memory to the next. Memory 0 is what goes into the first stage and
// memory m is what stage m leaves, so next counts from 0 up to the number of stages.
struct stages_check::state {
    dp_values values;
    dp_options o;
    dp_plan plan;
    bool twiddles = false;  // given to the plan
    stage_report r;
    word_set before;  // the actual memory before the next
    std::size_t next = 0;
};

namespace {

// Makes the plan but leaves the twiddles out, as memories that agree are compared without them.
// take gives them to the plan later, if it has to.
std::shared_ptr<stages_check::state> state_of(const dp_values& v, std::size_t points)
{
    auto st = std::make_shared<stages_check::state>();
    st->values = v;
    const auto n = static_cast<std::int64_t>(points);
    std::string why;
    // The second call runs only if the first succeeds, so why holds the reason of whichever
    // failed.
    if (!dp_takes(v, n, &why) || !dp_plan_values(v, n, &st->plan, &why))
        throw error(std::to_string(points) + " points: " + why);
    split_options s;
    // The options are kept for stages_explain. The split's are asked for by the call but dropped.
    dp_parts_of(v, n, &st->o, &s);
    stages_begin(st->plan, &st->r);
    return st;
}

// Moves the vectors out of the frame, leaving it used up, and fills an empty imaginary part with
// zeros so that both parts can be compared word by word.
word_set set_of(frame&& x)
{
    if (x.im.empty())
        x.im.assign(x.re.size(), 0);
    return {std::move(x.re), std::move(x.im)};
}

}  // namespace

stages_check::stages_check(const std::string& options, std::size_t points)
{
    state_ = calls::guarded([&] {
        calls::messages m;
        dp_values v;
        if (!dp_parse_text(options, &v))
            m.fail();
        // Checked before state_of makes a plan, so a real-input transform gets this error and not
        // one about its points.
        if (v.split.real)
            throw error("the stages' memory is a complex datapath's: not a real-input transform");
        return state_of(v, points);
    });
}

stages_check calls::stages_of(const dp_values& v, std::size_t points)
{
    return guarded([&] { return stages_check::of(state_of(v, points)); });
}

stages_check stages_check::of(std::shared_ptr<state> s)
{
    stages_check c;
    c.state_ = std::move(s);
    return c;
}

std::size_t stages_check::stages() const { return state_->plan.stages.size(); }

int stages_check::width(std::size_t memory) const
{
    // Memory 0 has no stage before it and takes the width of the values. at() throws for a memory
    // beyond the last stage.
    return memory == 0 ? state_->values.width : state_->plan.stages.at(memory - 1).width;
}

// Compares one memory and returns true if it holds the first difference. The memories must come in
// order from 0, each once, because a stage can only be explained from the memory that went into
// it.
bool stages_check::take(std::size_t memory, frame expected, frame actual)
{
    return calls::guarded([&] {
        state& st = *state_;
        const std::size_t n = st.r.points;
        if (memory != st.next)
            throw error("memory " + std::to_string(memory) + " taken before memory " +
                        std::to_string(st.next));
        // Both frames are measured before either is moved from, and the error names the same
        // memory for both.
        for (const frame* f : {&expected, &actual})
            if (f->size() != n)
                throw error("memory " + std::to_string(memory) + " holds " +
                            std::to_string(f->size()) + " points, the datapath " +
                            std::to_string(n));
        const word_set x = set_of(std::move(expected));
        word_set a = set_of(std::move(actual));
        // Memory 0 passes null for the memory before it, as no stage has made it.
        const bool first = stages_take(memory, x, a, memory > 0 ? &st.before : nullptr, &st.r);
        // A difference in memory 0 lies in the input, so there is no stage to run again and
        // nothing to explain.
        if (first && memory > 0) {
            // The stage's twiddles, read as fftref reads them, for its re-run.
            if (!st.twiddles) {
                calls::messages m;
                if (!twiddles_give(&st.plan))
                    m.fail();
                st.twiddles = true;
            }
            // Needs the actual memory that went into the stage, still in st.before, and so has to
            // come before the line that replaces it.
            stages_explain(st.o, st.plan, st.before, x, a, &st.r);
        }
        // The current actual memory becomes the input of the next stage. next moves on only here,
        // so a call that throws leaves the same memory expected.
        st.before = std::move(a);
        ++st.next;
        return first;
    });
}

// Copies the findings as they stand after the memories taken so far; it changes nothing, so it can
// be called between two calls of take.
stages_report stages_check::report() const
{
    const stage_report& r = state_->r;
    stages_report p;
    p.points = r.points;
    p.radices = r.radices;
    p.differ = r.differ;
    p.pass = r.pass;
    p.stage = r.stage;
    p.words = r.words;
    p.place = r.place;
    p.part = r.part;
    p.expected = r.expected;
    p.actual = r.actual;
    p.bin = r.bin;
    p.modulo = r.modulo;
    p.radix = r.radix;
    p.span = r.span;
    p.group = r.group;
    p.index = r.index;
    for (const ::stage_leg& l : r.legs)
        p.legs.push_back({l.place, l.in_re, l.in_im, l.x_re, l.x_im, l.a_re, l.a_im});
    // The internal values are matched by name and not cast, so the two enumerations need not share
    // numbers. Any value but the first two becomes not_run.
    p.given = r.given == given_makes     ? stage_given::makes
              : r.given == given_differs ? stage_given::differs
                                         : stage_given::not_run;
    p.given_differ = r.given_differ;
    p.why = r.why;
    for (const ::stage_rule& rule : r.rules)
        p.rules.push_back({rule.options, rule.explained, rule.whole});
    return p;
}

// The directories serve the written report only and must stand in this order, expected and then
// actual. No memory is read here.
std::string stages_check::text(const std::string& expected_dir, const std::string& actual_dir) const
{
    const std::string dirs[2] = {expected_dir, actual_dir};
    std::string t;
    stages_text(state_->r, dirs, &t);
    return t;
}

std::string stages_check::json(const std::string& expected_dir, const std::string& actual_dir) const
{
    const std::string dirs[2] = {expected_dir, actual_dir};
    std::string t;
    stages_json(state_->r, dirs, &t);
    return t;
}

}  // namespace fftdata
