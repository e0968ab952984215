/*
 * Compares two runs of a staged transform memory by memory, finds the first memory where they
 * differ, and looks for a single changed rule that would account for it. One stage_report carries
 * the state: stages_begin lays out the stages, stages_take adds one memory per call and records
 * the first difference, stages_explain reruns that one stage, and stages_text and stages_json
 * print what was gathered. The memories must be given in order from 0, the input, because a
 * count's index in differ is read as its stage number. Stage numbers count from 1 in the report,
 * while the plan's stages and the report's spans and radices are indexed from 0.
 */
#include "compare/stages.h"

#include <algorithm>

#include "compare/summary.h"
#include "datapath/stage_run.h"

namespace {

const char* part_name(int part) { return part == 0 ? "real" : "imag"; }

// The bins that the word at place p of the memory after stage s (1 ... S)
// feeds, as k = c (mod m).  In time the memory after a stage of span m
// holds, in each group of m places, the m-point transform of a part of
// the input, bin c = p mod m at place p, and every bin k = c (mod m) of the
// whole transform takes it.  In frequency the stages split the bins: after
// stage s a group of h_s places (h_s = span_s / r_s) holds the input of the
// transform of the bins k = c (mod N / h_s), c made of the legs the group
// came from, stage i's leg d adding d r_1 ... r_(i-1) (a radix-4 leg put
// in the slot of the other where its legs 1 and 2 are exchanged).
void bins_of(const stage_report& r, std::size_t s, std::size_t p, std::size_t* c, std::size_t* m)
{
    // Stage s is entry s - 1 of spans and radices, so s must be 1 or more: 0 would wrap around.
    const std::size_t i = s - 1;
    if (!r.dif) {
        *m = static_cast<std::size_t>(r.spans[i]);
        *c = p % *m;
        return;
    }
    // The places a group of this stage's output spans; p / h below is then the group's number,
    // whose mixed-radix digits are the legs taken at each stage.
    const std::size_t h =
        static_cast<std::size_t>(r.spans[i]) / static_cast<std::size_t>(r.radices[i]);
    std::size_t g = p / h;
    std::vector<std::size_t> legs(s);
    // The last stage's leg is the lowest digit of g, so the digits come off from stage s back to
    // the first. For radices 4, 4 and spans 16, 4, place 6 after stage 2 has h = 1 and g = 6, so
    // legs[1] = 2 and legs[0] = 1.
    for (std::size_t t = s; t-- > 0;) {
        const auto radix = static_cast<std::size_t>(r.radices[t]);
        std::size_t d = g % radix;
        g /= radix;
        // 3 - d exchanges 1 and 2 and the test leaves 0 and 3 alone, so the slot number becomes
        // the leg that was stored there.
        if (radix == 4 && r.bitrev_slots && (d == 1 || d == 2))
            d = 3 - d;
        legs[t] = d;
    }
    // The weights run the other way from the digits: the first stage's leg weighs 1. Legs 1, 2 of
    // radices 4, 4 give c = 1 + 2 * 4 = 9 and m = 16, a single bin of 16 points; with the slots
    // exchanged they are 2, 1 and c = 6.
    std::size_t weight = 1;
    *c = 0;
    for (std::size_t t = 0; t < s; ++t) {
        *c += legs[t] * weight;
        weight *= static_cast<std::size_t>(r.radices[t]);
    }
    *m = weight;
}

// Counts real and imaginary parts as separate words, so a memory of N places can differ in up to
// 2N. The length is taken from x alone; a must be at least as long.
std::uint64_t words_differ(const word_set& x, const word_set& a)
{
    std::uint64_t d = 0;
    for (std::size_t k = 0; k < x.re.size(); ++k)
        d += (x.re[k] != a.re[k] ? 1u : 0u) + (x.im[k] != a.im[k] ? 1u : 0u);
    return d;
}

// A variation of one rule: the options changed, and what makes its text.
struct variation {
    // A full copy of the options, so that a plan can be built from it without touching the
    // caller's.
    dp_options o;
    std::string text;
    bool twiddles;  // its twiddles differ from the datapath's as given
};

// The variations of stage s's rules: each value of the option but the
// stage's own, one value for every stage (the others are not run).
std::vector<variation> variations_of(const dp_options& o, const dp_plan& plan, std::size_t s)
{
    std::vector<variation> v;
    const dp_stage& st = plan.stages[s];
    // Each variation starts from the unchanged options o, so changes never build up from one to
    // the next.
    const auto add = [&](const std::string& text, bool twiddles, auto change) {
        variation x{o, text, twiddles};
        change(&x.o);
        v.push_back(x);
    };
    // The rounding the stage's products use now, written out so that it can be pinned while the
    // shifts' rounding varies.
    const std::string products_round = rounding_text(st.round_products);
    // The loop variable serves both as the rounding kind and as the index into rounding_rules, so
    // the two must keep the same order; round_add itself is not tried.
    for (int k = 0; k < static_cast<int>(round_add); ++k) {
        const rounding r = round_with(static_cast<rounding_kind>(k));
        const std::string name = rounding_rules[k].name;
        // The stage's shifts, and with them its products where their
        // rounding is the shifts' (no --round-products given).
        if (!(r == st.round))
            add("--round=" + name, false, [&](dp_options* d) { d->round = name; });
        // Its shifts alone, the products kept.
        if (!(r == st.round) && o.round_products.empty() && !(r == st.round_products))
            add("--round=" + name + " --round-products=" + products_round,
                false,
                [&](dp_options* d) {
                    d->round = name;
                    d->round_products = products_round;
                });
    }
    // The products' rounding alone, the shifts' left as it is.
    for (int k = 0; k < static_cast<int>(round_add); ++k) {
        const rounding r = round_with(static_cast<rounding_kind>(k));
        const std::string name = rounding_rules[k].name;
        if (!(r == st.round_products))
            add("--round-products=" + name, false, [&](dp_options* d) {
                d->round_products = name;
            });
    }
    // The names stand in the order of the enum that st.products holds, since k is compared with
    // its value.
    const char* const products[] = {"sum", "each", "each-term", "fused"};
    for (int k = 0; k < 4; ++k)
        if (k != static_cast<int>(st.products))
            add(std::string("--products=") + products[k], false, [&](dp_options* d) {
                d->products = products[k];
            });
    // A value is skipped only where both of the stage's output shifts already equal it. With
    // output0 = 1 and outputk = 2 no single value matches the stage, so all four are tried.
    for (int k = 0; k <= 3; ++k)
        if (k != st.output0 || k != st.outputk)
            add("--output-shift=" + std::to_string(k), false, [&](dp_options* d) {
                d->output_shift = std::to_string(k);
            });
    for (int k = 0; k < 2; ++k)
        if (k != static_cast<int>(o.overflow))
            add(std::string("--overflow=") + overflow_rules[k].name, false, [&](dp_options* d) {
                d->overflow = static_cast<overflow_rule>(k);
            });
    // As with the products, the order must be that of dp_inner: k is cast to it directly.
    const char* const inner[] = {"none", "saturate", "wrap"};
    for (int k = 0; k < 3; ++k)
        if (k != static_cast<int>(o.overflow_inner))
            add(std::string("--overflow-inner=") + inner[k], false, [&](dp_options* d) {
                d->overflow_inner = static_cast<dp_inner>(k);
            });
    // The twiddles' rounding: computed by each rule (by the stage's own too
    // where they come from files).
    const bool files = o.twiddles == dp_from_files;
    // With twiddles from files no rule is known to have made them, so none is skipped, and the
    // text then names --twiddles=computed too, without which the option would not reproduce the
    // run.
    for (int k = 0; k < static_cast<int>(round_add); ++k)
        if (files || k != static_cast<int>(o.twiddle_round))
            add(std::string(files ? "--twiddles=computed " : "") +
                    "--twiddle-round=" + rounding_rules[k].name,
                true,
                [&](dp_options* d) {
                    d->twiddles = dp_computed;
                    d->twiddle_round = static_cast<rounding_kind>(k);
                });
    return v;
}

// The words at the butterfly's places equal in a and b.
bool legs_equal(const stage_report& r, const word_set& a, const word_set& b)
{
    // Only the places in r.legs are read, so the words may differ elsewhere and this still holds;
    // stages_explain checks the whole stage separately.
    for (const stage_leg& l : r.legs)
        if (a.re[l.place] != b.re[l.place] || a.im[l.place] != b.im[l.place])
            return false;
    return true;
}

// Bare of brackets, because the text report prints it as it is and the JSON report puts it inside
// an array.
std::string pair_text(std::int32_t re, std::int32_t im)
{
    return std::to_string(re) + ", " + std::to_string(im);
}

// "place 17: 1021, -33; place 21: -88, 407"
template <typename F> std::string legs_text(const stage_report& r, F of)
{
    std::string t;
    for (const stage_leg& l : r.legs)
        t += (t.empty() ? "place " : "; place ") + std::to_string(l.place) + ": " + of(l);
    return t;
}

// One number where all stages share a radix, the full list otherwise: "radix 4" or "radices 4, 4,
// 2". It reads front(), so the report must hold at least one stage.
std::string radices_text(const stage_report& r)
{
    const bool one = std::all_of(
        r.radices.begin(), r.radices.end(), [&](int x) { return x == r.radices.front(); });
    std::string t = "radix " + std::to_string(r.radices.front());
    if (!one) {
        t = "radices ";
        for (std::size_t i = 0; i < r.radices.size(); ++i)
            t += (i > 0 ? ", " : "") + std::to_string(r.radices[i]);
    }
    return t;
}

// Where the modulus is the number of points, the class holds one bin. Otherwise it names several:
// at 16 points, "bins 1 mod 4" are 1, 5, 9 and 13.
std::string bins_text(const stage_report& r)
{
    return r.modulo == r.points
               ? "bin " + std::to_string(r.bin)
               : "bins " + std::to_string(r.bin) + " mod " + std::to_string(r.modulo);
}

// Tells a rule that reproduces the entire memory from one that makes the butterfly and some count
// of the differing words. That count can equal r.words without the rule being whole, where it
// spoils words on which the two runs agree.
std::string rule_text(const stage_report& r, const stage_rule& x)
{
    if (x.whole)
        return x.options + " makes this butterfly's actual words and the whole actual stage " +
               std::to_string(r.stage);
    return x.options + " makes this butterfly's actual words, and " + std::to_string(x.explained) +
           " of the stage's " + std::to_string(r.words) + " differing word" +
           (r.words == 1 ? "" : "s");
}

// The limit of the text report only; the JSON lists every rule found.
constexpr std::size_t rules_shown = 4;

}  // namespace

