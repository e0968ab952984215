// fftcmp: compares the output of an FFT with the expected one, or with the
// ideal transform of its input, reports what differs, by how much and the
// mistake that fits, and exits as cmp does: 0 the same (within the
// tolerance), 1 not, 2 trouble.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "arith/bits.h"
#include "cli/cmdline.h"
#include "compare/compare.h"
#include "compare/fit.h"
#include "compare/hints.h"
#include "compare/load.h"
#include "compare/stream.h"
#include "compare/summary.h"
#include "files/out.h"
#include "files/proc.h"
#include "files/progress.h"
#include "files/report.h"
#include "options.h"
#include "page.h"

namespace {

constexpr int exit_trouble = 2;

// Whether a set holds words, reported where it holds none: no bin to
// compare is trouble, not a pass.
bool holds_words(const word_set& set, const std::string& name)
{
    if (set.re.empty())
        report("%s holds no words", name.c_str());
    return !set.re.empty();
}

// The points of a frame of the sets of n points: n, or of a stream (--frames,
// --points) n over the frames; 0, reported, where the files hold no whole
// number of such frames.
std::size_t frame_points(const cmp_request& a, std::size_t n, const std::string& names)
{
    if (a.frames == 0 && a.points == 0)
        return n;
    const std::uint64_t m = a.frames != 0 ? a.frames : n / a.points;
    const std::uint64_t points = a.points != 0 ? a.points : n / a.frames;
    if (m * points == n && n > 0)
        return static_cast<std::size_t>(points);
    if (a.frames != 0 && a.points != 0)
        report("%s hold %llu points, not the %llu frames of %llu points of '--frames' and "
               "'--points'",
               names.c_str(),
               static_cast<unsigned long long>(n),
               static_cast<unsigned long long>(a.frames),
               static_cast<unsigned long long>(a.points));
    else if (a.frames != 0)
        report("%s hold %llu points, no whole number of points in each of the %llu frames of "
               "'--frames'",
               names.c_str(),
               static_cast<unsigned long long>(n),
               static_cast<unsigned long long>(a.frames));
    else
        report("%s hold %llu points, no whole number of frames of the %llu points of '--points'",
               names.c_str(),
               static_cast<unsigned long long>(n),
               static_cast<unsigned long long>(a.points));
    return 0;
}

// Reads the expected set (from files, or the ideal transform of the input,
// with the bound on its error in *bound) and the actual one, and with --fit
// the input into *in; the points of a frame into *points (of a stream, its
// frames' each transformed alone); false, reported, on any trouble.
bool load_all(const cmp_request& a, word_set* x, std::vector<double>* yre, std::vector<double>* yim,
              word_set* act, double* bound, word_set* in, std::size_t* points)
{
    const std::string* actual_names = a.names;
    const data_format f = {a.kind, a.width, true, a.packed};
    const int files = a.interlaced || a.packed ? 1 : 2;
    const std::string& source = a.fit.empty() ? a.ideal : a.fit;
    if (source.empty()) {
        if (!load_set(a.names, a.interlaced, f, x) || !holds_words(*x, a.names[0]))
            return false;
        actual_names = a.names + files;
    }
    if (!load_set(actual_names, a.interlaced, f, act) || !holds_words(*act, actual_names[0]))
        return false;
    const std::size_t n = act->re.size();
    if (source.empty() && x->re.size() != n) {
        report("the expected set (%s) holds %llu points, the actual one (%s) %llu",
               set_names(a.names, files).c_str(),
               static_cast<unsigned long long>(x->re.size()),
               set_names(actual_names, files).c_str(),
               static_cast<unsigned long long>(n));
        return false;
    }
    *points = frame_points(a, n, set_names(actual_names, files));
    if (*points == 0)
        return false;
    const std::size_t p = *points;
    if (a.order == order_bitrev) {
        if (p != 0 && !is_pow2(static_cast<std::int64_t>(p))) {
            report("--actual-order=bitrev needs a number of points that is a power of two, not "
                   "%llu",
                   static_cast<unsigned long long>(p));
            return false;
        }
        for (std::size_t at = 0; at < n; at += p) {
            bitrev_permute(act->re.data() + at, p);
            bitrev_permute(act->im.data() + at, p);
        }
    }
    if (source.empty())
        return true;

    const std::string input[] = {source, a.imag};
    if (!load_input(input, {a.input_kind, a.input_width, true, a.packed}, in))
        return false;
    if (in->re.size() != n) {
        report("the input (%s) holds %llu points, the actual output (%s) %llu",
               set_names(input, a.imag.empty() ? 1 : 2).c_str(),
               static_cast<unsigned long long>(in->re.size()),
               set_names(actual_names, files).c_str(),
               static_cast<unsigned long long>(n));
        return false;
    }
    if (!a.fit.empty())
        return true;
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(a.shift, static_cast<std::int64_t>(p), &stages, &why)) {
        report("%s", why.c_str());
        return false;
    }
    progress_end();
    const double d = shift_divisor(a.shift, static_cast<std::int64_t>(p));
    if (p == n) {
        ideal_of(in->re, in->im, d, a.inverse, yre, yim);
        *bound = ideal_error(in->re, in->im, d, a.width);
        return true;
    }
    // Each frame's transform alone, the bound the largest of theirs.
    yre->clear();
    yim->clear();
    *bound = 0.0;
    std::vector<double> fr;
    std::vector<double> fi;
    for (std::size_t at = 0; at < n; at += p) {
        const auto from = static_cast<std::ptrdiff_t>(at);
        const auto to = from + static_cast<std::ptrdiff_t>(p);
        const std::vector<std::int32_t> re(in->re.begin() + from, in->re.begin() + to);
        const std::vector<std::int32_t> im =
            in->im.empty() ? std::vector<std::int32_t>{}
                           : std::vector<std::int32_t>(in->im.begin() + from, in->im.begin() + to);
        ideal_of(re, im, d, a.inverse, &fr, &fi);
        yre->insert(yre->end(), fr.begin(), fr.end());
        yim->insert(yim->end(), fi.begin(), fi.end());
        *bound = std::max(*bound, ideal_error(re, im, d, a.width));
    }
    return true;
}

