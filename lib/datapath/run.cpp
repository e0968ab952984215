// The run of a plan (datapath.h): the input permuted, the stages' kernels
// over the memory in blocks and threads, the final shift, the output's
// order.
#include <algorithm>
#include <system_error>
#include <thread>
#include <type_traits>

#include "datapath/datapath.h"
#include "datapath/scale.h"
#include "datapath/split.h"

namespace {

// The threads of a transform of that many blocks: one a block, at most
// those the caller gives and 8.
std::size_t worker_count(std::size_t blocks, int given)
{
    const auto cpus = static_cast<std::size_t>(given < 1 ? 1 : given);
    const std::size_t t = cpus > 8 ? 8 : cpus;
    return blocks < t ? blocks : t;
}

// fn(0) ... fn(count - 1), fn(0) on this thread and the others each on a
// thread of its own; where the system refuses a thread, on this one.
template <typename F> void in_threads(std::size_t count, F fn)
{
    std::vector<std::thread> running;
    std::vector<std::size_t> left;
    for (std::size_t t = 1; t < count; ++t) {
        try {
            running.emplace_back(fn, t);
        } catch (const std::system_error&) {
            left.push_back(t);
        }
    }
    fn(0);
    for (const std::size_t t : left)
        fn(t);
    for (std::thread& th : running)
        th.join();
}

// Where the datapath holds bin k (in frequency, at the end) or input k (in
// time, at the start), for the radices in execution order and the slots:
// the digits of k, the first stage's lowest in frequency (the last
// stage's in time), each put in its slot at its stage's place.  The
// places of the digits add: pos(k) is the sum of a table's entry for each
// of three groups of digits of k, the lowest (which go to the highest
// places), the middle ones and the highest (which go to the lowest).
class positions {
public:
    positions(std::size_t n, const std::vector<int>& radices, bool dif, bool bitrev_slots)
    {
        std::size_t mult = n;
        const std::size_t count = radices.size();
        for (std::size_t i = 0; i < count; ++i) {
            const int r = radices[dif ? i : count - 1 - i];
            mult /= static_cast<std::size_t>(r);
            digits_.push_back({static_cast<std::size_t>(r), mult, r == 4 && bitrev_slots});
        }
        // At least 16 slots in the outer groups where there are enough.
        std::size_t a = 0;
        while (a < digits_.size() && low_size_ < 16)
            low_size_ *= digits_[a++].radix;
        std::size_t b = digits_.size();
        while (b > a && high_size_ < 16)
            high_size_ *= digits_[--b].radix;
        for (std::size_t i = a; i < b; ++i)
            mid_size_ *= digits_[i].radix;
        low_ = table(0, a, low_size_);
        mid_ = table(a, b, mid_size_);
        high_ = table(b, digits_.size(), high_size_);
    }

    // to[pos(k)] = from[k] (scatter) or to[k] = from[pos(k)], tile by tile:
    // along k's lowest digits the reads (writes) are in order, along its
    // highest digits the writes (reads).
    void apply(const std::int32_t* from, std::int32_t* to, bool scatter) const
    {
        const std::size_t nl = low_.size();
        const std::size_t nm = mid_.size();
        const std::size_t nh = high_.size();
        for (std::size_t m = 0; m < nm; ++m)
            for (std::size_t h = 0; h < nh; ++h) {
                const std::size_t base = (h * nm + m) * nl;
                const std::size_t place = std::size_t{high_[h]} + mid_[m];
                for (std::size_t l = 0; l < nl; ++l) {
                    const std::size_t pos = place + low_[l];
                    if (scatter)
                        to[pos] = from[base + l];
                    else
                        to[base + l] = from[pos];
                }
            }
    }

private:
    struct digit {
        std::size_t radix;
        std::size_t place;
        bool swap;  // a radix-4 digit whose slots 1 and 2 are exchanged
    };
    std::vector<digit> digits_;
    std::size_t low_size_ = 1, mid_size_ = 1, high_size_ = 1;
    std::vector<std::uint32_t> low_, mid_, high_;

