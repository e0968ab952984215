#include "ideal/real.h"

const char* real_layout_name(real_layout layout)
{
    return layout == real_half ? "half" : layout == real_full ? "full" : "packed";
}

std::string real_words_refused(real_layout layout, std::size_t words)
{
    return std::to_string(words) + (words == 1 ? " word" : " words") +
           ": no spectrum of a real signal in the " + real_layout_name(layout) +
           " layout (N/2 + 1 words for half, N for full, N/2 for packed; N even, from 2)";
}

std::size_t real_words(real_layout layout, std::size_t n)
{
    return layout == real_half ? n / 2 + 1 : layout == real_full ? n : n / 2;
}

bool real_points(real_layout layout, std::size_t words, std::size_t* n)
{
    const std::size_t m = layout == real_half   ? 2 * (words - 1)
                          : layout == real_full ? words
                                                : 2 * words;
    if (words == 0 || m < 2 || m % 2 != 0)
        return false;
    *n = m;
    return true;
}

void real_unpack(real_layout layout, std::size_t n, const std::vector<std::int32_t>& re,
                 const std::vector<std::int32_t>& im, std::vector<std::int32_t>* half_re,
                 std::vector<std::int32_t>* half_im)
{
    const std::size_t h = n / 2;
    half_re->assign(h + 1, 0);
    half_im->assign(h + 1, 0);
    const std::size_t given = layout == real_packed ? h : h + 1;
    for (std::size_t k = 0; k < given; ++k) {
        (*half_re)[k] = re[k];
        (*half_im)[k] = im[k];
    }
    if (layout == real_packed) {
        (*half_re)[h] = im[0];
        (*half_im)[0] = 0;
    }
}

void ideal_real(const std::vector<std::int32_t>& x, double divisor, int width, real_layout layout,
                std::vector<std::int32_t>* out_re, std::vector<std::int32_t>* out_im,
                ideal_stats* stats)
{
    // The whole transform, whose bins of a real signal are exactly
    // Hermitian (each word the rounding of its own exact value); the
    // saturated parts counted where the layout writes them.  X[0] and
    // X[n/2] are real, so packing them into one word loses nothing.
    const std::size_t n = x.size();
    const std::size_t h = n / 2;
    const std::vector<std::int32_t> zeros(n, 0);
    ideal_fft(
        x, zeros, false, divisor, width, out_re, out_im, stats, layout == real_full ? n : h + 1);
    if (layout == real_packed)
        (*out_im)[0] = (*out_re)[h];
    out_re->resize(real_words(layout, n));
    out_im->resize(real_words(layout, n));
}

void ideal_real_inverse(const std::vector<std::int32_t>& half_re,
                        const std::vector<std::int32_t>& half_im, double divisor, int width,
                        std::vector<std::int32_t>* out, ideal_stats* stats)
{
    // The spectrum extended by its mirror, in 64-bit words: the conjugate
    // of an imaginary part of -2^31 is 2^31.  Its transform is real, each
    // imaginary part exactly 0 (so never saturated), each real part the
    // rounding of its own exact value.
    const std::size_t h = half_re.size() - 1;
    const std::size_t n = 2 * h;
    std::vector<std::int64_t> re(n);
    std::vector<std::int64_t> im(n);
    for (std::size_t k = 0; k <= h; ++k) {
        re[k] = half_re[k];
        im[k] = k == 0 || k == h ? 0 : half_im[k];
    }
    for (std::size_t k = h + 1; k < n; ++k) {
        re[k] = re[n - k];
        im[k] = -im[n - k];
    }
    std::vector<std::int32_t> zero_im;
    ideal_fft(re, im, true, divisor, width, out, &zero_im, stats);
}
