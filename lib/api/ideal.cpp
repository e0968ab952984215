// The public API's ideal transform (include/fftdata/ideal.h): fftref's
// ideal model and fftcmp's ideal values.
#include "fftdata/ideal.h"

#include "api/calls.h"
#include "api/convert.h"
#include "compare/load.h"
#include "ideal/ideal.h"
#include "ideal/shift.h"

namespace fftdata {

namespace {

// The divisor of o's schedule for x; error where it does not fit.
double divisor_of(const frame& x, const ideal_options& o)
{
    if (x.size() == 0)
        throw error("no words: a transform needs at least one point");
    shift_plan plan;
    if (!shift_of_name(o.shift.c_str(), &plan))
        throw error("invalid argument '" + o.shift +
                    "' for '--shift'; valid arguments are 'all', 'none', one digit 0 to 3 a "
                    "stage, or 'total:' and 0 to 72");
    const auto n = static_cast<std::int64_t>(x.size());
    std::vector<int> stages;
    std::string why;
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
        std::vector<std::int32_t> zeros;
        ideal_fft(x.re,
                  calls::imag_in(x, &zeros),
                  o.inverse,
                  d,
                  o.width,
                  &r.words.re,
                  &r.words.im,
                  &stats);
        r.saturated = stats.saturated;
        r.ties = stats.ties;
        if (stats.saturated > 0)
            r.notes.push_back(std::to_string(stats.saturated) +
                              (stats.saturated == 1 ? " word" : " words") + " saturated to " +
                              std::to_string(o.width) + " bits");
        return r;
    });
}

ideal_values ideal_doubles(const frame& x, const ideal_options& o)
{
    return calls::guarded([&] {
        const double d = divisor_of(x, o);
        ideal_values v;
        std::vector<std::int32_t> zeros;
        ideal_of(x.re, calls::imag_in(x, &zeros), d, o.inverse, &v.re, &v.im);
        return v;
    });
}

}  // namespace fftdata
