#include "models.h"

#include "bits.h"
#include "fixed.h"
#include "ideal.h"
#include "report.h"

namespace {

bool any_count(std::int64_t, std::string*) { return true; }

bool run_ideal(const model_values& v, const std::vector<int>&, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im)
{
    const auto n = static_cast<std::int64_t>(re->size());
    std::vector<std::int32_t> yr;
    std::vector<std::int32_t> yi;
    ideal_stats stats;
    ideal_fft(*re, *im, v.inverse, shift_divisor(v.shift, n), v.width, &yr, &yi, &stats);
    re->swap(yr);
    im->swap(yi);
    if (stats.saturated > 0)
        report("%lld %s saturated to %d bits",
               static_cast<long long>(stats.saturated),
               stats.saturated == 1 ? "word" : "words",
               v.width);
    return true;
}

bool pow2_count(std::int64_t n, std::string* why)
{
    if (n >= 2 && is_pow2(n))
        return true;
    *why = "the fixed model takes a power of two from 2 to 16777216";
    return false;
}

const char* overflow_verb(overflow_rule o)
{
    return o == overflow_wrap ? "wrapped" : o == overflow_saturate ? "saturated" : "overflowed";
}

// The textbook datapath with the device's twiddle tables; a note on
// standard error for each stage that brought values into the registers,
// and none of the words where --overflow=error refuses them.
bool run_fixed(const model_values& v, const std::vector<int>& stages, std::vector<std::int32_t>* re,
               std::vector<std::int32_t>* im)
{
    const auto n = static_cast<std::int64_t>(re->size());
    std::vector<std::int32_t> c;
    std::vector<std::int32_t> d;
    if (!read_twiddles(v.twiddles, n, &c, &d))
        return false;
    const fixed_setup setup = {
        v.width, v.twiddles.width, v.round, v.round_products, v.overflow, v.inverse, stages};
    std::vector<std::int64_t> overflows;
    const bool ok = fixed_fft(setup, c.data(), d.data(), re, im, &overflows);
    for (std::size_t s = 0; s < overflows.size(); ++s) {
        if (overflows[s] == 0)
            continue;
        if (v.overflow == overflow_error) {
            report("stage %d: %lld values overflow %d bits (--overflow=error): no file written",
                   static_cast<int>(s + 1),
                   static_cast<long long>(overflows[s]),
                   v.width);
            break;
        }
        report("stage %d: %lld values %s",
               static_cast<int>(s + 1),
               static_cast<long long>(overflows[s]),
               overflow_verb(v.overflow));
    }
    return ok;
}

}  // namespace

const ref_model ref_models[model_count] = {
    {"ideal", any_count, run_ideal},
    {"fixed", pow2_count, run_fixed},
};

const char* model_names()
{
    static const std::string names = [] {
        std::string s;
        for (const ref_model& m : ref_models) {
            if (!s.empty())
                s += '|';
            s += m.name;
        }
        return s;
    }();
    return names.c_str();
}