// Clears whatever an earlier comparison left, then copies the plan's layout into the report, so
// that bins_of and the two printers need no plan.
void stages_begin(const dp_plan& plan, stage_report* r)
{
    *r = {};
    r->points = static_cast<std::size_t>(plan.n);
    for (const dp_stage& s : plan.stages) {
        r->radices.push_back(s.radix);
        r->spans.push_back(s.span);
    }
    r->dif = plan.dif;
    r->bitrev_slots = plan.bitrev_slots;
}

// Takes memory s of both runs, with before the actual memory of stage s - 1. Returns true just for
// the call that finds the first difference, and false for later ones though they may differ too.
// before is read only on that call and only for s above 0, so it may be null for the input.
bool stages_take(std::size_t s, const word_set& expected, const word_set& actual,
                 const word_set* before, stage_report* r)
{
    const std::uint64_t d = words_differ(expected, actual);
    // Pushed before the early return, so that agreeing memories and those after the first
    // difference have their counts too.
    r->differ.push_back(d);
    if (d == 0 || !r->pass)
        return false;
    r->pass = false;
    r->stage = s;
    r->words = d;
    std::size_t p = 0;
    // Needs no bound, since d > 0 means that some place differs.
    while (expected.re[p] == actual.re[p] && expected.im[p] == actual.im[p])
        ++p;
    r->place = p;
    // Where both parts of the place differ, the real one is reported.
    r->part = expected.re[p] != actual.re[p] ? 0 : 1;
    r->expected = r->part == 0 ? expected.re[p] : expected.im[p];
    r->actual = r->part == 0 ? actual.re[p] : actual.im[p];
    // Memory 0 is written by no stage, so it has no butterfly, and its bin, modulus and legs stay
    // as stages_begin left them.
    if (s == 0)
        return true;
    bins_of(*r, s, p, &r->bin, &r->modulo);
    // The butterfly: of the group of span m at p, the index j of the place
    // among the h = m / r butterflies, its legs j + q h.
    const std::size_t i = s - 1;
    // For span 16 and radix 4, place 22 gives h = 4, group 1 and index (22 mod 16) mod 4 = 2, so
    // the legs are at places 18, 22, 26 and 30. The differing place is among them by construction.
    r->radix = r->radices[i];
    r->span = r->spans[i];
    const auto m = static_cast<std::size_t>(r->span);
    const std::size_t h = m / static_cast<std::size_t>(r->radix);
    r->group = p / m;
    r->index = (p % m) % h;
    for (int q = 0; q < r->radix; ++q) {
        stage_leg l;
        l.place = r->group * m + r->index + static_cast<std::size_t>(q) * h;
        l.in_re = before->re[l.place];
        l.in_im = before->im[l.place];
        l.x_re = expected.re[l.place];
        l.x_im = expected.im[l.place];
        l.a_re = actual.re[l.place];
        l.a_im = actual.im[l.place];
        r->legs.push_back(l);
    }
    return true;
}

