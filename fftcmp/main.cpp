// fftcmp: compares the output of an FFT with the expected one, or with the
// ideal transform of its input, reports what differs, by how much and the
// mistake that fits, and exits as cmp does: 0 the same (within the
// tolerance), 1 not, 2 trouble.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "api/internal.h"
#include "cli/cmdline.h"
#include "compare/load.h"
#include "fftdata/fftdata.h"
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

// --exponent's E, as --shift=total:E, of each of the frames: the number
// given (one for all), or the lines of the file of that name, the first
// for one frame, one a frame of a stream; false, reported, where one is
// none.
bool exponents_of(const std::string& text, std::size_t frames, std::vector<int>* exponents)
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
        while (lines.size() < frames && std::fgets(line, sizeof line, f) != nullptr) {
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
        if (frames > 1 && lines.size() < frames) {
            report("%s: %llu exponents, not one for each of the %llu frames",
                   text.c_str(),
                   static_cast<unsigned long long>(lines.size()),
                   static_cast<unsigned long long>(frames));
            return false;
        }
    }
    exponents->clear();
    for (const std::string& e : lines) {
        shift_plan plan;
        const std::string name = "total:" + e;
        if (e.empty() || e.find_first_not_of("0123456789") != std::string::npos ||
            !shift_of_name(name.c_str(), &plan)) {
            report("%s%s'%s' is not an exponent from 0 to %d",
                   number ? "" : text.c_str(),
                   number ? "--exponent: " : ": ",
                   e.c_str(),
                   max_total_shift);
            return false;
        }
        exponents->push_back(plan.total);
    }
    return true;
}

// The sets of a run, as read: the expected words (none against the
// ideal), the actual ones, the input of --ideal or --fit, and how the
// messages name them.
struct sets {
    word_set x;
    word_set act;
    word_set in;
    std::string expected_names, actual_names, input_names;
    std::size_t points = 0;  // of a frame
    std::vector<int> exponents;
};

// Reads the sets, the points of a frame and the exponents; false,
// reported, on any trouble.
bool load_all(const cmp_request& a, sets* s)
{
    const std::string* actual_names = a.names;
    const data_format f = {a.kind, a.width, true, a.packed};
    const bool real_out = a.real && a.inverse;
    const int files = a.interlaced || a.packed || real_out ? 1 : 2;
    const std::string& source = a.fit.empty() ? a.ideal : a.fit;
    if (source.empty()) {
        if (!load_set(a.names, a.interlaced, f, &s->x) || !holds_words(s->x, a.names[0]))
            return false;
        s->expected_names = set_names(a.names, files);
        actual_names = a.names + files;
    }
    // A real set: one file of one word a line (packed: the pairs' real
    // parts), its imaginary parts 0.
    if (real_out ? !load_input(actual_names, f, &s->act) || !holds_words(s->act, actual_names[0])
                 : !load_set(actual_names, a.interlaced, f, &s->act) ||
                       !holds_words(s->act, actual_names[0]))
        return false;
    s->actual_names = set_names(actual_names, files);
    const std::size_t n = s->act.re.size();
    s->points = frame_points(a, n, s->actual_names);
    if (s->points == 0)
        return false;
    if (source.empty())
        return true;
    const std::string input[] = {source, a.imag};
    if (!load_input(input, {a.input_kind, a.input_width, true, a.packed}, &s->in))
        return false;
    s->input_names = set_names(input, a.imag.empty() ? 1 : 2);
    return !a.fit.empty() || a.exponent.empty() ||
           exponents_of(a.exponent, n / s->points, &s->exponents);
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

// A set as the library's frame, its vectors moved.
fftdata::frame frame_of(word_set&& w) { return {std::move(w.re), std::move(w.im)}; }

// --fit: the datapaths tried on the input, the nearest reported; 0 where
// one makes the actual words, 1 where none does or the input cannot tell
// them apart.
int fit(const cmp_request& a, sets& s)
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
    fftdata::fit_options o;
    o.input_width = a.input_width;
    o.width = a.width;
    o.inverse = a.inverse;
    o.input = from_start(a.fit);
    o.imag = from_start(a.imag);
    o.input_kind = static_cast<fftdata::format>(a.input_kind);
    o.kind = static_cast<fftdata::format>(a.kind);
    o.interlaced = a.interlaced;
    o.packed = a.packed;
    o.crlf = ends_crlf(a.names[0]);
    o.files = files_read(a);
    o.real = a.real;
    o.input_names = s.input_names;
    o.actual_names = s.actual_names;
    fftdata::fit_report r;
    try {
        r = fftdata::fit(frame_of(std::move(s.in)), frame_of(std::move(s.act)), o);
    } catch (const fftdata::error& e) {
        report_lines(e.what());
        return exit_trouble;
    }
    if (!r.plain.empty() && !a.quiet)
        report("warning: --fit: %s is %s, which most datapaths turn into the same words: none "
               "is told apart (fit on a tone or noise)",
               a.fit.c_str(),
               r.plain.c_str());
    if (a.quiet)
        return r.match ? 0 : 1;
    put_report(a.json ? fftdata::json(r) : fftdata::text(r));
    if (!out_flush_stdout())
        return exit_trouble;
    return r.match ? 0 : 1;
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
    // The datapath as fftcmp's options give it (their output shifts, width
    // and direction already in it).
    dp_values v;
    v.inverse = a.inverse;
    v.input_width = a.width;
    v.width = a.width;
    v.interlaced = a.interlaced;
    v.datapath = a.datapath;
    v.from_shift = false;
    v.preset = a.preset;
    std::optional<fftdata::stages_check> check;
    try {
        check = fftdata::calls::stages_of(v, n);
    } catch (const fftdata::error& e) {
        report("%s holds %s", set_names(xn, files).c_str(), e.what());
        return exit_trouble;
    }
    // Every memory of the datapath in each folder, and no more.
    const std::size_t count = check->stages();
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
    for (std::size_t s = 0; s <= count; ++s) {
        if (s > 0 && !load(s, check->width(s), "--stage-widths"))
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
        try {
            check->take(s, frame_of(std::move(x)), frame_of(std::move(act)));
        } catch (const fftdata::error& e) {
            report_lines(e.what());
            return exit_trouble;
        }
        x = {};
        act = {};
    }
    const bool pass = check->report().pass;
    if (a.quiet)
        return pass ? 0 : 1;
    put_report(a.json ? check->json(dirs[0], dirs[1]) : check->text(dirs[0], dirs[1]));
    if (!out_flush_stdout())
        return exit_trouble;
    return pass ? 0 : 1;
}

