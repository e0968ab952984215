#include "compare/fit.h"

#include <algorithm>
#include <unordered_set>

#include "arith/bits.h"
#include "datapath/datapath.h"
#include "datapath/presets.h"
#include "files/proc.h"
#include "files/progress.h"

namespace {

// A datapath to try: a preset's or the grid's options, and how many of
// the grid's choices are away from fftref's defaults.
struct candidate {
    dp_options o;
    const dp_preset* preset = nullptr;
    int away = 0;
    dp_plan plan;
    std::string family{};  // of the search beyond the grid, once asked for
};

// One way a candidate's words were compared: natural or bit-reversed,
// the run saturating or wrapping.
struct tried {
    std::int64_t differ;
    int away;
    std::size_t index;  // the candidate's
    bool bitrev;
    bool wrap;
    std::uint64_t hash;  // of the words as compared
    double distance;     // the sum of the words' differences, in LSB, at the nearest scale
};

// The grid's axes beside decimation and width: the radix with its shift a
// stage (the transform scaled by 1/N or not at all), the twiddles'
// convention, the roundings and how the products are rounded.
struct schedule {
    int radix;
    const char* shift;
};
const schedule schedules[] = {{2, "1"}, {2, "0"}, {4, "[1],2"}, {4, "0"}};
struct convention {
    dp_scale scale;
    rounding_kind round;
    dp_sine sine;
};
const convention conventions[] = {{dp_scale_max, round_half_away, dp_sine_minus},
                                  {dp_scale_max, round_floor, dp_sine_minus},
                                  {dp_scale_full, round_half_away, dp_sine_minus},
                                  {dp_scale_full, round_floor, dp_sine_minus},
                                  {dp_scale_full, round_floor, dp_sine_plus}};
const rounding_kind roundings[] = {round_half_up, round_floor, round_even};
const char* const products[] = {"sum", "each", "each-term", "fused"};

// The grid, the textbook datapath (every choice's first value) and each
// choice's alternatives: decimation, the radix with its shift a stage
// (the transform scaled by 1/N or not at all), the twiddles' width and
// convention, the rounding of the shifts, that of the products (the first:
// as the shifts'), and how the products are rounded.  The convention's
// rounding is half-away or floor: the others round a cosine of a power
// of two's circle as half-away does, no scaled value being a half; the
// sine's sign matters to a floor alone.
std::vector<candidate> grid(const fit_request& q, std::int64_t n)
{
    std::vector<int> widths = {16};
    if (q.width != 16)
        widths.push_back(q.width);

    std::vector<candidate> c;
    for (const dp_preset& p : dp_presets()) {
        // A preset that reads coefgen's tables is the grid's first point.
        std::string why;
        if (p.options.twiddles != dp_computed || p.input_width != q.input_width ||
            p.options.width != q.width || !dp_preset_takes(p, n, &why))
            continue;
        candidate k;
        k.o = p.options;
        k.o.inverse = q.inverse;
        k.preset = &p;
        c.push_back(k);
    }
    for (int d = 0; d < 2; ++d)
        for (std::size_t s = 0; s < std::size(schedules); ++s)
            for (std::size_t t = 0; t < widths.size(); ++t)
                for (std::size_t v = 0; v < std::size(conventions); ++v)
                    for (std::size_t pr = 0; pr < std::size(products); ++pr)
                        for (std::size_t r = 0; r < std::size(roundings); ++r)
                            for (std::size_t rp = 0; rp <= std::size(roundings); ++rp) {
                                // The products' rounding named only where it differs.
                                if (rp == r + 1)
                                    continue;
                                candidate k;
                                dp_options& o = k.o;
                                o.decimation = d == 0 ? dp_in_time : dp_in_frequency;
                                o.radix = schedules[s].radix;
                                o.output_shift = schedules[s].shift;
                                o.width = q.width;
                                o.twiddles = dp_computed;
                                o.twiddle_width = std::to_string(widths[t]);
                                o.twiddle_scale = conventions[v].scale;
                                o.twiddle_round = conventions[v].round;
                                o.twiddle_sine = conventions[v].sine;
                                o.round = rounding_rules[roundings[r]].name;
                                if (rp > 0)
                                    o.round_products = rounding_rules[roundings[rp - 1]].name;
                                o.products = products[pr];
                                o.inverse = q.inverse;
                                for (const bool away :
                                     {d > 0, s > 0, t > 0, v > 0, r > 0, rp > 0, pr > 0})
                                    k.away += away ? 1 : 0;
                                c.push_back(k);
                            }
    return c;
}

// The datapaths one change away from o: along every axis of the grid, and
// along the cheap ones it does not cross: the roundings toward zero and
// with the halves down (of the shifts, of the products, or of both); the
// first or the last stage without a multiplier (its twiddles applied
// exactly); a radix-4 transform's radix-2 stage last or second; the first
// or the last stage without its shift; a radix-2 stage's operands halved
// before the multiply instead of its sums after it.
std::vector<dp_options> neighbours(const dp_options& o, const fit_request& q)
{
    std::vector<dp_options> v;
    const auto with = [&v, &o](auto change) {
        dp_options k = o;
        change(k);
        v.push_back(k);
    };
    with([](dp_options& k) {
        k.decimation = k.decimation == dp_in_time ? dp_in_frequency : dp_in_time;
    });
    // The grid's schedules, and theirs with the first or the last stage
    // without its shift.
    const schedule moves[] = {schedules[0], schedules[1], schedules[2], schedules[3],
                              {2, "0,1*"},  {2, "1*,0"},  {4, "[0],2"},  {4, "[1],0,2*"},
                              {4, "[1],2*,0"}};
    for (const schedule& c : moves)
        if (c.radix != o.radix || o.output_shift != c.shift)
            with([&c](dp_options& k) {
                k.radix = c.radix;
                k.output_shift = c.shift;
                k.radices.clear();
                k.input_shift = k.other_shift = k.twiddle_shift = k.twiddled_shift = "0";
            });
    if (o.radix == 4 && o.radices.empty()) {
        with([](dp_options& k) {
            k.radix2_stage = k.radix2_stage == dp_radix2_first ? dp_radix2_last : dp_radix2_first;
        });
        with([](dp_options& k) {
            k.radices = "4,2,4*";
            k.radix = 2;
        });
    }
    // Operands halved before the multiply, a stage of radix 2 then adding
    // without a shift: in time the twiddle and the untwiddled operand, or
    // both inputs; in frequency the difference entering the multiplier.
    if (o.radix == 2 && o.output_shift == "1" && o.other_shift == "0" &&
        o.input_shift == "0") {
        if (o.decimation == dp_in_time) {
            with([](dp_options& k) {
                k.other_shift = k.twiddle_shift = "1:floor";
                k.output_shift = "0";
            });
            with([](dp_options& k) {
                k.input_shift = "1";
                k.output_shift = "0";
            });
        } else {
            with([](dp_options& k) {
                k.twiddled_shift = "1";
                k.output_shift = "1/0";
            });
        }
    }
    for (const int w : {16, q.width})
        if (o.twiddle_width != std::to_string(w))
            with([w](dp_options& k) { k.twiddle_width = std::to_string(w); });
    for (const convention& c : conventions)
        if (c.scale != o.twiddle_scale || c.round != o.twiddle_round || c.sine != o.twiddle_sine)
            with([&c](dp_options& k) {
                k.twiddle_scale = c.scale;
                k.twiddle_round = c.round;
                k.twiddle_sine = c.sine;
            });
    for (const char* t : {"multiply", "exact,multiply*", "multiply*,exact"})
        if (o.trivial_twiddles != t)
            with([t](dp_options& k) { k.trivial_twiddles = t; });
    for (const char* p : products)
        if (o.products != p)
            with([p](dp_options& k) { k.products = p; });
    for (const rounding_kind r :
         {round_half_up, round_floor, round_even, round_zero, round_half_down}) {
        const char* name = rounding_rules[r].name;
        if (o.round != name)
            with([name](dp_options& k) { k.round = name; });
        if (o.round_products != name)
            with([name](dp_options& k) { k.round_products = name; });
        if (o.round != name && !o.round_products.empty())
            with([name](dp_options& k) {
                k.round = name;
                k.round_products.clear();
            });
    }
    if (!o.round_products.empty())
        with([](dp_options& k) { k.round_products.clear(); });
    return v;
}

// The options of a datapath but its twiddles: the search changes those of
// a family's two nearest datapaths alone, their changes moving few words,
// lest it spend itself on them.
constexpr std::ptrdiff_t per_family = 2;

std::string family(dp_options o)
{
    o.twiddle_width.clear();
    o.twiddle_scale = dp_scale_max;
    o.twiddle_round = round_half_away;
    o.twiddle_sine = dp_sine_minus;
    o.trivial_twiddles.clear();
    return dp_command(o);
}

// Of the words out against act, in natural order or bit-reversed: how
// many differ, by how much in all, and a hash of them as compared
// (FNV-1a).
void compare(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
             const word_set& act, const std::vector<std::size_t>* rev, tried* t)
{
    std::int64_t d = 0;
    std::uint64_t h = 0xcbf29ce484222325u;
    const auto mix = [&h](std::int32_t w) {
        h ^= static_cast<std::uint32_t>(w);
        h *= 0x100000001b3u;
    };
    // The distance of the words, and of every 8th times 2^s, s from -2 to
    // 2 but 0, weighed as all (the words of a datapath whose stage lacks a
    // shift, or has one more, are near at one scale).
    std::int64_t far = 0;
    const auto gap = [](std::int64_t a, std::int64_t b) { return a < b ? b - a : a - b; };
    for (std::size_t k = 0; k < act.re.size(); ++k) {
        const std::size_t at = rev != nullptr ? (*rev)[k] : k;
        d += static_cast<std::int64_t>(re[at] != act.re[k]) +
             static_cast<std::int64_t>(im[at] != act.im[k]);
        far += gap(re[at], act.re[k]) + gap(im[at], act.im[k]);
        mix(re[at]);
        mix(im[at]);
    }
    std::int64_t scaled[4] = {};
    std::size_t sampled = 0;
    for (std::size_t k = 0; k < act.re.size(); k += 8, ++sampled) {
        const std::size_t at = rev != nullptr ? (*rev)[k] : k;
        for (int s = 0; s < 4; ++s) {
            const auto x = [s](std::int64_t a) { return s < 2 ? a >> (2 - s) : a << (s - 1); };
            scaled[s] += gap(x(re[at]), act.re[k]) + gap(x(im[at]), act.im[k]);
        }
    }
    // Another scale counts twice: a datapath at the scale of one already
    // near is no nearer for it.
    const double per = static_cast<double>(act.re.size()) / static_cast<double>(sampled);
    t->distance = static_cast<double>(far);
    for (const std::int64_t x : scaled)
        t->distance = std::min(t->distance, 2 * per * static_cast<double>(x));
    t->differ = d;
    t->hash = h;
}

// A file name as a POSIX shell reads it back: as it is where it holds
// nothing the shell takes apart, otherwise in single quotes.
std::string shell_word(const std::string& s)
{
    const bool plain =
        !s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_-+./:,@%=") == std::string::npos;
    if (plain)
        return s;
    std::string w = "'";
    for (const char ch : s) {
        if (ch == '\'')
            w += "'\\''";
        else
            w += ch;
    }
    return w + "'";
}

// The command line that reproduces a candidate's words into files of the
// actual set's layout, format and line ends, run where fftcmp was run.
std::string command_of(const fit_request& q, const candidate& k, bool bitrev, bool wrap)
{
    std::string s = "fftref --model=fixed";
    if (k.preset != nullptr) {
        s += " --preset=";
        s += k.preset->name;
    }
    s += " --input=" + shell_word(q.input);
    if (!q.imag.empty())
        s += " --imag=" + shell_word(q.imag);
    if (q.input_kind != fmt_hex)
        s += std::string(" --input-format=") + fmt_name(q.input_kind);
    if (k.preset == nullptr) {
        dp_options o = k.o;
        o.overflow = wrap ? overflow_wrap : o.overflow;
        o.output_order = bitrev ? dp_bitrev : o.output_order;
        s += " --input-width=" + std::to_string(q.input_width) + " " + dp_command(o);
    } else {
        if (wrap)
            s += " --overflow=wrap";
        if (bitrev)
            s += " --output-order=bitrev";
        if (q.inverse)
            s += " --inverse";
    }
    if (q.packed)
        s += " --packed";
    else if (q.interlaced)
        s += " -i";
    if (q.kind != fmt_hex)
        s += std::string(" --format=") + fmt_name(q.kind);
    if (!q.crlf)
        s += " --eol=lf";
    return s;
}

bool counted(const dp_result& r)
{
    std::int64_t c = r.final_shift.outputs;
    for (const dp_counts& s : r.stages)
        c += s.outputs;
    return c > 0;
}

// The search's runs: the candidates and the ways each was compared.
struct search {
    const word_set* in;
    const word_set* act;
    std::vector<std::size_t> rev;  // bit-reversed order
    std::vector<std::int32_t> zeros;
    std::vector<candidate> runs;
    std::vector<tried> found;
    std::unordered_set<std::string> keys;  // the options of each run, dp_command's
    std::int64_t count = 0;         // datapaths run
};

// Runs candidate i (its plan given its twiddles), saturating and, where
// something saturated, wrapping, and compares its words both ways.
void run_one(search* z, std::size_t i, std::int64_t n)
{
    const candidate& k = z->runs[i];
    for (int variant = 0; variant < 2; ++variant) {
        const bool wrap = variant == 1;
        dp_plan plan = k.plan;
        if (wrap) {
            if (k.o.overflow == overflow_wrap)
                break;
            dp_options o = k.o;
            o.overflow = overflow_wrap;
            std::string why;
            if (!dp_plan_of(o, n, &plan, &why))
                break;
            for (std::size_t s = 0; s < plan.stages.size(); ++s)
                plan.stages[s].twiddles = k.plan.stages[s].twiddles;
        }
        std::vector<std::int32_t> re = z->in->re;
        std::vector<std::int32_t> im = z->in->im.empty() ? z->zeros : z->in->im;
        dp_result res;
        dp_hooks hooks;
        hooks.progress = [](std::uint64_t done) { progress_add(done); };
        hooks.threads = proc_processors();
        if (!dp_run(plan, &re, &im, &res, hooks))
            break;
        ++z->count;
        for (int b = 0; b < 2; ++b) {
            tried t = {0, k.away + (wrap ? 1 : 0) + b, i, b == 1, wrap, 0, 0.0};
            compare(re, im, *z->act, b == 1 ? &z->rev : nullptr, &t);
            z->found.push_back(t);
        }
        // Wrapping gives other words only where something overflowed.
        if (!counted(res))
            break;
    }
}

// The nearest first, of the fewest options away where as near.
void rank(std::vector<tried>* found)
{
    std::stable_sort(found->begin(), found->end(), [](const tried& a, const tried& b) {
        return a.differ != b.differ ? a.differ < b.differ : a.away < b.away;
    });
}

// Whether the input is one the datapaths turn into the same words: an
// impulse (at most one point not zero) or a constant; its name, or null.
const char* plain_input(const word_set& in)
{
    const std::size_t n = in.re.size();
    const auto im = [&in](std::size_t k) { return in.im.empty() ? 0 : in.im[k]; };
    std::size_t nonzero = 0;
    bool constant = true;
    for (std::size_t k = 0; k < n; ++k) {
        nonzero += static_cast<std::size_t>(in.re[k] != 0 || im(k) != 0);
        constant = constant && in.re[k] == in.re[0] && im(k) == im(0);
    }
    if (nonzero == 0)
        return "zeros";
    if (nonzero == 1)
        return "an impulse";
    return constant ? "a constant" : nullptr;
}

}  // namespace