// Reruns the first differing stage from before, the memory that entered it: first with the plan as
// given, to see whether it makes the expected words, then once per variation, keeping those that
// make the butterfly's actual words. It needs the stage and legs that stages_take recorded.
void stages_explain(const dp_options& o, const dp_plan& plan, const word_set& before,
                    const word_set& expected, const word_set& actual, stage_report* r)
{
    if (r->stage == 0)
        return;
    const std::size_t s = r->stage - 1;
    const std::string at = "stage " + std::to_string(r->stage);
    // A shift picked from the data cannot be replayed from the options alone, so nothing is run
    // and the reason is kept for the reports.
    if (plan.stages[s].scaling != dp_scaling_fixed) {
        r->given = given_not_run;
        r->why = at + "'s shifts are the data's (--scaling): the shift it chose is not known";
        return;
    }
    // dp_run_stage works in place, so it is given a copy and before stays usable for each
    // variation.
    word_set run = before;
    dp_counts counts;
    if (!dp_run_stage(plan, s, &run.re, &run.im, &counts)) {
        r->given = given_not_run;
        r->why = at + " could not be run";
        return;
    }
    // A mismatch here does not stop the search: the variations are still tried, and the report
    // asks whether the options are right.
    r->given_differ = words_differ(run, expected);
    r->given = r->given_differ == 0 ? given_makes : given_differs;

    // Each variation from the same memory; of the stage's differing words
    // those it makes, counted.
    std::vector<std::size_t> differing;
    // Each differing word is kept as one number, 2k for the real part of place k and 2k + 1 for
    // the imaginary: 13 is the imaginary part of place 6.
    for (std::size_t k = 0; k < expected.re.size(); ++k)
        for (int part = 0; part < 2; ++part) {
            const bool d =
                part == 0 ? expected.re[k] != actual.re[k] : expected.im[k] != actual.im[k];
            if (d)
                differing.push_back(2 * k + static_cast<std::size_t>(part));
        }
    const auto n = static_cast<std::int64_t>(r->points);
    for (const variation& v : variations_of(o, plan, s)) {
        dp_plan p;
        std::string why;
        // A changed option may give no valid plan, or one whose stage s is not comparable with the
        // original's; such a variation is passed over without a trace in the report.
        if (!dp_plan_of(v.o, n, &p, &why) || p.stages.size() != plan.stages.size() ||
            p.stages[s].scaling != dp_scaling_fixed)
            continue;
        if (v.twiddles) {
            // Computed: no table read.
            if (!dp_give_twiddles(&p, {}, &why))
                continue;
        } else {
            // The datapath's own twiddles are reused, so that the changed rule is the only
            // difference from the given run.
            for (std::size_t t = 0; t < p.stages.size(); ++t)
                p.stages[t].twiddles = plan.stages[t].twiddles;
        }
        // Put back each time, because the last run overwrote it.
        run = before;
        if (!dp_run_stage(p, s, &run.re, &run.im, &counts) || !legs_equal(*r, run, actual))
            continue;
        stage_rule x;
        x.options = v.text;
        // Counts, among the words where the runs disagree, those this variation gets right. It is
        // at least 1, since the first differing word belongs to the butterfly just matched.
        for (const std::size_t w : differing) {
            const std::size_t k = w / 2;
            x.explained +=
                (w % 2 == 0 ? run.re[k] == actual.re[k] : run.im[k] == actual.im[k]) ? 1u : 0u;
        }
        // Compares every word, not just the differing ones, so that a variation that breaks an
        // agreeing word is not called whole.
        x.whole = words_differ(run, actual) == 0;
        r->rules.push_back(x);
    }
    // Rules that make the whole stage come first, then those explaining more words; being stable,
    // the sort keeps ties in the order variations_of lists them. stages_text relies on the whole
    // ones leading.
    std::stable_sort(
        r->rules.begin(), r->rules.end(), [](const stage_rule& a, const stage_rule& b) {
            return a.whole != b.whole ? a.whole : a.explained > b.explained;
        });
}