// The comparison of the sets through the library: against the expected
// words, or the ideal transform of the input; with the values of the frame
// shown where the page draws them.  false, reported, where refused.
bool compared(const cmp_request& a, sets& s, fftdata::comparison* c)
{
    fftdata::compare_options o;
    o.width = a.width;
    if (a.has_tolerance)
        o.tolerance = a.tolerance;
    if (a.has_min_snr)
        o.min_snr = a.min_snr;
    o.actual_bitrev = a.order == order_bitrev;
    o.inverse = a.inverse;
    o.shift = shift_name(a.shift);
    o.window = window_name(a.window);
    o.files = files_read(a);
    o.real = a.real;
    o.layout = static_cast<fftdata::real_layout>(a.bins);
    o.points = a.frames != 0 || a.points != 0 ? s.points : 0;
    o.exponents = s.exponents;
    o.input_names = s.input_names;
    o.expected_names = s.expected_names;
    o.actual_names = s.actual_names;
    o.values = !a.html.empty();
    try {
        *c = a.ideal.empty()
                 ? fftdata::compare(frame_of(std::move(s.act)), frame_of(std::move(s.x)), o)
                 : fftdata::compare_ideal(frame_of(std::move(s.act)), frame_of(std::move(s.in)), o);
    } catch (const fftdata::error& e) {
        report_lines(e.what());
        return false;
    }
    return true;
}

// --html: the page of the comparison, written whole beside its file and
// put in place once the report is out (page_commit); false, reported.
bool page_write(const cmp_request& a, const fftdata::comparison& c, out_file* html)
{
    if (page_is_read(a.html, c.files))
        return false;
    cmp_result r;
    stream_result st;
    summary_about about;
    fftdata::calls::report_of(c, &r, &st, &about);
    // The figures of the frame shown, whose values the page draws.
    if (c.frames > 0)
        r = st.each[c.shown];
    const fftdata::compared_values& v = *c.values;
    const bool ideal = c.ideal;
    const hint_input h = {ideal ? v.ideal_re.data() : nullptr,
                          ideal ? v.ideal_im.data() : nullptr,
                          ideal ? nullptr : v.expected.re.data(),
                          ideal ? nullptr : v.expected.im.data(),
                          v.actual.re.data(),
                          v.actual.im.data(),
                          v.actual.re.size(),
                          a.order == order_bitrev,
                          a.width};
    std::string text;
    // The actual files are the last operands: all of them against the
    // ideal, the second half against words.
    const auto operands = static_cast<std::size_t>(a.count);
    page_html(r, about, h, c.files.size() - (ideal ? operands : operands / 2), &text);
    html->name = a.html;
    out_file* const files[] = {html};
    proc_catch(out_remove_temps);
    if (!out_open(files, 1))
        return false;
    if (!out_write(html, text.data(), text.size())) {
        out_discard(files, 1);
        return false;
    }
    return true;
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

    if (a.quiet)
        progress_off();
    std::uint64_t bytes = progress_file_size(a.ideal.c_str()) + progress_file_size(a.fit.c_str()) +
                          progress_file_size(a.imag.c_str());
    for (int i = 0; i < a.count; ++i)
        bytes += progress_file_size(a.names[i].c_str());
    progress_begin_reading("reading", bytes);
    sets s;
    if (!load_all(a, &s))
        return exit_trouble;
    progress_end();
    if (!a.fit.empty())
        return fit(a, s);

    fftdata::comparison c;
    progress_begin("comparing", s.act.re.size());
    const bool ok = compared(a, s, &c);
    progress_end();
    if (!ok)
        return exit_trouble;
    const bool page = !a.html.empty();
    if (a.quiet && !page)
        return c.pass ? 0 : 1;

    // The page is written whole beside its file, and put in place once the
    // report is out.
    static out_file html;
    out_file* const files[] = {&html};
    if (page && !page_write(a, c, &html))
        return exit_trouble;
    if (!a.quiet)
        put_report(a.json ? fftdata::json(c) : fftdata::text(c));
    if (!out_flush_stdout()) {
        if (page)
            out_discard(files, 1);
        return exit_trouble;
    }
    if (page && !out_commit(files, 1))
        return exit_trouble;
    return c.pass ? 0 : 1;
}
