// The public API's scale of an output (include/fftdata/scale.h): the
// ideal transform's; the datapath's are made in api/datapath.cpp.
#include "fftdata/scale.h"

#include <cmath>

#include "api/calls.h"
#include "api/internal.h"
#include "ideal/shift.h"

namespace fftdata {

// The gain is the factor divided by 2 to the power of the shift: a factor of 1 and a shift of 3
// give 0.125. ldexp changes only the exponent, so scaling by the power of two adds no rounding in
// the normal range.
output_scale calls::scale_from(const dp_scale_said& s, const dp_gain_of& gain,
                               const std::string& text)
{
    output_scale o;
    o.gain = std::ldexp(gain.factor, -gain.shift);
    o.factor = s.factor;
    o.pow2 = s.pow2;
    o.shift = s.shift;
    o.upscale = s.upscale;
    o.integer = s.integer;
    o.fraction = s.fraction;
    o.divisor = s.divisor;
    o.text = text;
    return o;
}

output_scale ideal_scale(const ideal_options& o, std::size_t points, int input_width)
{
    return calls::guarded([&] {
        shift_plan plan;
        if (!shift_of_name(o.shift.c_str(), &plan))
            throw error("invalid argument '" + o.shift + "' for '--shift'");
        const auto n = static_cast<std::int64_t>(points);
        std::vector<int> stages;
        std::string why;
        if (!shift_stages(plan, n, &stages, &why))
            throw error(why);
        // n of --shift=all, or a power of two.
        const double d = shift_divisor(plan, n);
        // frexp splits d into a fraction from 0.5 up to 1 and a power of two, so exactly 0.5 means
        // that d is a power of two. For 8 it gives 0.5 and e of 4, hence a shift of 3 with factor
        // 1. For 12 it gives 0.75, and the gain is made as a division by 12.
        int e = 0;
        const dp_gain_of gain = std::frexp(d, &e) == 0.5
                                    ? dp_gain_of{e - 1, 1.0}
                                    : dp_divided_by(static_cast<std::int64_t>(d));
        const dp_scale_said said = dp_scale_of(gain, n, o.inverse, input_width, o.width);
        return calls::scale_from(said, gain, dp_scale_text(said, o.inverse));
    });
}

}  // namespace fftdata