// Appends the readable report to out. dirs holds two names, the expected run's and then the actual
// one's.
void stages_text(const stage_report& r, const std::string* dirs, std::string* out)
{
    std::string t;
    const auto line = [&t](const char* label, const std::string& text) {
        std::string l = label;
        // Pads the label to 11 columns, which also cuts a longer one; an empty label makes an
        // indented continuation line.
        l.resize(11, ' ');
        t += l + text + "\n";
    };
    const std::size_t count = r.radices.size();
    const std::uint64_t words = 2 * static_cast<std::uint64_t>(r.points);
    line("points", std::to_string(r.points));
    line("stages",
         std::to_string(count) + " (" + radices_text(r) + "), in " +
             (r.dif ? "frequency" : "time") + ": memories 0 to " + std::to_string(count) + " of " +
             dirs[0] + " and " + dirs[1]);
    if (r.pass) {
        line("differ", "none: every memory agrees");
    } else {
        std::string d = r.stage == 0   ? std::string()
                        : r.stage == 1 ? "stage 0 agrees; "
                                       : "stages 0 to " + std::to_string(r.stage - 1) + " agree; ";
        // Starts at the first differing stage and goes on through the later ones, giving for
        // example "stages 0 to 1 agree; stage 2: 8 of 32 words, 3: 20".
        for (std::size_t s = r.stage; s < r.differ.size(); ++s)
            d += (s == r.stage ? "stage " : ", ") + std::to_string(s) + ": " +
                 std::to_string(r.differ[s]) +
                 (s == r.stage ? " of " + std::to_string(words) + " words" : std::string());
        line("differ", d);
        const std::string word = "place " + std::to_string(r.place) + " " + part_name(r.part);
        const std::string values =
            ": expected " + std::to_string(r.expected) + ", actual " + std::to_string(r.actual);
        if (r.stage == 0) {
            line("first", "stage 0 (the input as the datapath holds it), " + word + values);
        } else {
            line("first",
                 "stage " + std::to_string(r.stage) + ", " + word + " (" + bins_text(r) + ")" +
                     values);
            std::string places;
            for (const stage_leg& l : r.legs)
                places += (places.empty() ? "" : ", ") + std::to_string(l.place);
            line("butterfly",
                 "group " + std::to_string(r.group) + ", index " + std::to_string(r.index) +
                     " (radix " + std::to_string(r.radix) + ", span " + std::to_string(r.span) +
                     "): places " + places);
            line("entered",
                 legs_text(r, [](const stage_leg& l) { return pair_text(l.in_re, l.in_im); }) +
                     " (the actual stage " + std::to_string(r.stage - 1) + ")");
            line("expected",
                 legs_text(r, [](const stage_leg& l) { return pair_text(l.x_re, l.x_im); }));
            line("actual",
                 legs_text(r, [](const stage_leg& l) { return pair_text(l.a_re, l.a_im); }));
            const std::string from = " stage " + std::to_string(r.stage) +
                                     " from the actual stage " + std::to_string(r.stage - 1);
            if (r.given == given_makes)
                line("rerun", "the datapath as given makes the expected" + from);
            else if (r.given == given_differs)
                line("rerun",
                     "the datapath as given does not make the expected" + from + " (" +
                         std::to_string(r.given_differ) + " of " + std::to_string(words) +
                         " words differ): are these the options of the expected run?");
            else
                line("rerun", r.why);
            // An empty list means something only where the stage was run; otherwise the rerun line
            // has already said why not.
            if (r.given != given_not_run && r.rules.empty())
                line("rule",
                     "no variation of one rule (the stage's rounding, its products' rounding "
                     "and form, its output shift, its overflow rules, its twiddles' rounding) "
                     "makes the actual words of this butterfly");
            // Those that make the whole stage where some do, else the first few.
            std::size_t shown = 0;
            // If the first rule is whole, stops at the first that is not; if it is not, none is,
            // and the first four are shown. Two whole rules and one partial thus print two, and
            // "and 1 more".
            while (shown < r.rules.size() && shown < rules_shown &&
                   (r.rules[shown].whole || !r.rules[0].whole))
                ++shown;
            for (std::size_t i = 0; i < shown; ++i)
                line(i == 0 ? "rule" : "", rule_text(r, r.rules[i]));
            if (r.rules.size() > shown)
                line("",
                     "and " + std::to_string(r.rules.size() - shown) + " more (--json lists them)");
        }
    }
    line("verdict", r.pass ? "pass" : "fail");
    *out += t;
}

