// The public API's --fit (include/fftdata/fit.h).
#include "fftdata/fit.h"

#include "api/calls.h"
#include "api/convert.h"
#include "arith/bits.h"
#include "compare/fit.h"
#include "compare/summary.h"

namespace fftdata {

namespace {

::fit_result internal(const fit_report& r)
{
    ::fit_result f;
    // Turns a public report back into the internal result, so that text and json can use the
    // internal writers on a report long after its search has ended. Points and files have no place
    // in the internal result and are passed to the writers separately.
    f.tried = r.tried;
    f.words = r.words;
    for (const fit_match& m : r.nearest)
        f.best.push_back({m.command, m.differ});
    // The pointer leads into the string of r, so r must outlive the result; text and json use it
    // only within one call. An empty string goes back to null, the reverse of what fit does.
    f.plain = r.plain.empty() ? nullptr : r.plain.c_str();
    return f;
}

// "the input (a.dat, b.dat)", or "the input" where the names are not given.
std::string named(const char* what, const std::string& names)
{
    return names.empty() ? std::string(what) : std::string(what) + " (" + names + ")";
}

// Error where the counts of the input and the actual words do not fit.
void counts_fit(const frame& input, const frame& actual, const fit_options& o)
{
    const std::size_t n = actual.size();
    const std::size_t words = input.size();
    if (o.real) {
        // The bins of N real words, in a layout their count says.
        if (words < 2 || words % 2 != 0 || (n != words && n != words / 2 && n != words / 2 + 1))
            throw error(named("the input", o.input_names) + " holds " + std::to_string(words) +
                        " words, " + named("the actual output", o.actual_names) + " " +
                        std::to_string(n) +
                        ": no bins of a real-input transform (N/2 + 1, N or N/2 of N even)");
        return;
    }
    if (words != n)
        throw error(named("the input", o.input_names) + " holds " + std::to_string(words) +
                    " points, " + named("the actual output", o.actual_names) + " " +
                    std::to_string(n));
}

}  // namespace

fit_report fit(const frame& input, const frame& actual, const fit_options& o)
{
    return calls::guarded([&] {
        // Equal widths pass; only an output narrower than the input is refused. This comes before
        // the counts, so it is the error reported where both are wrong.
        if (o.input_width > o.width)
            throw error("--fit: the actual words (" + std::to_string(o.width) +
                        " bits; '--width') are narrower than the input (" +
                        std::to_string(o.input_width) + " bits; '--input-width')");
        counts_fit(input, actual, o);
        // For a real-input transform the point count is that of the input, as the actual output
        // may hold only N/2 + 1 or N/2 bins. Otherwise counts_fit has made sure the two are equal.
        const auto n = static_cast<std::int64_t>(o.real ? input.size() : actual.size());
        if (n < 2 || (!is_pow2(n) && !o.real))
            throw error("--fit: the fixed model takes a power of two from 2 to 16777216 points, "
                        "not " +
                        std::to_string(n));
        // The two calls of internal convert the formats and also check them: each throws for an
        // unknown kind or a width outside 2 to 32, so the search gets neither.
        const fit_request q = {o.input,
                               o.imag,
                               calls::internal(word_format{o.input_kind, o.input_width}).kind,
                               o.input_width,
                               o.width,
                               o.inverse,
                               calls::internal(word_format{o.kind, o.width}).kind,
                               o.interlaced,
                               o.packed,
                               o.crlf,
                               o.real};
        // The imaginary parts of the input go in as they are, empty where the caller gave none.
        // Those of the actual output are filled with zeros if empty and checked against the count
        // of the real ones.
        const word_set in = {input.re, input.im};
        const word_set act = {actual.re, calls::imag_of(actual)};
        ::fit_result f;
        fit_search(q, in, act, &f);
        fit_report r;
        r.points = actual.size();
        r.tried = f.tried;
        r.words = f.words;
        for (const ::fit_match& m : f.best)
            r.nearest.push_back({m.command, m.differ});
        r.match = fit_matches(f);
        r.files = o.files;
        // The internal result may hold null here, which a std::string cannot be built from, so
        // null becomes the empty string.
        r.plain = f.plain != nullptr ? f.plain : "";
        return r;
    });
}

std::string text(const fit_report& r)
{
    std::string t;
    summary_fit_text(internal(r), r.points, &t);
    return t;
}

std::string json(const fit_report& r)
{
    std::string t;
    summary_fit_json(internal(r), r.points, r.files, &t);
    return t;
}

}  // namespace fftdata
