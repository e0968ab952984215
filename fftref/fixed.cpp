#include "fixed.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bits.h"
#include "proc.h"

namespace {

// What a stage works on: a span of n points in re and im, in groups of
// m = 2 h points, the h twiddles (every (n / m)-th entry of the tables)
// gathered in wc and wd, the products' shift pk and the stage's sh.
struct stage_span {
    regs g;
    std::size_t n, h;
    std::size_t j0, j1;  // the butterflies j0 <= j < j1 of each group (groups of 2h >= 32)
    const std::int64_t* wc;
    const std::int64_t* wd;
    int pk, sh;
    std::int32_t* re;
    std::int32_t* im;
};

// One stage, group by group.  P holds the products' sums: with |b| <=
// 2^(W-1) and |c|, |d| <= 2^(T-1) (-d of the inverse included) a sum is at
// most 2^(W+T-1), plus the half its rounding adds: int64_t where W + T <=
// 62, 128 bits otherwise.
template <typename P, rounding RP, rounding RS> std::int64_t stage(const stage_span& sp)
{
    std::int64_t over = 0;
    // In registers, not reloaded after each store.
    const regs r = sp.g;
    const std::size_t n = sp.n;
    const std::size_t h = sp.h;
    const std::int64_t* wc = sp.wc;
    const std::int64_t* wd = sp.wd;
    const int pk = sp.pk;
    const int sh = sp.sh;
    std::int32_t* re = sp.re;
    std::int32_t* im = sp.im;
    const auto butterfly = [&](std::size_t a, std::size_t b, P c, P d)
                               FFTREF_LAMBDA_INLINE -> void {
        const P xr = re[b];
        const P xi = im[b];
        const auto tr = static_cast<std::int64_t>(shifted<RP>(xr * c - xi * d, pk));
        const auto ti = static_cast<std::int64_t>(shifted<RP>(xr * d + xi * c, pk));
        const std::int64_t yr = re[a];
        const std::int64_t yi = im[a];
        re[a] = r.bring(shifted<RS>(yr + tr, sh), &over);
        im[a] = r.bring(shifted<RS>(yi + ti, sh), &over);
        re[b] = r.bring(shifted<RS>(yr - tr, sh), &over);
        im[b] = r.bring(shifted<RS>(yi - ti, sh), &over);
    };
    // The order of the loops changes nothing but the speed: where groups
    // are short, twiddle by twiddle across the groups.
    if (h < 16) {
        for (std::size_t j = 0; j < h; ++j)
            for (std::size_t k = j; k < n; k += 2 * h)
                butterfly(k, k + h, wc[j], wd[j]);
        return over;
    }
    for (std::size_t k0 = 0; k0 < n; k0 += 2 * h)
        for (std::size_t j = sp.j0; j < sp.j1; ++j)
            butterfly(k0 + j, k0 + j + h, wc[j], wd[j]);
    return over;
}

// The threads of a transform of that many blocks: one a block, at most the
// processors there are and 8.
std::size_t worker_count(std::size_t blocks)
{
    const auto cpus = static_cast<std::size_t>(proc_processors());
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

}  // namespace

bool fixed_fft(const fixed_setup& setup, const std::int32_t* c, const std::int32_t* d,
               std::vector<std::int32_t>* re, std::vector<std::int32_t>* im,
               std::vector<std::int64_t>* overflows)
{
    const std::size_t n = re->size();
    const int w = setup.width;
    const regs g = regs_of(w, setup.overflow);

    bitrev_permute(re->data(), n);
    bitrev_permute(im->data(), n);

    const bool wide = w + setup.twiddle_width > 62;
    const int pk = setup.twiddle_width - 1;
    const std::size_t stages = setup.stages.size();
    overflows->assign(stages, 0);

    // The twiddles of each stage s (h = 2^s of them, every n / (2h)-th
    // entry), at h - 1 of wc and wd.
    std::vector<std::int64_t> wc(n);
    std::vector<std::int64_t> wd(n);
    for (std::size_t h = 1; h < n; h *= 2) {
        const std::size_t stride = n / (2 * h);
        for (std::size_t j = 0; j < h; ++j) {
            wc[h - 1 + j] = c[j * stride];
            wd[h - 1 + j] = setup.inverse ? -std::int64_t{d[j * stride]} : d[j * stride];
        }
    }
    // Stage s over span points from first, the butterflies j0 to j1 of each
    // group; the count of its overflows.
    const auto run =
        [&](std::size_t s, std::size_t span, std::size_t first, std::size_t j0, std::size_t j1) {
            const std::size_t h = std::size_t{1} << s;
            const stage_span sp = {g,
                                   span,
                                   h,
                                   j0,
                                   j1,
                                   wc.data() + h - 1,
                                   wd.data() + h - 1,
                                   pk,
                                   setup.stages[s],
                                   re->data() + first,
                                   im->data() + first};
            return with_round(setup.round_products, [&](auto rp) {
                return with_round(setup.round, [&](auto rs) {
                    constexpr rounding p = decltype(rp)::value;
                    constexpr rounding q = decltype(rs)::value;
                    return wide ? stage<i128, p, q>(sp) : stage<std::int64_t, p, q>(sp);
                });
            });
        };
    // The first stages work within blocks of 2^15 points, which stay in
    // the cache: each block is taken through all of them before the next
    // one, then the other stages go over the whole array.  A stage's values
    // depend only on the earlier stages of the same block, so the words and
    // each stage's count of overflows are those of stage after stage.  The
    // blocks, and then each later stage's butterflies, are shared out among
    // threads: they touch points of their own, and the counts are summed
    // in integers, so every thread count gives the same words and notes.
    const std::size_t block = n < (std::size_t{1} << 15) ? n : std::size_t{1} << 15;
    std::size_t early = 0;
    while ((std::size_t{1} << early) < block)
        ++early;
    const std::size_t blocks = n / block;
    const std::size_t threads = worker_count(blocks);
    std::vector<std::vector<std::int64_t>> counts(threads, std::vector<std::int64_t>(stages, 0));
    in_threads(threads, [&](std::size_t t) {
        for (std::size_t b = t; b < blocks; b += threads)
            for (std::size_t s = 0; s < early; ++s)
                counts[t][s] += run(s, block, b * block, 0, std::size_t{1} << s);
    });
    for (std::size_t s = 0; s < stages; ++s) {
        if (s >= early) {
            const std::size_t h = std::size_t{1} << s;
            in_threads(threads, [&](std::size_t t) {
                counts[t][s] += run(s, n, 0, h * t / threads, h * (t + 1) / threads);
            });
        }
        for (std::size_t t = 0; t < threads; ++t)
            (*overflows)[s] += counts[t][s];
        if (setup.overflow == overflow_error && (*overflows)[s] > 0)
            return false;
    }
    return true;
}
