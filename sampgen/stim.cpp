#include "stim.h"

#include <cmath>

#include "coherent.h"
#include "dd.h"
#include "exact.h"
#include "noise.h"
#include "phase.h"
#include "report.h"

namespace {

// A non-negative integer below 2^64 as a double-double, exactly.
dd dd_of(std::uint64_t v)
{
    // The top 53 bits and the low 11, each exact.
    return fast_two_sum(static_cast<double>(v & ~std::uint64_t{0x7FF}),
                        static_cast<double>(v & 0x7FF));
}

dd dd_ldexp(dd v, int e) { return {std::ldexp(v.hi, e), std::ldexp(v.lo, e)}; }

// A's phase: deg / 360 of a turn, within 2^-104 (deg is exact as a double),
// in [0, 1).
dd phase_turn(float deg)
{
    dd x = dd_div_d({static_cast<double>(deg), 0.0}, 360.0);
    if (x.hi < 0.0)
        x = dd_add(x, {1.0, 0.0});
    return x;
}

}  // namespace

bool stim_prepare(const stim_request& req, float fs, std::int16_t guard, int width,
                  std::uint32_t count, stim_signal* sig)
{
    *sig = {};
    sig->waves = req.tones;
    sig->fs = fs;
    sig->count = count;
    sig->complex = req.complex;
    // F = 2^(width - 1 - guard): exact, or 0 for guard bits beyond any word.
    const int g = guard > 0 ? guard : 0;
    const int scale = width - 1 - g;
    sig->full = std::ldexp(1.0, scale);

    std::int64_t m[max_tones] = {};
    if (req.coherent && req.tones > 0 && count > 0)
        sig->circle = turn_table_of(count);
    if (req.coherent) {
        float f[max_tones] = {};
        for (int i = 0; i < req.tones; ++i)
            f[i] = req.tone[i].f;
        int bad = 0;
        if (!coherent_bins(f, req.tones, fs, count, req.complex, m, &bad)) {
            report("--coherent: wave %d (%g Hz) has no whole number of cycles M left from 1 to "
                   "N/2, coprime with N = %lu",
                   bad + 1,
                   static_cast<double>(f[bad]),
                   static_cast<unsigned long>(count));
            return false;
        }
    }
    for (int i = 0; i < req.tones; ++i) {
        const stim_tone& t = req.tone[i];
        stim_wave& w = sig->wave[i];
        w.f = std::fabs(t.f);
        w.neg = t.f < 0.0f;
        w.m = m[i];
        w.den = 1.0;
        w.e2 = 0;
        w.used = static_cast<double>(t.f);
        if (req.coherent) {
            w.den = static_cast<double>(count);
            w.used = coherent_freq(m[i], fs, count);
        } else {
            const exact_phase p = exact_phase_at(w.f, fs, 0);
            if (p.d != UINT64_MAX) {
                w.den = static_cast<double>(p.d);  // ms 2^j: exact
            } else {
                // The fraction that never wraps: r = n mf, and r / d =
                // r 2^k / ms.
                const float_ratio q = ratio_of(w.f, fs);
                w.den = static_cast<double>(q.s);
                w.e2 = q.k;
            }
        }
        // A = F 10^(dBFS / 20) or F / tones (both within 2^-97 of it).
        const dd a = t.level_given ? dd_ldexp(dd_level(static_cast<double>(t.dbfs)), scale)
                                   : dd_div_d({sig->full, 0.0}, static_cast<double>(req.tones));
        dd c = {1.0, 0.0};
        dd s = {0.0, 0.0};
        if (t.phase_given)
            dd_turn(phase_turn(t.deg), &c, &s);
        w.ca = dd_mul(a, c);
        w.sa = dd_mul(a, s);
    }
    sig->noise = req.noise_given;
    if (req.noise_given)
        sig->sigma = dd_ldexp(dd_level(static_cast<double>(req.noise_dbfs)), scale);
    sig->seed = req.seed;
    sig->impulse = req.impulse_given;
    sig->at = req.impulse;
    // dc F: a float times a power of two, exact.
    sig->dc = {std::ldexp(static_cast<double>(req.dc_given ? req.dc : 0.0f), scale), 0.0};
    return true;
}

