#include "stimuli/stim.h"

#include <cmath>

#include "arith/bits.h"
#include "arith/dd.h"
#include "files/report.h"
#include "stimuli/coherent.h"
#include "stimuli/exact.h"
#include "stimuli/noise.h"
#include "stimuli/phase.h"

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

// Sample n's fraction of a turn of tone w: r of r / den 2^e2, that is (n
// step) mod d, exactly.
std::uint64_t phase_at(const stim_wave& w, std::uint32_t n)
{
    if (w.d == UINT64_MAX)
        return w.step * n;  // n mf, below 2^55: never wraps
    return static_cast<std::uint64_t>(static_cast<u128>(n) * w.step % w.d);
}

// e^(i theta) of tone w at the fraction r: the circle's table r / N when
// coherent (each part within 2^-98), else r / den 2^e2 (r and den exact, the
// quotient within 2^-105, each part within 2^-100); the sine negated below
// zero.
cdd turn_of(const stim_signal& sig, const stim_wave& w, std::uint64_t r)
{
    cdd e = {};
    if (w.m != 0)
        e = turn_at(sig.circle, static_cast<std::int64_t>(r));
    else
        dd_turn(dd_ldexp(dd_div_d(dd_of(r), w.den), w.e2), &e.re, &e.im);
    if (w.neg)
        e.im = dd_neg(e.im);
    return e;
}

// The word of q clamped to width bits; a q beyond -2^(width - 1) ...
// 2^(width - 1) adds 1 to *clamped.
std::int32_t clamp_word(std::int64_t q, int width, std::uint64_t* clamped)
{
    const std::int64_t top = std::int64_t{1} << (width - 1);
    if (q > top || q < -top)
        ++*clamped;
    if (q > top - 1)
        q = top - 1;
    if (q < -top)
        q = -top;
    return static_cast<std::int32_t>(q);
}

// The first pass over the samples c .. c + len - 1 (len at most
// stim_stretch) into vr[] and, complex, vi[], in double precision.
//
// Its error, against the value of the definition: each tone's term is
// Re(b t) (or Im), b = A e^(i phi) e^(i theta(c)) in double-double rounded
// to double (each part within A 2^-53 (1 + 2^-40)) and t the table's step,
// |t| <= 1 + 2^-52 within 2^-53 + 2^-98 a part: the two products of exact
// parts differ from b t's by at most 2 x 2.01 A 2^-53, their roundings add
// 2 A 2^-53 and the sum's A 2^-53 (|Re(b t)| <= |b| |t|): 7.1 A 2^-53 <
// A 2^-50 in all.  The noise's term sigma g, sigma rounded to double
// (within 2^-53 of it, relative) and g within 2^-46 (gauss_pair_d), |g|
// < 8.6, the product rounded once: within sigma 2^-45.8 = 8.6 sigma
// 2^-48.9.  The constant dc F is exact, the impulse F too.  Every partial
// sum lies below S (stim_prepare: dc F, F for the impulse, the sum of the
// amplitudes and 8.6 sigma), so each of the at most 66 additions rounds by
// at most S 2^-53, S 2^-46.9 in all.  The value is within S 2^-46.6 of the
// definition's, and that value within 2^-50 of the double-double one
// (stim_block's bound in stim_sample): sig.band = S 2^-45 + 2^-48 leaves a
// first value further than band from a half with the double-double value
// more than 2^-48 - 2^-50 from it, on the same side, so both round to the
// same word (the margin also covers the rounding of v - floor(v) in
// first_word, at most 2^-53).
void first_pass(const stim_signal& sig, std::uint32_t c, int len, double* vr, double* vi)
{
    for (int k = 0; k < stim_stretch; ++k) {
        vr[k] = sig.dc.hi;
        vi[k] = 0.0;
    }
    for (int i = 0; i < sig.waves; ++i) {
        const stim_wave& w = sig.wave[i];
        const cdd e = turn_of(sig, w, phase_at(w, c));
        const double br = dd_sub(dd_mul(w.ca, e.re), dd_mul(w.sa, e.im)).hi;
        const double bi = dd_add(dd_mul(w.ca, e.im), dd_mul(w.sa, e.re)).hi;
        for (int k = 0; k < stim_stretch; ++k)
            vr[k] += br * w.step_re[k] - bi * w.step_im[k];
        if (sig.complex)
            for (int k = 0; k < stim_stretch; ++k)
                vi[k] += br * w.step_im[k] + bi * w.step_re[k];
    }
    if (sig.noise) {
        const double sigma = sig.sigma.hi;
        for (int k = 0; k < len; ++k) {
            double g1 = 0.0;
            double g2 = 0.0;
            gauss_pair_d(
                sig.seed, c + static_cast<std::uint32_t>(k), &g1, sig.complex ? &g2 : nullptr);
            vr[k] += sigma * g1;
            vi[k] += sigma * g2;
        }
    }
    if (sig.impulse && sig.at >= c && sig.at - c < static_cast<std::uint32_t>(len))
        vr[sig.at - c] += sig.full;
    if (sig.terms == 0)
        return;
    // The window, its terms walked as the tones are: w_d within 12.2 x 2^-53
    // < 2^-49.4 of w (each term of c_h within 7.1 |c_h| 2^-53 as a tone's
    // of amplitude |c_h|, c_0 within |c_0| 2^-53, four additions of partial
    // sums below sum |c_h| <= 1 + 2^-28 each within 2^-53 of it).  The
    // product with the sum s_d (within S 2^-46.6 of s, |s| <= S) is then
    // within S 2^-46.6 (1 + 2^-28) + S 2^-49.4, and its rounding S 2^-53 (1
    // + 2^-28): below S 2^-46.39, within the band of stim_prepare with the
    // margin it leaves.
    double wv[stim_stretch];
    for (int k = 0; k < stim_stretch; ++k)
        wv[k] = sig.coef_d[0];
    const auto nn = static_cast<std::int64_t>(sig.count);
    for (int h = 1; h < sig.terms; ++h) {
        const cdd e = turn_at(sig.circle, static_cast<std::int64_t>(h) * c % nn);
        const double br = dd_mul(sig.coef[h], e.re).hi;
        const double bi = dd_mul(sig.coef[h], e.im).hi;
        for (int k = 0; k < stim_stretch; ++k)
            wv[k] += br * sig.wstep_re[h][k] - bi * sig.wstep_im[h][k];
    }
    for (int k = 0; k < stim_stretch; ++k) {
        vr[k] *= wv[k];
        vi[k] *= wv[k];
    }
}

