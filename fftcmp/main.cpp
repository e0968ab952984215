// fftcmp: compares the output of an FFT with the expected one, or with the
// ideal transform of its input, reports what differs, by how much and the
// mistake that fits, and exits as cmp does: 0 the same (within the
// tolerance), 1 not, 2 trouble.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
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
#include "compare/spectral.h"
#include "compare/stages.h"
#include "compare/stream.h"
#include "compare/summary.h"
#include "datapath/twiddle_files.h"
#include "files/out.h"
#include "files/proc.h"
#include "files/progress.h"
#include "files/report.h"
#include "ideal/real.h"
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

// The expected set of a real-input transform (--real): the input of N real
// words and the actual set its bins in the layout, or (--inverse) the input
// the bins and the actual set N real words; false, reported, where their
// counts do not fit.
bool load_real(const cmp_request& a, const std::string* actual_names, int files, const word_set& in,
               std::size_t actual, std::vector<double>* yre, std::vector<double>* yim,
               double* bound)
{
    const auto layout = static_cast<real_layout>(a.bins);
    const std::string input[] = {a.ideal, a.imag};
    std::size_t n = 0;
    const bool fits = a.inverse ? real_points(layout, in.re.size(), &n) && n == actual
                                : in.re.size() % 2 == 0 && in.re.size() >= 2 &&
                                      real_words(layout, in.re.size()) == actual;
    if (!fits) {
        const char* names[] = {"half", "full", "packed"};
        report("the input (%s) holds %llu words, the actual output (%s) %llu: no real-input "
               "transform %s in the %s layout (N/2 + 1 bins for half, N for full, N/2 for packed)",
               set_names(input, a.imag.empty() ? 1 : 2).c_str(),
               static_cast<unsigned long long>(in.re.size()),
               set_names(actual_names, files).c_str(),
               static_cast<unsigned long long>(actual),
               a.inverse ? "of whose bins N real words are" : "of N real words has these bins",
               names[a.bins]);
        return false;
    }
    if (!a.inverse) {
        n = in.re.size();
        for (const std::int32_t v : in.im)
            if (v != 0) {
                report("the input (%s) has imaginary parts: a real-input transform ('--real') "
                       "reads real words",
                       set_names(input, 1).c_str());
                return false;
            }
    }
    std::vector<int> stages;
    std::string why;
    if (!shift_stages(a.shift, static_cast<std::int64_t>(n), &stages, &why)) {
        report("%s", why.c_str());
        return false;
    }
    progress_end();
    const double d = shift_divisor(a.shift, static_cast<std::int64_t>(n));
    if (!a.inverse) {
        ideal_real_of(in.re, {}, n, a.bins, d, false, a.width, yre, yim, bound);
        return true;
    }
    std::vector<std::int32_t> hr;
    std::vector<std::int32_t> hi;
    real_unpack(layout,
                n,
                in.re,
                in.im.empty() ? std::vector<std::int32_t>(in.re.size(), 0) : in.im,
                &hr,
                &hi);
    ideal_real_of(hr, hi, n, a.bins, d, true, a.width, yre, yim, bound);
    return true;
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

// --exponent's E, as --shift=total:E, of each frame: the number given, or
// the lines of the file of that name, the first for one frame, one a frame
// of a stream; false, reported, where one is none.
bool exponents_of(const std::string& text, std::vector<shift_plan>* shifts)
{
    const bool number = text.find_first_not_of("0123456789") == std::string::npos;
    std::vector<std::string> lines(1, text);
    if (!number) {
        std::FILE* f = std::fopen(text.c_str(), "rb");
        if (f == nullptr) {
            report("%s: %s", text.c_str(), std::strerror(errno));
            return false;
        }
        lines.clear();
        char line[64] = {};
        while (lines.size() < shifts->size() && std::fgets(line, sizeof line, f) != nullptr) {
            std::string e = line;
            while (!e.empty() && (e.back() == '\n' || e.back() == '\r' || e.back() == ' '))
                e.pop_back();
            lines.push_back(e);
        }
        const bool bad = std::ferror(f) != 0;
        std::fclose(f);
        if (bad) {
            report("%s: %s", text.c_str(), std::strerror(EIO));
            return false;
        }
        if (lines.empty())
            lines.emplace_back();
        if (shifts->size() > 1 && lines.size() < shifts->size()) {
            report("%s: %llu exponents, not one for each of the %llu frames",
                   text.c_str(),
                   static_cast<unsigned long long>(lines.size()),
                   static_cast<unsigned long long>(shifts->size()));
            return false;
        }
    }
    for (std::size_t f = 0; f < shifts->size(); ++f) {
        const std::string& e = lines[number ? 0 : f];
        const std::string name = "total:" + e;
        if (e.empty() || e.find_first_not_of("0123456789") != std::string::npos ||
            !shift_of_name(name.c_str(), &(*shifts)[f])) {
            report("%s%s'%s' is not an exponent from 0 to %d",
                   number ? "" : text.c_str(),
                   number ? "--exponent: " : ": ",
                   e.c_str(),
                   max_total_shift);
            return false;
        }
    }
    return true;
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
    const bool real_out = a.real && a.inverse;
    const int files = a.interlaced || a.packed || real_out ? 1 : 2;
    const std::string& source = a.fit.empty() ? a.ideal : a.fit;
    if (source.empty()) {
        if (!load_set(a.names, a.interlaced, f, x) || !holds_words(*x, a.names[0]))
            return false;
        actual_names = a.names + files;
    }
    // A real set: one file of one word a line (packed: the pairs' real
    // parts), its imaginary parts 0.
    if (real_out
            ? !load_input(actual_names, f, act) || !holds_words(*act, actual_names[0])
            : !load_set(actual_names, a.interlaced, f, act) || !holds_words(*act, actual_names[0]))
        return false;
    if (real_out)
        act->im.assign(act->re.size(), 0);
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
    if (a.real && a.fit.empty())
        return load_real(a, actual_names, files, *in, n, yre, yim, bound);
    if (a.real) {
        // --fit: the bins of N real words, in a layout their count says.
        const std::size_t words = in->re.size();
        if (words < 2 || words % 2 != 0 || (n != words && n != words / 2 && n != words / 2 + 1)) {
            report("the input (%s) holds %llu words, the actual output (%s) %llu: no bins of a "
                   "real-input transform (N/2 + 1, N or N/2 of N even)",
                   set_names(input, a.imag.empty() ? 1 : 2).c_str(),
                   static_cast<unsigned long long>(words),
                   set_names(actual_names, files).c_str(),
                   static_cast<unsigned long long>(n));
            return false;
        }
        return true;
    }
    if (in->re.size() != n) {
        // sampgen writes N + 1 samples for -n N but where --exact is given.
        const std::string more =
            in->re.size() == n + 1
                ? ": one more, as sampgen writes for '-n " + std::to_string(n) +
                      "' without '--exact' ('sampgen --exact' writes " + std::to_string(n) + ")"
                : std::string();
        report("the input (%s) holds %llu points, the actual output (%s) %llu%s",
               set_names(input, a.imag.empty() ? 1 : 2).c_str(),
               static_cast<unsigned long long>(in->re.size()),
               set_names(actual_names, files).c_str(),
               static_cast<unsigned long long>(n),
               more.c_str());
        return false;
    }
    if (!a.fit.empty())
        return true;
    std::vector<int> stages;
    std::string why;
    // --exponent: of a stream, a line of its file a frame (a number: the
    // same for each).
    std::vector<shift_plan> shifts(n / p, a.shift);
    if (!a.exponent.empty() && !exponents_of(a.exponent, &shifts))
        return false;
    for (const shift_plan& shift : shifts)
        if (!shift_stages(shift, static_cast<std::int64_t>(p), &stages, &why)) {
            report("%s", why.c_str());
            return false;
        }
    progress_end();
    if (p == n) {
        const double d = shift_divisor(shifts[0], static_cast<std::int64_t>(n));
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
    for (std::size_t at = 0, frame = 0; at < n; at += p, ++frame) {
        const auto from = static_cast<std::ptrdiff_t>(at);
        const auto to = from + static_cast<std::ptrdiff_t>(p);
        const std::vector<std::int32_t> re(in->re.begin() + from, in->re.begin() + to);
        const std::vector<std::int32_t> im =
            in->im.empty() ? std::vector<std::int32_t>{}
                           : std::vector<std::int32_t>(in->im.begin() + from, in->im.begin() + to);
        const double d = shift_divisor(shifts[frame], static_cast<std::int64_t>(p));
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
    const std::string same = out_reads(page, files);
    if (!same.empty())
        report("--html=%s is %s, a file read", page.c_str(), same.c_str());
    return !same.empty();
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

// Whether a file's first line ends in CR LF (or it has no line end, or it
// is standard input, which cannot be read twice): as fftref writes it by
// default.
bool ends_crlf(const std::string& name)
{
    if (name == "-")
        return true;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr)
        return true;
    int last = 0;
    int c = 0;
    while ((c = std::fgetc(f)) != EOF && c != '\n')
        last = c;
    std::fclose(f);
    return c != '\n' || last == '\r';
}

// --fit: the datapaths tried on the input, the nearest reported; 0 where
// one makes the actual words, 1 where none does or the input cannot tell
// them apart.
int fit(const cmp_request& a, const word_set& in, const word_set& act)
{
    // The files named as they stand from where fftcmp was run: -C's
    // folder before a relative name.
    const auto from_start = [&a](const std::string& name) {
        if (a.dir == nullptr || name.empty() || name == "-" ||
            std::filesystem::path(name).is_absolute())
            return name;
        std::string d = a.dir;
        if (d.back() != '/')
            d += '/';
        return d + name;
    };
    const fit_request q = {from_start(a.fit),
                           from_start(a.imag),
                           a.input_kind,
                           a.input_width,
                           a.width,
                           a.inverse,
                           a.kind,
                           a.interlaced,
                           a.packed,
                           ends_crlf(a.names[0]),
                           a.real};
    const auto n = static_cast<std::int64_t>(a.real ? in.re.size() : act.re.size());
    if (n < 2 || (!is_pow2(n) && !a.real)) {
        report("--fit: the fixed model takes a power of two from 2 to 16777216 points, not %lld",
               static_cast<long long>(n));
        return exit_trouble;
    }
    fit_result r;
    fit_search(q, in, act, &r);
    const bool match = fit_matches(r);
    if (r.plain != nullptr && !a.quiet)
        report("warning: --fit: %s is %s, which most datapaths turn into the same words: none "
               "is told apart (fit on a tone or noise)",
               a.fit.c_str(),
               r.plain);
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

// --stages: the memories of the expected folder and of the actual one, one
// stage at a time, against each other; the first that differs explained.
// 0 where every memory agrees, 1 where one differs, 2 for trouble.
int stages(const cmp_request& a)
{
    const bool one = a.interlaced || a.packed;
    const char* ext = fmt_ext(a.kind);
    const std::string dirs[2] = {a.stages, a.names[0]};
    const int files = one ? 1 : 2;
    // The files of memory s of a folder.
    const auto names = [&](const std::string& dir, std::size_t s, std::string* to) {
        const std::string base = dir + "/stage" + std::to_string(s);
        to[0] = base + (one ? "" : "_real") + ext;
        to[1] = one ? std::string() : base + "_imag" + ext;
    };
    std::string xn[2];
    std::string an[2];
    word_set x;
    word_set act;
    const auto load = [&](std::size_t s, int width, const char* option) {
        names(dirs[0], s, xn);
        names(dirs[1], s, an);
        const data_format f = {a.kind, width, true, a.packed};
        return load_set(xn, a.interlaced, f, &x, option) && holds_words(x, xn[0]) &&
               load_set(an, a.interlaced, f, &act, option) && holds_words(act, an[0]);
    };
    if (!load(0, a.width, "--width"))
        return exit_trouble;
    const std::size_t n = x.re.size();
    std::string why;
    dp_plan plan;
    if (a.preset != nullptr && !dp_preset_takes(*a.preset, static_cast<std::int64_t>(n), &why)) {
        report("%s holds %llu points: %s",
               set_names(xn, files).c_str(),
               static_cast<unsigned long long>(n),
               why.c_str());
        return exit_trouble;
    }
    if (!dp_plan_of(a.datapath, static_cast<std::int64_t>(n), &plan, &why)) {
        report("%s holds %llu points: %s",
               set_names(xn, files).c_str(),
               static_cast<unsigned long long>(n),
               why.c_str());
        return exit_trouble;
    }
    // Every memory of the datapath in each folder, and no more.
    const std::size_t count = plan.stages.size();
    for (const std::string& dir : dirs) {
        std::size_t held = 0;
        std::string at[2];
        std::error_code ec;
        for (;; ++held) {
            names(dir, held, at);
            if (!std::filesystem::exists(at[0], ec))
                break;
        }
        if (held != count + 1) {
            names(dir, held, at);
            report("%s holds the memories of stages 0 to %llu (%s missing); the datapath of %llu "
                   "points has %llu stages, its memories 0 to %llu",
                   dir.c_str(),
                   static_cast<unsigned long long>(held) - 1,
                   fmt_file_name(at[0].c_str()),
                   static_cast<unsigned long long>(n),
                   static_cast<unsigned long long>(count),
                   static_cast<unsigned long long>(count));
            return exit_trouble;
        }
    }
    stage_report r;
    stages_begin(plan, &r);
    word_set before;
    for (std::size_t s = 0; s <= count; ++s) {
        if (s > 0 && !load(s, plan.stages[s - 1].width, "--stage-widths"))
            return exit_trouble;
        for (const word_set* w : {&x, &act})
            if (w->re.size() != n) {
                const std::string* of = w == &x ? xn : an;
                report("%s holds %llu points, the stage 0 before it %llu",
                       set_names(of, files).c_str(),
                       static_cast<unsigned long long>(w->re.size()),
                       static_cast<unsigned long long>(n));
                return exit_trouble;
            }
        if (stages_take(s, x, act, s > 0 ? &before : nullptr, &r) && s > 0) {
            // The stage's twiddles, read as fftref reads them, for its re-run.
            if (!twiddles_give(&plan))
                return exit_trouble;
            stages_explain(a.datapath, plan, before, x, act, &r);
        }
        before = std::move(act);
        act = {};
    }
    if (a.quiet)
        return r.pass ? 0 : 1;
    std::string text;
    if (a.json)
        stages_json(r, dirs, &text);
    else
        stages_text(r, dirs, &text);
    put_report(text);
    if (!out_flush_stdout())
        return exit_trouble;
    return r.pass ? 0 : 1;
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
    if (!a.stages.empty())
        return stages(a);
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
    summary_about about = {ideal, files_read(a), {}, pass, {}, stream ? &st : nullptr};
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
    spectral_of(h, a.window, &about.spectral);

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