// Whether the page would replace one of the files read; reported so.
bool page_is_read(const std::string& page, const std::vector<std::string>& files)
{
    for (const std::string& f : files) {
        std::error_code ec;
        if (std::filesystem::equivalent(page, f, ec) && !ec) {
            report("--html=%s is %s, a file read", page.c_str(), f.c_str());
            return true;
        }
    }
    return false;
}

// The files read, as named: the input (and its imaginary part) of --ideal
// or --fit, then the operands.
std::vector<std::string> files_read(const cmp_request& a)
{
    std::vector<std::string> files;
    const std::string& input = a.fit.empty() ? a.ideal : a.fit;
    if (!input.empty()) {
        files.push_back(input);
        if (!a.imag.empty())
            files.push_back(a.imag);
    }
    for (int i = 0; i < a.count; ++i)
        files.push_back(a.names[i]);
    return files;
}

// The report on standard output, its lines ending in LF on every platform,
// as a script reads them.
void put_report(const std::string& text)
{
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::fputs(text.c_str(), stdout);
}

// --fit: the datapaths tried on the input, the nearest reported; 0 where
// one makes the actual words, 1 where none does.
int fit(const cmp_request& a, const word_set& in, const word_set& act)
{
    const fit_request q = {a.fit,
                           a.imag,
                           a.input_kind,
                           a.input_width,
                           a.width,
                           a.inverse,
                           a.kind,
                           a.interlaced,
                           a.packed};
    const auto n = static_cast<std::int64_t>(act.re.size());
    if (n < 2 || !is_pow2(n)) {
        report("--fit: the fixed model takes a power of two from 2 to 16777216 points, not %lld",
               static_cast<long long>(n));
        return exit_trouble;
    }
    fit_result r;
    fit_search(q, in, act, &r);
    const bool match = fit_matches(r);
    if (a.quiet)
        return match ? 0 : 1;
    std::string text;
    if (a.json)
        summary_fit_json(r, act.re.size(), files_read(a), &text);
    else
        summary_fit_text(r, act.re.size(), &text);
    put_report(text);
    if (!out_flush_stdout())
        return exit_trouble;
    return match ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    program = "fftcmp";
    proc_init();
    proc_fatal_status(exit_trouble);
    cmp_request a;
    const int rc = cmp_options(argc, argv, &a);
    if (rc >= 0)
        return rc;
    if (a.dir != nullptr && !enter_dir(a.dir))
        return exit_trouble;
    if (!a.fit.empty() && a.input_width > a.width) {
        report("--fit: the actual words (%d bits; '--width') are narrower than the input (%d "
               "bits; '--input-width')",
               a.width,
               a.input_width);
        return exit_trouble;
    }

    word_set x;
    word_set act;
    std::vector<double> yre;
    std::vector<double> yim;
    if (a.quiet)
        progress_off();
    std::uint64_t bytes = progress_file_size(a.ideal.c_str()) + progress_file_size(a.fit.c_str()) +
                          progress_file_size(a.imag.c_str());
    for (int i = 0; i < a.count; ++i)
        bytes += progress_file_size(a.names[i].c_str());
    progress_begin_reading("reading", bytes);
    double bound = 0.0;  // of the ideal transform's error
    word_set in;
    std::size_t points = 0;  // of a frame
    if (!load_all(a, &x, &yre, &yim, &act, &bound, &in, &points))
        return exit_trouble;
    if (!a.fit.empty())
        return fit(a, in, act);

    const bool ideal = !a.ideal.empty();
    const bool stream = a.frames != 0 || a.points != 0;
    cmp_result r;
    stream_result st;
    progress_begin("comparing", act.re.size());
    if (stream && ideal)
        stream_ideal(yre, yim, act, points, &st);
    else if (stream)
        stream_words(x, act, points, &st);
    else if (ideal)
        compare_ideal(yre, yim, act, &r);
    else
        compare_words(x, act, &r);
    progress_end();
    // Against words every word must be equal by default; against the ideal,
    // which no word holds exactly, within half an LSB, so that the ideal
    // correctly rounded passes and a word one LSB off fails.  An error the
    // ideal's own error (bound) may hide is taken to be within.  A stream
    // passes where each of its frames does.
    const double tolerance = ideal ? (a.has_tolerance ? a.tolerance : 0.5) + bound : a.tolerance;
    const bool pass = stream ? stream_passes(&st, tolerance, a.has_min_snr, a.min_snr)
                             : cmp_passes(r, tolerance, a.has_min_snr, a.min_snr);
    const bool page = !a.html.empty();
    if (a.quiet && !page)
        return pass ? 0 : 1;

    // The hints and the page's pictures of one frame: of a stream, the
    // first that fails.
    const std::size_t shown = stream ? stream_shown(st) : 0;
    if (stream)
        r = st.each[shown];
    const std::size_t at = shown * points;
    summary_about about = {ideal, files_read(a), {}, pass, stream ? &st : nullptr};
    const hint_input h = {yre.data() + (ideal ? at : 0),
                          yim.data() + (ideal ? at : 0),
                          ideal ? nullptr : x.re.data() + at,
                          ideal ? nullptr : x.im.data() + at,
                          act.re.data() + at,
                          act.im.data() + at,
                          r.points,
                          a.order == order_bitrev,
                          a.width};
    if (r.noise > 0.0)
        about.hints = find_hints(h);
    if (stream)
        for (std::string& hint : about.hints)
            hint = "frame " + std::to_string(shown) + ": " + hint;

    // The page is written whole beside its file, and put in place once the
    // report is out.
    static out_file html;
    out_file* const files[] = {&html};
    if (page) {
        if (page_is_read(a.html, about.files))
            return exit_trouble;
        std::string text;
        // The actual files are the last operands: all of them against the
        // ideal, the second half against words.
        const auto operands = static_cast<std::size_t>(a.count);
        page_html(r, about, h, about.files.size() - (ideal ? operands : operands / 2), &text);
        html.name = a.html;
        proc_catch(out_remove_temps);
        if (!out_open(files, 1))
            return exit_trouble;
        if (!out_write(&html, text.data(), text.size())) {
            out_discard(files, 1);
            return exit_trouble;
        }
    }
    if (!a.quiet) {
        std::string text;
        if (a.json)
            summary_json(r, about, &text);
        else
            summary_text(r, about, &text);
        put_report(text);
    }
    if (!out_flush_stdout()) {
        if (page)
            out_discard(files, 1);
        return exit_trouble;
    }
    if (page && !out_commit(files, 1))
        return exit_trouble;
    return pass ? 0 : 1;
}
