#include "compare/fit.h"

#include <algorithm>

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
};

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
    const char* const roundings[] = {rounding_rules[round_half_up].name,
                                     rounding_rules[round_floor].name,
                                     rounding_rules[round_even].name};
    const char* const products[] = {"sum", "each", "each-term", "fused"};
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
                                o.round = roundings[r];
                                if (rp > 0)
                                    o.round_products = roundings[rp - 1];
                                o.products = products[pr];
                                o.inverse = q.inverse;
                                for (const bool away :
                                     {d > 0, s > 0, t > 0, v > 0, r > 0, rp > 0, pr > 0})
                                    k.away += away ? 1 : 0;
                                c.push_back(k);
                            }
    return c;
}

// Of the words out against act, in natural order or bit-reversed: how
// many differ, and a hash of them as compared (FNV-1a).
void compare(const std::vector<std::int32_t>& re, const std::vector<std::int32_t>& im,
             const word_set& act, const std::vector<std::size_t>* rev, std::int64_t* differ,
             std::uint64_t* hash)
{
    std::int64_t d = 0;
    std::uint64_t h = 0xcbf29ce484222325u;
    const auto mix = [&h](std::int32_t w) {
        h ^= static_cast<std::uint32_t>(w);
        h *= 0x100000001b3u;
    };
    for (std::size_t k = 0; k < act.re.size(); ++k) {
        const std::size_t at = rev != nullptr ? (*rev)[k] : k;
        d += static_cast<std::int64_t>(re[at] != act.re[k]) +
             static_cast<std::int64_t>(im[at] != act.im[k]);
        mix(re[at]);
        mix(im[at]);
    }
    *differ = d;
    *hash = h;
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

}  // namespace

void fit_search(const fit_request& q, const word_set& in, const word_set& act, fit_result* r)
{
    const std::size_t points = act.re.size();
    const auto n = static_cast<std::int64_t>(points);
    r->tried = 0;
    r->words = 2 * n;
    r->best.clear();

    std::vector<candidate> all = grid(q, n);
    std::vector<candidate> runs;
    std::uint64_t work = 0;
    for (candidate& k : all) {
        std::string why;
        if (!dp_plan_of(k.o, n, &k.plan, &why))
            continue;
        work += dp_work(k.plan);
        runs.push_back(std::move(k));
    }
    std::vector<std::size_t> rev(points);
    if (is_pow2(n))
        for (std::size_t k = 0; k < points; ++k)
            rev[k] = bit_reverse(static_cast<std::uint32_t>(k), log2_of(n));

    // The twiddles depend on the options that shape the plan, the
    // convention and the products alone: made once for the roundings and
    // overflow rules, which the grid runs through one after another.
    std::string made;
    const dp_plan* with = nullptr;  // the last plan given its twiddles
    std::vector<tried> found;
    const std::vector<std::int32_t> zeros(points, 0);
    progress_begin("fitting", work);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        candidate& k = runs[i];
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
            std::vector<std::int32_t> re = in.re;
            std::vector<std::int32_t> im = in.im.empty() ? zeros : in.im;
            dp_result res;
            dp_hooks hooks;
            hooks.progress = [](std::uint64_t done) { progress_add(done); };
            hooks.threads = proc_processors();
            if (!dp_run(plan, &re, &im, &res, hooks))
                break;
            ++r->tried;
            for (int b = 0; b < 2; ++b) {
                tried t = {0, k.away + (wrap ? 1 : 0) + b, i, b == 1, wrap, 0};
                compare(re, im, act, b == 1 ? &rev : nullptr, &t.differ, &t.hash);
                found.push_back(t);
            }
            // Wrapping gives other words only where something overflowed.
            if (!counted(res))
                break;
        }
    }
    progress_end();

    std::stable_sort(found.begin(), found.end(), [](const tried& a, const tried& b) {
        return a.differ != b.differ ? a.differ < b.differ : a.away < b.away;
    });
    std::vector<std::uint64_t> listed;
    for (const tried& t : found) {
        if (r->best.size() == fit_listed)
            break;
        // A preset is listed beside any other that gives its words: which
        // library it is may be all the user wants to know.
        const bool preset = runs[t.index].preset != nullptr;
        if (!preset && std::find(listed.begin(), listed.end(), t.hash) != listed.end())
            continue;
        listed.push_back(t.hash);
        r->best.push_back({command_of(q, runs[t.index], t.bitrev, t.wrap), t.differ});
    }
}