std::int32_t stim_word(dd v, int width, std::uint64_t* clamped)
{
    std::int64_t q = 0;
    if (!dd_round(v, 0x1p-50, &q)) {
        // Within the sum's error bound, 2^-50, of a half: that half, away
        // from zero.
        const auto t = static_cast<std::int64_t>(std::trunc(v.hi));
        q = v.hi < 0.0 ? t - 1 : t + 1;
    }
    const std::int64_t top = std::int64_t{1} << (width - 1);
    if (q > top || q < -top)
        ++*clamped;
    if (q > top - 1)
        q = top - 1;
    if (q < -top)
        q = -top;
    return static_cast<std::int32_t>(q);
}

void stim_block(const stim_signal& sig, int width, std::uint32_t n0, int n, std::int32_t* re,
                std::int32_t* im, std::uint64_t* clamped)
{
    // Each tone's fraction of a turn, stepped by integer addition.
    std::uint64_t r[max_tones] = {};
    std::uint64_t step[max_tones] = {};
    std::uint64_t d[max_tones] = {};
    for (int i = 0; i < sig.waves; ++i) {
        const stim_wave& w = sig.wave[i];
        if (w.m != 0) {
            const auto m = static_cast<std::uint64_t>(w.m < 0 ? -w.m : w.m);
            d[i] = sig.count;
            step[i] = m;
            r[i] = static_cast<std::uint64_t>(n0) * m % d[i];
        } else {
            const exact_phase p = exact_phase_at(w.f, sig.fs, n0);
            r[i] = p.r;
            step[i] = p.step;
            d[i] = p.d;
        }
    }
    // The error of a sum: each amplitude is at most 100 F <= 2^38 (40 dBFS
    // at 32 bits), within 2^-96 of it, and each cosine and sine within 2^-98,
    // so each tone's term is within 2^-57 and 64 of them within 2^-51; the
    // noise, sigma <= 2^38 times |g| < 8.6 within 2^-96, within 2^-54; each
    // of the at most 130 additions within 2^-105 of a sum below 2^46, 2^-52
    // in all.  Below 2^-50, the band of stim_word.
    for (int k = 0; k < n; ++k) {
        const std::uint32_t at = n0 + static_cast<std::uint32_t>(k);
        dd vr = sig.dc;
        dd vi = {0.0, 0.0};
        for (int i = 0; i < sig.waves; ++i) {
            const stim_wave& w = sig.wave[i];
            dd c = {};
            dd s = {};
            if (w.m != 0) {
                // r / N of the circle's table, each part within 2^-98.
                const cdd e = turn_at(sig.circle, static_cast<std::int64_t>(r[i]));
                c = e.re;
                s = e.im;
            } else {
                // r / den 2^e2: r and den exact, the quotient within 2^-105.
                dd_turn(dd_ldexp(dd_div_d(dd_of(r[i]), w.den), w.e2), &c, &s);
            }
            if (w.neg)
                s = dd_neg(s);
            // A cos(theta + phi) = A cos phi cos theta - A sin phi sin theta.
            vr = dd_add(vr, dd_sub(dd_mul(w.ca, c), dd_mul(w.sa, s)));
            if (sig.complex)
                vi = dd_add(vi, dd_add(dd_mul(w.ca, s), dd_mul(w.sa, c)));
            r[i] += step[i];
            if (r[i] >= d[i])
                r[i] -= d[i];
        }
        if (sig.noise) {
            dd g1 = {};
            dd g2 = {};
            gauss_pair(sig.seed, at, &g1, &g2);
            vr = dd_add(vr, dd_mul(sig.sigma, g1));
            if (sig.complex)
                vi = dd_add(vi, dd_mul(sig.sigma, g2));
        }
        if (sig.impulse && at == sig.at)
            vr = dd_add(vr, {sig.full, 0.0});
        re[k] = stim_word(vr, width, clamped);
        if (sig.complex)
            im[k] = stim_word(vi, width, clamped);
    }
}