// Appends the same report as one JSON object on one line, with every rule rather than the first
// few.
void stages_json(const stage_report& r, const std::string* dirs, std::string* out)
{
    // Joins items that are already JSON text; a size above 1 means that something follows the
    // opening bracket, so a comma is due.
    const auto list = [](const std::vector<std::string>& items) {
        std::string l = "[";
        for (const std::string& i : items)
            l += (l.size() > 1 ? ", " : "") + i;
        return l + "]";
    };
    std::vector<std::string> items;
    std::string j =
        "{\"expected\": " + json_string(dirs[0]) + ", \"actual\": " + json_string(dirs[1]);
    j += ", \"points\": " + std::to_string(r.points);
    j += ", \"words\": " + std::to_string(2 * r.points);
    for (const int x : r.radices)
        items.push_back(std::to_string(x));
    j += ", \"radices\": " + list(items);
    j += ", \"decimation\": \"" + std::string(r.dif ? "frequency" : "time") + "\"";
    // items is shared by all the lists and must be emptied before each is filled.
    items.clear();
    for (const std::uint64_t d : r.differ)
        items.push_back(std::to_string(d));
    j += ", \"differ\": " + list(items);
    if (r.pass) {
        j += ", \"first\": null";
    } else {
        j += ", \"first\": {\"stage\": " + std::to_string(r.stage) +
             ", \"words\": " + std::to_string(r.words) + ", \"place\": " + std::to_string(r.place) +
             ", \"part\": \"" + part_name(r.part) +
             "\", \"expected\": " + std::to_string(r.expected) +
             ", \"actual\": " + std::to_string(r.actual);
        // The input memory has the same keys as any other stage, with null or empty values, so a
        // reader need not test which are present.
        if (r.stage == 0) {
            j += ", \"bin\": null, \"modulo\": null, \"butterfly\": null, \"legs\": [], "
                 "\"given\": null, \"given_differ\": null, \"why\": null, \"rules\": []}";
        } else {
            j +=
                ", \"bin\": " + std::to_string(r.bin) + ", \"modulo\": " + std::to_string(r.modulo);
            items.clear();
            for (const stage_leg& l : r.legs)
                items.push_back(std::to_string(l.place));
            j += ", \"butterfly\": {\"group\": " + std::to_string(r.group) +
                 ", \"index\": " + std::to_string(r.index) +
                 ", \"radix\": " + std::to_string(r.radix) +
                 ", \"span\": " + std::to_string(r.span) + ", \"places\": " + list(items) + "}";
            items.clear();
            for (const stage_leg& l : r.legs)
                items.push_back("{\"place\": " + std::to_string(l.place) + ", \"entered\": [" +
                                pair_text(l.in_re, l.in_im) + "], \"expected\": [" +
                                pair_text(l.x_re, l.x_im) + "], \"actual\": [" +
                                pair_text(l.a_re, l.a_im) + "]}");
            j += ", \"legs\": " + list(items);
            // Three-valued: null says that the stage was not run, which differs from false, run
            // but not making the expected words. given_differ and why follow it, one of the two
            // being null.
            j += ", \"given\": " + std::string(r.given == given_makes     ? "true"
                                               : r.given == given_differs ? "false"
                                                                          : "null");
            j += ", \"given_differ\": " +
                 (r.given == given_not_run ? std::string("null") : std::to_string(r.given_differ));
            j += ", \"why\": " +
                 (r.given == given_not_run ? json_string(r.why) : std::string("null"));
            items.clear();
            for (const stage_rule& x : r.rules)
                items.push_back("{\"options\": " + json_string(x.options) +
                                ", \"explained\": " + std::to_string(x.explained) +
                                ", \"whole\": " + (x.whole ? "true" : "false") + "}");
            // The last brace closes the "first" object, left open since its stage number was
            // written.
            j += ", \"rules\": " + list(items) + "}";
        }
    }
    j += ", \"verdict\": \"" + std::string(r.pass ? "pass" : "fail") + "\"}\n";
    *out += j;
}