void fit_search(const fit_request& q, const word_set& in, const word_set& act, fit_result* r)
{
    const std::size_t points = act.re.size();
    const auto n = static_cast<std::int64_t>(points);
    r->tried = 0;
    r->words = 2 * n;
    r->best.clear();
    r->plain = plain_input(in);

    search z;
    z.in = &in;
    z.act = &act;
    z.zeros.assign(points, 0);
    std::vector<candidate> all = grid(q, n);
    std::uint64_t work = 0;
    std::uint64_t unit = 0;  // the most work of one run
    for (candidate& k : all) {
        std::string why;
        if (!dp_plan_of(k.o, n, &k.plan, &why))
            continue;
        work += dp_work(k.plan);
        unit = std::max(unit, dp_work(k.plan));
        z.runs.push_back(std::move(k));
    }
    z.rev.resize(points);
    if (is_pow2(n))
        for (std::size_t k = 0; k < points; ++k)
            z.rev[k] = bit_reverse(static_cast<std::uint32_t>(k), log2_of(n));

    // The search goes on from the grid's nearest datapaths, best first, at
    // most a fifth of the grid's runs more: counted in the phase at that
    // most, the rest added at its end.
    const std::size_t more = z.runs.size() / 5;
    const std::uint64_t budget = unit * more;
    progress_begin("fitting", work + budget);
    // The twiddles depend on the options that shape the plan, the
    // convention and the products alone: made once for the roundings and
    // overflow rules, which the grid runs through one after another.
    std::string made;
    const dp_plan* with = nullptr;  // the last plan given its twiddles
    for (std::size_t i = 0; i < z.runs.size(); ++i) {
        candidate& k = z.runs[i];
        dp_options key = k.o;
        key.round = key.round_products = "";
        key.output_shift = "";
        key.inverse = false;
        const std::string name = dp_command(key);
        if (name != made || with == nullptr) {
            std::string why;
            made.clear();
            with = nullptr;
            if (!dp_give_twiddles(&k.plan, {}, &why))
                continue;
            made = name;
            with = &k.plan;
        } else {
            for (std::size_t s = 0; s < k.plan.stages.size(); ++s)
                k.plan.stages[s].twiddles = with->stages[s].twiddles;
        }
        run_one(&z, i, n);
    }

    // Then best first: the nearest datapath not yet expanded has its
    // neighbours run, until one makes the actual words or the budget is
    // spent.
    if (std::none_of(z.found.begin(), z.found.end(), [](const tried& t) { return t.differ == 0; }))
        for (const candidate& k : z.runs)
            z.keys.insert(dp_command(k.o));
    std::uint64_t spent = 0;
    std::size_t ran = 0;
    std::vector<std::uint64_t> words_expanded;
    std::vector<std::string> families;  // of the datapaths expanded
    while (ran < more) {
        const tried* next = nullptr;
        for (const tried& t : z.found) {
            if (t.differ == 0) {
                next = nullptr;
                break;
            }
            // The nearest in distance, the words that differ telling less
            // where a scale or a rounding differs throughout; a preset's
            // own options are no grid's, and are not changed.
            candidate& k = z.runs[t.index];
            if (k.preset != nullptr || (next != nullptr && t.distance >= next->distance) ||
                std::find(words_expanded.begin(), words_expanded.end(), t.hash) !=
                    words_expanded.end())
                continue;
            if (k.family.empty())
                k.family = family(k.o);
            if (std::count(families.begin(), families.end(), k.family) < per_family)
                next = &t;
        }
        if (next == nullptr)
            break;
        const std::size_t p = next->index;
        words_expanded.push_back(next->hash);
        families.push_back(z.runs[p].family);
        const dp_options from = z.runs[p].o;
        const int away = z.runs[p].away + 1;
        for (const dp_options& o : neighbours(from, q)) {
            if (ran == more)
                break;
            const std::string key = dp_command(o);
            if (!z.keys.insert(key).second)
                continue;
            candidate k;
            k.o = o;
            k.away = away;
            std::string why;
            if (!dp_plan_of(k.o, n, &k.plan, &why) || !dp_give_twiddles(&k.plan, {}, &why))
                continue;
            spent += dp_work(k.plan);
            ++ran;
            z.runs.push_back(std::move(k));
            run_one(&z, z.runs.size() - 1, n);
        }
    }
    if (spent < budget)
        progress_add(budget - spent);
    progress_end();
    r->tried = z.count;

    rank(&z.found);
    std::vector<std::uint64_t> listed;
    for (const tried& t : z.found) {
        if (r->best.size() == fit_listed)
            break;
        // A preset is listed beside any other that gives its words: which
        // library it is may be all the user wants to know.
        const bool preset = z.runs[t.index].preset != nullptr;
        if (!preset && std::find(listed.begin(), listed.end(), t.hash) != listed.end())
            continue;
        listed.push_back(t.hash);
        r->best.push_back({command_of(q, z.runs[t.index], t.bitrev, t.wrap), t.differ});
    }
}
