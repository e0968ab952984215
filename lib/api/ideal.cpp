// The public API's ideal transform (include/fftdata/ideal.h): fftref's
// ideal model and fftcmp's ideal values.
#include "fftdata/ideal.h"

#include "api/calls.h"
#include "api/convert.h"
#include "compare/load.h"
#include "ideal/ideal.h"
#include "ideal/real.h"
#include "ideal/shift.h"

namespace fftdata {

namespace {

::real_layout internal(fftdata::real_layout l) { return static_cast<::real_layout>(l); }

// The N of a transform of that many input words; error where there is
// none.
std::size_t points_of(std::size_t words, const ideal_options& o)
{
    // For most transforms words and points are the same. Zero is refused first, so that no later
    // step sees a transform without points.
    if (words == 0)
        throw error("no words: a transform needs at least one point");
    std::size_t n = words;
    // The input of an inverse real transform is bins, and the layout says how many points they
    // stand for: 5 words of an N/2 + 1 layout give 8. real_points writes n only through this call,
    // which is skipped for every other transform.
    if (o.real && o.inverse && !real_points(internal(o.layout), words, &n))
        throw error(real_words_refused(internal(o.layout), words));
    if (o.real && !o.inverse && (n % 2 != 0))
        throw error(std::to_string(words) + (words == 1 ? " word" : " words") +
                    ": a real-input transform takes an even count of points");
    return n;
}

// The real words of x, the forward real transform's input: error where
// one has an imaginary part.
void real_only(const frame& x)
{
    // An empty imaginary part passes, as the loop has nothing to look at. The message counts the
    // words from 1.
    for (std::size_t k = 0; k < x.im.size(); ++k)
        if (x.im[k] != 0)
            throw error("word " + std::to_string(k + 1) +
                        " has an imaginary part: a real-input transform reads real words");
}

// The divisor of o's schedule for x; error where it does not fit.
double divisor_of(const frame& x, const ideal_options& o)
{
    // Runs first in ideal and ideal_doubles, so a bad schedule or word count is refused before any
    // transform starts. The calls of points_of further on repeat a check that has passed by then.
    shift_plan plan;
    if (!shift_of_name(o.shift.c_str(), &plan))
        throw error("invalid argument '" + o.shift +
                    "' for '--shift'; valid arguments are 'all', 'none', one digit 0 to 3 a "
                    "stage, or 'total:' and 0 to 72");
    const auto n = static_cast<std::int64_t>(points_of(x.size(), o));
    std::vector<int> stages;
    std::string why;
    // Called for its verdict alone: it tells whether the schedule suits n, and the list of stages
    // it fills is not used. The divisor is computed only after that.
    if (!shift_stages(plan, n, &stages, &why))
        throw error(why);
    return shift_divisor(plan, n);
}

}  // namespace

ideal_result ideal(const frame& x, const ideal_options& o)
{
    return calls::guarded([&] {
        const double d = divisor_of(x, o);
        if (o.width < min_word_bits || o.width > max_word_bits)
            throw error("--width: \"" + std::to_string(o.width) +
                        "\" is not a whole number from 2 to 32");
        ideal_result r;
        ideal_stats stats;
        // Must live as long as im, which refers to it where x has no imaginary parts and to x
        // itself where it has.
        std::vector<std::int32_t> zeros;
        const std::vector<std::int32_t>& im = calls::imag_in(x, &zeros);
        if (!o.real) {
            ideal_fft(x.re, im, o.inverse, d, o.width, &r.words.re, &r.words.im, &stats);
        } else if (!o.inverse) {
            real_only(x);
            ideal_real(x.re, d, o.width, internal(o.layout), &r.words.re, &r.words.im, &stats);
        } else {
            // The bins are first unpacked from their layout into separate real and imaginary
            // parts, and the inverse then works on those, whatever the layout was.
            std::vector<std::int32_t> hr;
            std::vector<std::int32_t> hi;
            real_unpack(internal(o.layout), points_of(x.size(), o), x.re, im, &hr, &hi);
            ideal_real_inverse(hr, hi, d, o.width, &r.words.re, &stats);
            // The inverse gives real words alone, so an empty imaginary part marks the output as
            // real.
            r.words.im.clear();
        }
        r.saturated = stats.saturated;
        r.ties = stats.ties;
        // A note is made only if words were saturated; the counts of saturated words and ties are
        // set in either case.
        if (stats.saturated > 0)
            r.notes.push_back(std::to_string(stats.saturated) +
                              (stats.saturated == 1 ? " word" : " words") + " saturated to " +
                              std::to_string(o.width) + " bits");
        return r;
    });
}

// Follows the same three cases as ideal, forward and inverse real among them, but returns the
// values as doubles, with no saturation count, ties or notes.
ideal_values ideal_doubles(const frame& x, const ideal_options& o)
{
    return calls::guarded([&] {
        const double d = divisor_of(x, o);
        ideal_values v;
        std::vector<std::int32_t> zeros;
        const std::vector<std::int32_t>& im = calls::imag_in(x, &zeros);
        if (!o.real) {
            ideal_of(x.re, im, d, o.inverse, &v.re, &v.im);
            return v;
        }
        const std::size_t n = points_of(x.size(), o);
        // ideal_real_of needs somewhere to put its bound; the value is not part of the result and
        // is dropped.
        double bound = 0.0;
        if (!o.inverse) {
            real_only(x);
            // The empty braces stand for the imaginary parts, which real_only has just shown to be
            // absent or zero.
            ideal_real_of(
                x.re, {}, n, static_cast<int>(o.layout), d, false, o.width, &v.re, &v.im, &bound);
            return v;
        }
        std::vector<std::int32_t> hr;
        std::vector<std::int32_t> hi;
        real_unpack(internal(o.layout), n, x.re, im, &hr, &hi);
        ideal_real_of(
            hr, hi, n, static_cast<int>(o.layout), d, true, o.width, &v.re, &v.im, &bound);
        v.im.clear();
        return v;
    });
}

// Lets a caller learn N, or get the error for an impossible count, without having a frame yet.
// Only real, inverse and layout matter here.
std::size_t ideal_points(std::size_t words, const ideal_options& o)
{
    return calls::guarded([&] { return points_of(words, o); });
}

// The leading :: picks the internal library's function, not this one of the same name.
std::size_t real_words(fftdata::real_layout layout, std::size_t points)
{
    return ::real_words(static_cast<::real_layout>(layout), points);
}

}  // namespace fftdata