// The rounded value of a first value v, where band (below 1/2) allows it:
// false within band of a half.  Beyond the word by more than band, any
// value past the range does, as the clamp takes it.
bool first_word(double v, double band, double top, std::int64_t* q)
{
    if (v > top + 1.0 + band) {
        *q = static_cast<std::int64_t>(top) + 1;
        return true;
    }
    if (v < -top - 1.0 - band) {
        *q = -static_cast<std::int64_t>(top) - 1;
        return true;
    }
    const double t = std::floor(v);
    const double f = v - t;  // exact but where v is negative and tiny: then within 2^-53
    if (!(std::fabs(f - 0.5) > band))
        return false;
    *q = static_cast<std::int64_t>(t) + (f > 0.5 ? 1 : 0);
    return true;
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
    const bool windowed = req.window != window_none && count > 0;
    if ((req.coherent && req.tones > 0 && count > 0) || windowed)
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
            w.step = static_cast<std::uint64_t>(m[i] < 0 ? -m[i] : m[i]);
            w.d = count;
        } else {
            const exact_phase p = exact_phase_at(w.f, fs, 0);
            w.step = p.step;
            w.d = p.d;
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
        // The first pass's steps: e^(i theta(k)), k < stim_stretch.
        for (int k = 0; count > 0 && k < stim_stretch; ++k) {
            const cdd e = turn_of(*sig, w, phase_at(w, static_cast<std::uint32_t>(k)));
            w.step_re[k] = e.re.hi;
            w.step_im[k] = e.im.hi;
        }
    }
    sig->noise = req.noise_given;
    if (req.noise_given)
        sig->sigma = dd_ldexp(dd_level(static_cast<double>(req.noise_dbfs)), scale);
    sig->seed = req.seed;
    sig->impulse = req.impulse_given;
    sig->at = req.impulse;
    // dc F: a float times a power of two, exact.
    sig->dc = {std::ldexp(static_cast<double>(req.dc_given ? req.dc : 0.0f), scale), 0.0};
    // The window's terms: c_h = +-num_h / den, in double-double within
    // 2^-106 of it (relative) and in double.
    if (windowed) {
        const window_shape& ws = window_shapes[req.window];
        sig->terms = ws.terms;
        const auto den = static_cast<double>(ws.den);  // exact, as every num
        for (int h = 0; h < ws.terms; ++h) {
            const auto num = static_cast<double>(h % 2 == 0 ? ws.num[h] : -ws.num[h]);
            sig->coef[h] = dd_div_d({num, 0.0}, den);
            sig->coef_d[h] = sig->coef[h].hi;
            for (int k = 0; k < stim_stretch; ++k) {
                const cdd e = turn_at(sig->circle, static_cast<std::int64_t>(h) * k % count);
                sig->wstep_re[h][k] = e.re.hi;
                sig->wstep_im[h][k] = e.im.hi;
            }
        }
    }
    // S, the bound on every partial sum of the first pass (first_pass):
    // |A cos phi| + |A sin phi| >= A for each tone, |g| < 8.6.
    double bound = std::fabs(sig->dc.hi) + (sig->impulse ? sig->full : 0.0);
    for (int i = 0; i < sig->waves; ++i)
        bound += std::fabs(sig->wave[i].ca.hi) + std::fabs(sig->wave[i].sa.hi);
    if (sig->noise)
        bound += 8.6 * sig->sigma.hi;
    sig->band = bound * 0x1p-45 + 0x1p-48;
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
    return clamp_word(q, width, clamped);
}