    std::vector<std::uint32_t> table(std::size_t from, std::size_t to, std::size_t size) const
    {
        std::vector<std::uint32_t> t(size);
        for (std::size_t k = 0; k < t.size(); ++k) {
            std::size_t pos = 0;
            std::size_t rest = k;
            for (std::size_t i = from; i < to; ++i) {
                std::size_t d = rest % digits_[i].radix;
                rest /= digits_[i].radix;
                if (digits_[i].swap && (d == 1 || d == 2))
                    d = 3 - d;
                pos += d * digits_[i].place;
            }
            t[k] = static_cast<std::uint32_t>(pos);
        }
        return t;
    }
};

void permute(std::vector<std::int32_t>* v, const positions& pos, bool scatter)
{
    const std::vector<std::int32_t> old(*v);
    pos.apply(old.data(), v->data(), scatter);
}

void add_counts(dp_counts* to, const kernel_counts& c)
{
    to->outputs += c.outer;
    to->inner += c.inner;
    to->adders += c.adder;
}

}  // namespace

bool dp_run(const dp_plan& plan, std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
            dp_result* result, const dp_hooks& hooks)
{
    if (plan.real)
        return dp_real_run(plan, re, im, result, hooks);
    const auto n = static_cast<std::size_t>(plan.n);
    const std::size_t stages = plan.stages.size();
    const bool dif = plan.dif;
    const dp_observer* observer = hooks.observer;
    result->stages.assign(stages, {});
    result->shifts.assign(stages, 0);
    result->final_shift = {};
    result->around = {};
    result->prescale = {};
    result->refused = 0;
    std::vector<int> radices;
    for (const dp_stage& s : plan.stages)
        radices.push_back(s.radix);
    const bool radix2 = plan.radix2;
    // Bit reversal where every digit is of 2 bits or 1, reversed.
    const bool bitrev_slots =
        plan.bitrev_slots &&
        std::all_of(radices.begin(), radices.end(), [](int r) { return r == 2 || r == 4; });
    bool counted = true;  // a stage's trials are not counted as its progress
    const auto progress_add = [&](std::uint64_t done) {
        if (hooks.progress && counted)
            hooks.progress(done);
    };

    // The blocks: 2^15 points, or of mixed radices the widest span within
    // them (which every narrower span divides), or the whole.
    std::size_t block = n < (std::size_t{1} << 15) ? n : std::size_t{1} << 15;
    if (!is_pow2(plan.n)) {
        block = n;
        std::size_t most = 0;
        for (const dp_stage& s : plan.stages)
            if (static_cast<std::size_t>(s.span) <= (std::size_t{1} << 15))
                most = std::max(most, static_cast<std::size_t>(s.span));
        if (most > 0)
            block = most;
    }
    const std::size_t blocks = n / block;
    const std::size_t threads = worker_count(blocks, hooks.threads);
    // A reordering of the words, the real and the imaginary parts each on a
    // thread of its own where there are two: bit reversal (in place) or the
    // positions of the digits.
    const auto reorder = [&](const positions* pos, bool scatter) {
        in_threads(threads > 1 ? 2 : 1, [&](std::size_t part) {
            for (std::vector<std::int32_t>* v : {re, im}) {
                if ((v == im) != (part == 1) && threads > 1)
                    continue;
                if (pos == nullptr)
                    bitrev_permute(v->data(), n);
                else
                    permute(v, *pos, scatter);
            }
        });
    };
    // The inverse made around the forward transform: the input's parts
    // exchanged, or conjugated (each negation under the overflow rule).
    const auto around = [&](int width) {
        if (plan.around == dp_by_swap) {
            re->swap(*im);
        } else if (plan.around == dp_by_conjugate) {
            const bool wrap = overflow_rules[plan.overflow].wraps;
            for (std::int32_t& w : *im) {
                const i128 x = -static_cast<i128>(w);
                const i128 y = into_width(x, width, wrap);
                result->around.outputs += y != x ? 1 : 0;
                w = static_cast<std::int32_t>(y);
            }
        }
    };
    // The input conjugated (or its parts exchanged) first: the prescale is
    // part of the forward transform's input.
    around(plan.width);
    if (overflow_rules[plan.overflow].refuses && result->around.outputs > 0) {
        result->refused = -2;
        return false;
    }
    // --prescale: every input word R(x C, S), then the rule at W.
    if (plan.prescale.active) {
        const dp_prescale& ps = plan.prescale;
        const rounding r = ps.rounded ? ps.round : plan.stages.front().round;
        const bool wrap = overflow_rules[plan.overflow].wraps;
        for (std::vector<std::int32_t>* v : {re, im})
            for (std::int32_t& w : *v) {
                const i128 x = round_shift(static_cast<i128>(w) * ps.c, ps.s, r);
                const i128 y = into_width(x, plan.width, wrap);
                result->prescale.outputs += y != x ? 1 : 0;
                w = static_cast<std::int32_t>(y);
            }
        if (overflow_rules[plan.overflow].refuses && result->prescale.outputs > 0) {
            result->refused = -1;
            return false;
        }
    }
    // The input as the datapath holds it.
    if (!dif) {
        if (radix2 || bitrev_slots) {
            reorder(nullptr, false);
        } else {
            const positions pos(n, radices, false, false);
            reorder(&pos, true);
        }
    }
    if (observer != nullptr && !(*observer)(0, plan.width, *re, *im))
        return false;

    std::vector<kernel_stage> ks(stages);
    std::vector<int> lanes(stages);
    // Stage s's kernel k with its twiddles, in the lanes it needs.
    const auto take = [&](std::size_t s, const kernel_stage& k) {
        const dp_stage& st = plan.stages[s];
        const dp_stage_twiddles& t = *st.twiddles;
        ks[s] = dp_with_twiddles(k, t);
        // The plan's choice where it is of these kernels and twiddles.
        const bool chosen = st.lanes_for == &t && (&k == &st.kernel || &k == &st.unshifted);
        const kernel_lanes_of l = !chosen            ? kernel_lanes(ks[s])
                                  : &k == &st.kernel ? st.lanes
                                                     : st.unshifted_lanes;
        lanes[s] = l.bits;
        ks[s].narrow = l.narrow;
    };
    // Each stage's shifts along bin 0's path (scale.h): those the data may
    // take back, and the others.
    result->shifts.assign(stages, 0);
    std::vector<dp_stage_gain> gains(stages);
    for (std::size_t s = 0; s < stages; ++s) {
        take(s, plan.stages[s].kernel);
        gains[s] = dp_stage_gain_of(plan.stages[s]);
        result->shifts[s] = gains[s].gated + gains[s].fixed;
    }
    // Scaling decided by the data: stage s's kernel chosen, and its shift.
    const auto largest = [&]() {
        std::int64_t most = 0;
        for (const std::vector<std::int32_t>* v : {re, im})
            for (const std::int32_t w : *v)
                most = std::max(most, w < 0 ? -std::int64_t{w} : std::int64_t{w});
        return most;
    };
    const auto choose = [&](std::size_t s, const auto& pass) {
        const dp_stage& st = plan.stages[s];
        if (st.scaling == dp_scaling_fixed)
            return;
        const int given = result->shifts[s];
        const int fixed = gains[s].fixed;
        if (st.scaling == dp_scaling_input) {
            if (largest() <= st.threshold) {
                take(s, st.unshifted);
                result->shifts[s] = fixed;
            }
            return;
        }
        const std::vector<std::int32_t> in_re = *re;
        const std::vector<std::int32_t> in_im = *im;
        const auto again = [&] {
            *re = in_re;
            *im = in_im;
        };
        counted = false;
        if (st.scaling == dp_scaling_output) {
            // The outputs without their shifts, saturated: beyond T where
            // any part is.
            kernel_stage k = st.unshifted;
            k.outer.wrap = false;
            take(s, k);
            const kernel_counts c = pass(s);
            const bool beyond = c.outer > 0 || largest() > st.threshold;
            again();
            take(s, beyond ? st.kernel : st.unshifted);
            result->shifts[s] = beyond ? given : fixed;
        } else {
            // Block floating point: the least output shift k >= 0 at which
            // no output needs the rule.
            const int base = gains[s].gated - st.output0 + fixed;
            for (int k = 0;; ++k) {
                kernel_stage v = st.kernel;
                v.out0 = shift_terms_of(k + st.output_extra0, st.output_round);
                v.outk = shift_terms_of(k + st.output_extrak, st.output_round);
                take(s, v);
                if (k >= 62 || pass(s).outer == 0) {
                    result->shifts[s] = base + k;
                    break;
                }
                again();
            }
            again();
        }
        counted = true;
    };
    // Stage s over the whole span, or the butterflies j0 to j1 of each group.
    const auto run =
        [&](std::size_t s, std::size_t first, std::size_t count, std::size_t j0, std::size_t j1) {
            return kernel_run(ks[s], lanes[s], re->data(), im->data(), first, count, j0, j1);
        };
    // The stages whose groups fit a block of 2^15 points, which stays in the
    // cache, run block by block (in time the first ones, in frequency the
    // last): each block taken through all of them before the next.  A
    // stage's values depend only on the earlier stages of the same block,
    // so the words and each stage's counts are those of stage after stage.
    // The blocks, and each other stage's butterflies, are shared out among
    // threads: they touch points of their own, and the counts are summed in
    // integers, so every thread count gives the same words and counts.  An
    // observer sees every stage whole.
    std::vector<bool> in_blocks(stages);
    for (std::size_t s = 0; s < stages; ++s)
        in_blocks[s] = static_cast<std::size_t>(plan.stages[s].span) <= block &&
                       plan.stages[s].scaling == dp_scaling_fixed;
    std::vector<std::vector<kernel_counts>> counts(threads, std::vector<kernel_counts>(stages));
    const auto whole = [&](std::size_t s) -> kernel_counts {
        const std::size_t h = ks[s].h;
        in_threads(threads, [&](std::size_t th) {
            kernel_counts c;
            if (in_blocks[s]) {
                for (std::size_t b = th; b < blocks; b += threads) {
                    const kernel_counts d = run(s, b * block, block, 0, h);
                    c.outer += d.outer;
                    c.inner += d.inner;
                    c.adder += d.adder;
                    progress_add(block);
                }
            } else {
                const std::size_t j0 = h * th / threads;
                const std::size_t j1 = h * (th + 1) / threads;
                c = run(s, 0, n, j0, j1);
                progress_add(n / h * (j1 - j0));
            }
            counts[th][s].outer += c.outer;
            counts[th][s].inner += c.inner;
            counts[th][s].adder += c.adder;
        });
        kernel_counts all;
        for (std::size_t th = 0; th < threads; ++th) {
            all.outer += counts[th][s].outer;
            all.inner += counts[th][s].inner;
            all.adder += counts[th][s].adder;
        }
        return all;
    };
    // A trial of stage s: its counts, then none kept.
    const auto trial = [&](std::size_t s) {
        const kernel_counts c = whole(s);
        for (std::size_t th = 0; th < threads; ++th)
            counts[th][s] = {};
        return c;
    };
    // Stage s run whole, its kernel chosen by the data first.
    const auto stage = [&](std::size_t s) {
        choose(s, trial);
        whole(s);
    };
    const auto blockwise = [&](std::size_t from, std::size_t to) {
        in_threads(threads, [&](std::size_t th) {
            for (std::size_t b = th; b < blocks; b += threads)
                for (std::size_t s = from; s < to; ++s) {
                    const kernel_counts d = run(s, b * block, block, 0, ks[s].h);
                    counts[th][s].outer += d.outer;
                    counts[th][s].inner += d.inner;
                    counts[th][s].adder += d.adder;
                    progress_add(block);
                }
        });
    };
    // The stages that run in blocks: in time a prefix, in frequency a suffix.
    std::size_t early = 0;
    while (!dif && early < stages && in_blocks[early])
        ++early;
    std::size_t late = stages;
    while (dif && late > 0 && in_blocks[late - 1])
        --late;
    // Stage s's counts, its refusal under --overflow=error, its observer.
    const auto settle = [&](std::size_t s) {
        for (std::size_t th = 0; th < threads; ++th)
            add_counts(&result->stages[s], counts[th][s]);
        if (overflow_rules[plan.overflow].refuses && result->stages[s].outputs > 0) {
            result->refused = static_cast<int>(s) + 1;
            return false;
        }
        return observer == nullptr ||
               (*observer)(static_cast<int>(s) + 1, plan.stages[s].width, *re, *im);
    };
    if (observer != nullptr) {
        for (std::size_t s = 0; s < stages; ++s) {
            stage(s);
            if (!settle(s))
                return false;
        }
    } else if (!dif) {
        blockwise(0, early);
        for (std::size_t s = 0; s < stages; ++s) {
            if (s >= early)
                stage(s);
            if (!settle(s))
                return false;
        }
    } else {
        for (std::size_t s = 0; s < late; ++s) {
            stage(s);
            if (!settle(s))
                return false;
        }
        blockwise(late, stages);
        for (std::size_t s = late; s < stages; ++s)
            if (!settle(s))
                return false;
    }

    result->exponent = plan.final_shift + dp_prescale_gain(plan.prescale).fixed;
    for (const int k : result->shifts)
        result->exponent += k;
    // The final shift, then the rule at the last stage's width.
    const dp_stage& last = plan.stages[stages - 1];
    if (plan.final_shift != 0) {
        const bool wrap = overflow_rules[plan.overflow].wraps;
        const shift_terms t = shift_terms_of(plan.final_shift, plan.final_round);
        // Every word R(w, k) in lanes of L (its unsigned U), then brought
        // into the last stage's width; the rule and whether the shift goes
        // left known in each loop, for the compiler's vectors.
        const auto words = [&](auto lane, auto unsigned_lane, auto wraps, auto left) {
            using L = decltype(lane);
            using U = decltype(unsigned_lane);
            const L lo = -(L{1} << (last.width - 1));
            const L hi = (L{1} << (last.width - 1)) - 1;
            const U mask = (U{1} << last.width) - 1;
            const auto add = static_cast<L>(t.add);
            const auto neg = static_cast<L>(t.neg);
            const auto odd = static_cast<L>(t.odd);
            std::int64_t count = 0;
            for (std::vector<std::int32_t>* v : {re, im})
                for (std::int32_t& w : *v) {
                    const L x = left ? static_cast<L>(static_cast<L>(w) << t.left)
                                     : shift_by<L>(w, 0, t.right, add, neg, odd, false, true, true);
                    const L y =
                        wraps ? wrapped_to<L, U>(x, lo, mask) : saturated_to<L, U>(x, lo, hi);
                    count += y != x ? 1 : 0;
                    w = static_cast<std::int32_t>(y);
                }
            result->final_shift.outputs += count;
        };
        const auto in_lanes = [&](auto lane, auto unsigned_lane) {
            using yes = std::true_type;
            using no = std::false_type;
            if (wrap && t.left > 0)
                words(lane, unsigned_lane, yes{}, yes{});
            else if (wrap)
                words(lane, unsigned_lane, yes{}, no{});
            else if (t.left > 0)
                words(lane, unsigned_lane, no{}, yes{});
            else
                words(lane, unsigned_lane, no{}, no{});
        };
        // In 64 bits where every step lies within them: a word below 2^31
        // shifted left by 31 bits at most, or plus terms below 2^62.
        const i128 most = static_cast<i128>(1) << 62;
        const auto within = [&](i128 v) { return v <= most && v >= -most; };
        if (t.left <= 31 && within(t.add) && within(t.add + t.neg))
            in_lanes(std::int64_t{}, std::uint64_t{});
        else
            in_lanes(i128{}, u128{});
        if (overflow_rules[plan.overflow].refuses && result->final_shift.outputs > 0) {
            result->refused = static_cast<int>(stages) + 1;
            return false;
        }
    }

    // The bins in natural order: in frequency from where they are.
    if (dif) {
        if (radix2 || bitrev_slots) {
            reorder(nullptr, false);
        } else {
            const positions pos(n, radices, true, false);
            reorder(&pos, false);
        }
    }
    around(plan.stages.back().width);
    if (overflow_rules[plan.overflow].refuses && result->around.outputs > 0) {
        result->refused = static_cast<int>(stages) + 2;
        return false;
    }
    // Then in the order asked for: bin k at p(k).
    if (plan.output_order == dp_bitrev) {
        reorder(nullptr, false);
    } else if (plan.output_order == dp_digitrev) {
        const positions pos(n, radices, true, false);
        reorder(&pos, true);
    }
    return true;
}