void stim_sample(const stim_signal& sig, std::uint32_t n, dd* re, dd* im)
{
    // The error of a sum: each amplitude is at most 100 F <= 2^38 (40 dBFS
    // at 32 bits), within 2^-96 of it, and each cosine and sine within 2^-98,
    // so each tone's term is within 2^-57 and 64 of them within 2^-51; the
    // noise, sigma <= 2^38 times |g| < 8.6 within 2^-96, within 2^-54; each
    // of the at most 130 additions within 2^-105 of a sum below 2^46, 2^-52
    // in all.  Below 2^-50, the band of stim_word.
    dd vr = sig.dc;
    dd vi = {0.0, 0.0};
    for (int i = 0; i < sig.waves; ++i) {
        const stim_wave& w = sig.wave[i];
        const cdd e = turn_of(sig, w, phase_at(w, n));
        // A cos(theta + phi) = A cos phi cos theta - A sin phi sin theta.
        vr = dd_add(vr, dd_sub(dd_mul(w.ca, e.re), dd_mul(w.sa, e.im)));
        if (sig.complex)
            vi = dd_add(vi, dd_add(dd_mul(w.ca, e.im), dd_mul(w.sa, e.re)));
    }
    if (sig.noise) {
        dd g1 = {};
        dd g2 = {};
        gauss_pair(sig.seed, n, &g1, &g2);
        vr = dd_add(vr, dd_mul(sig.sigma, g1));
        if (sig.complex)
            vi = dd_add(vi, dd_mul(sig.sigma, g2));
    }
    if (sig.impulse && n == sig.at)
        vr = dd_add(vr, {sig.full, 0.0});
    // The window: each term c_h cos(2 pi h n / N) within |c_h| (2^-98 +
    // 2^-104) (the table's cosine, c_h's own error, the product), four
    // additions within 2^-106 of sums below 1 + 2^-28: w within 2^-97.9
    // (sum |c_h| <= 1 + 2^-28).  With |v| < 2^44 (the amplitudes above, the
    // noise's 2^38 x 8.6) the product v w is within 0.8125 x 2^-50 (1 +
    // 2^-28) + 2^-53.9 + 2^-60 (its own rounding) < 0.88 x 2^-50 of the
    // value: still below stim_word's band.
    if (sig.terms > 0) {
        dd w = sig.coef[0];
        const auto nn = static_cast<std::int64_t>(sig.count);
        for (int h = 1; h < sig.terms; ++h) {
            const cdd e = turn_at(sig.circle, static_cast<std::int64_t>(h) * n % nn);
            w = dd_add(w, dd_mul(sig.coef[h], e.re));
        }
        vr = dd_mul(vr, w);
        vi = dd_mul(vi, w);
    }
    *re = vr;
    if (sig.complex)
        *im = vi;
}

void stim_block(const stim_signal& sig, int width, std::uint32_t n0, int n, std::int32_t* re,
                std::int32_t* im, std::uint64_t* clamped, std::uint64_t* again)
{
    const double top = std::ldexp(1.0, width - 1);
    double vr[stim_stretch];
    double vi[stim_stretch];
    for (int k0 = 0; k0 < n; k0 += stim_stretch) {
        const int len = n - k0 < stim_stretch ? n - k0 : stim_stretch;
        const std::uint32_t c = n0 + static_cast<std::uint32_t>(k0);
        first_pass(sig, c, len, vr, vi);
        for (int k = 0; k < len; ++k) {
            std::int64_t qr = 0;
            std::int64_t qi = 0;
            if (first_word(vr[k], sig.band, top, &qr) &&
                (!sig.complex || first_word(vi[k], sig.band, top, &qi))) {
                re[k0 + k] = clamp_word(qr, width, clamped);
                if (sig.complex)
                    im[k0 + k] = clamp_word(qi, width, clamped);
                continue;
            }
            // Near a half: the definition's value decides.
            dd a = {};
            dd b = {};
            stim_sample(sig, c + static_cast<std::uint32_t>(k), &a, &b);
            re[k0 + k] = stim_word(a, width, clamped);
            if (sig.complex)
                im[k0 + k] = stim_word(b, width, clamped);
            if (again != nullptr)
                ++*again;
        }
    }
}
