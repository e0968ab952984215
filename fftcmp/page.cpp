#include "page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "arith/dd.h"

namespace {

// The expected values, words or doubles, as doubles.
template <typename T> struct expected {
    const T* re;
    const T* im;
};

// Text and attribute values of HTML: the five characters that mean
// something there escaped, every other byte as it is.
std::string esc(const std::string& s)
{
    std::string e;
    for (const char c : s) {
        switch (c) {
        case '&':
            e += "&amp;";
            break;
        case '<':
            e += "&lt;";
            break;
        case '>':
            e += "&gt;";
            break;
        case '"':
            e += "&quot;";
            break;
        case '\'':
            e += "&#39;";
            break;
        default:
            e += c;
        }
    }
    return e;
}

// A coordinate of the pictures: a tenth of a pixel, printed from the
// double itself, so the page is the same on every platform.
std::string px(double v) { return fixed(v, 1); }

// The colours of the pictures, which the browser test finds in its
// screenshot.
const char* const blue = "#1f4e9c";    // the expected values
const char* const orange = "#e4572e";  // the actual ones
const char* const green = "#2a9d55";   // the error of each bin
const char* const purple = "#7b47a1";  // the distribution of the errors

// A picture's frame: the SVG of width x height pixels, the plot inside its
// margins.
struct frame {
    double width = 940.0;
    double height = 270.0;
    double left = 70.0;
    double right = 40.0;
    double top = 14.0;
    double bottom = 40.0;
    double x0() const { return left; }
    double x1() const { return width - right; }
    double y0() const { return top; }
    double y1() const { return height - bottom; }
};

// The largest power of ten at most v > 0, as products of ten or their
// quotients, each correctly rounded, so the same on every platform.
double decade(double v)
{
    double p = 1.0;
    if (v >= 1.0) {
        while (p * 10.0 <= v)
            p *= 10.0;
        return p;
    }
    double q = 1.0;
    for (int k = 0; k < 300 && 1.0 / q > v; ++k)
        q *= 10.0;
    return 1.0 / q;
}

// The least of m times decade(v) at least v, for m of the list, which
// ends in 10.
template <std::size_t count> double step_up(double v, const double (&m)[count])
{
    const double p = decade(v);
    for (const double f : m)
        if (f * p >= v)
            return f * p;
    return 10.0 * p;
}

// A width of bars: 1, 2 or 5 times a power of ten.
double nice(double v)
{
    const double m[] = {1.0, 2.0, 5.0, 10.0};
    return step_up(v, m);
}

// The top of an axis of values up to v: its quarters round figures too.
double axis_top(double v)
{
    const double m[] = {1.0, 1.2, 1.6, 2.0, 2.4, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
    return step_up(v, m);
}

// Decimals enough to show the multiples of step exactly (at most 6).
int decimals_of(double step)
{
    int d = 0;
    double s = step;
    while (d < 6 && std::fabs(s - std::round(s)) > 1e-9 * std::max(1.0, s)) {
        s *= 10.0;
        ++d;
    }
    return d;
}

void svg_begin(const frame& f, const std::string& label, std::string* out)
{
    *out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(f.width) + "\" height=\"" +
            px(f.height) + "\" viewBox=\"0 0 " + px(f.width) + " " + px(f.height) +
            "\" role=\"img\" aria-label=\"" + esc(label) + "\">\n";
    *out += "<rect x=\"" + px(f.x0()) + "\" y=\"" + px(f.y0()) + "\" width=\"" +
            px(f.x1() - f.x0()) + "\" height=\"" + px(f.y1() - f.y0()) +
            "\" fill=\"#fbfbfb\" stroke=\"#999\"/>\n";
}

void text_at(double x, double y, const char* anchor, const std::string& t, std::string* out)
{
    *out += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"" + anchor + "\">" +
            esc(t) + "</text>\n";
}

// A tick and its label on the y axis at y, with a grid line.
void y_tick(const frame& f, double y, const std::string& t, std::string* out)
{
    *out += "<line x1=\"" + px(f.x0()) + "\" y1=\"" + px(y) + "\" x2=\"" + px(f.x1()) + "\" y2=\"" +
            px(y) + "\" stroke=\"#e2e2e2\"/>\n";
    text_at(f.x0() - 6.0, y + 4.0, "end", t, out);
}

void x_tick(const frame& f, double x, const std::string& t, std::string* out)
{
    *out += "<line x1=\"" + px(x) + "\" y1=\"" + px(f.y1()) + "\" x2=\"" + px(x) + "\" y2=\"" +
            px(f.y1() + 5.0) + "\" stroke=\"#999\"/>\n";
    text_at(x, f.y1() + 18.0, "middle", t, out);
}

void axis_names(const frame& f, const std::string& x, const std::string& y, std::string* out)
{
    text_at((f.x0() + f.x1()) / 2.0, f.height - 4.0, "middle", x, out);
    *out += "<text transform=\"translate(14 " + px((f.y0() + f.y1()) / 2.0) +
            ") rotate(-90)\" text-anchor=\"middle\">" + esc(y) + "</text>\n";
}

// The bins' ticks: 0, N/4, N/2, 3N/4 and N, at the columns that hold them.
void bin_ticks(const frame& f, std::size_t n, std::string* out)
{
    for (std::size_t q = 0; q <= 4; ++q) {
        const std::size_t k = n * q / 4;
        const double x =
            f.x0() + (f.x1() - f.x0()) * static_cast<double>(k) / static_cast<double>(n);
        x_tick(f, x, std::to_string(k), out);
    }
}

// A line through the columns' values, given as heights in pixels.
void polyline(const frame& f, const std::vector<double>& ys, const char* colour, double stroke,
              std::string* out)
{
    const double step = (f.x1() - f.x0()) / static_cast<double>(ys.size());
    *out += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" +
            px(stroke) + "\" stroke-linejoin=\"round\" points=\"";
    for (std::size_t c = 0; c < ys.size(); ++c) {
        if (c > 0)
            *out += ' ';
        *out += px(f.x0() + step * (static_cast<double>(c) + 0.5)) + "," + px(ys[c]);
    }
    *out += "\"/>\n";
}

// The columns of a picture: c of them, column i holding bins
// [i n / c, (i + 1) n / c).
std::size_t columns_of(std::size_t n) { return std::min(n, page_columns); }

std::size_t first_bin(std::size_t i, std::size_t n, std::size_t c) { return i * n / c; }

// The largest value of each column, of f(k) over its bins.
template <typename F> std::vector<double> column_tops(std::size_t n, F f)
{
    const std::size_t c = columns_of(n);
    std::vector<double> tops(c, 0.0);
    for (std::size_t i = 0; i < c; ++i) {
        const std::size_t end = first_bin(i + 1, n, c);
        for (std::size_t k = first_bin(i, n, c); k < end; ++k)
            tops[i] = std::max(tops[i], f(k));
    }
    return tops;
}

std::string column_note(std::size_t n)
{
    const std::size_t c = columns_of(n);
    if (c == n)
        return "one point a bin";
    return std::to_string(n) + " bins in " + std::to_string(c) +
           " columns, each the largest of its bins";
}

// Both spectra in dB of full scale, 2^(W-1): the expected values in blue,
// the actual ones in orange beneath them, so that where they agree the
// orange shows as a border.  Powers below a quarter of an LSB are drawn at
// the floor.
// The spectral figures' bins marked in the spectra: a dashed line at the
// tone, its mirror and each harmonic, named above the plot, and the actual
// output's largest spur.
void marks(const frame& f, std::size_t n, const spectral_result& t, std::string* out)
{
    if (!t.tone)
        return;
    const auto at = [&](std::size_t k, const std::string& name, const char* colour) {
        const double xk =
            f.x0() + (f.x1() - f.x0()) * (static_cast<double>(k) + 0.5) / static_cast<double>(n);
        *out += "<line x1=\"" + px(xk) + "\" y1=\"" + px(f.y0()) + "\" x2=\"" + px(xk) +
                "\" y2=\"" + px(f.y1()) + "\" stroke=\"" + colour +
                "\" stroke-dasharray=\"2 3\" class=\"mark\"/>\n";
        text_at(xk, f.y0() + 10.0, "middle", name, out);
    };
    at(t.bin, "tone", "#888");
    if (t.mirror != t.bin)
        at(t.mirror, "tone", "#888");
    for (std::size_t i = 0; i < t.harmonics.size(); ++i)
        at(t.harmonics[i], "h" + std::to_string(i + 2), "#888");
    at(t.actual.spur, "spur", "#c00");
}

template <typename T>
void spectra(const hint_input& v, const expected<T>& x, const spectral_result& t, std::string* out)
{
    const std::size_t n = v.n;
    const auto px_of = [&](std::size_t k) {
        const auto r = static_cast<double>(x.re[k]);
        const auto i = static_cast<double>(x.im[k]);
        return r * r + i * i;
    };
    const auto pa_of = [&](std::size_t k) {
        const auto r = static_cast<double>(v.are[k]);
        const auto i = static_cast<double>(v.aim[k]);
        return r * r + i * i;
    };
    const std::vector<double> ex = column_tops(n, px_of);
    const std::vector<double> ac = column_tops(n, pa_of);
    const double full = std::ldexp(1.0, 2 * (v.width - 1));  // full scale's power
    const auto db = [full](double p) { return 10.0 * log10_of(p / full); };
    // The floor a tenth of a decade under a quarter LSB's power, and the
    // top the next ten dB above the largest power (0 dB at the least).
    const double floor_db = 10.0 * std::floor(db(1.0 / 16.0) / 10.0);
    double peak = 0.0;
    for (std::size_t c = 0; c < ex.size(); ++c)
        peak = std::max({peak, ex[c], ac[c]});
    const double top_db = peak > full ? 10.0 * std::ceil(db(peak) / 10.0) : 0.0;
    const frame f;
    const auto y_of = [&](double p) {
        const double d = p > 0.0 ? std::max(db(p), floor_db) : floor_db;
        return f.y0() + (f.y1() - f.y0()) * (top_db - d) / (top_db - floor_db);
    };
    svg_begin(f, "both spectra in dB of full scale", out);
    const double span = top_db - floor_db;
    const double step = span > 120.0 ? 40.0 : 20.0;
    // Ticks every step from the top down to the floor, both multiples of
    // ten dB.
    const auto ticks = static_cast<int>(std::floor(span / step + 1e-9));
    for (int i = 0; i <= ticks; ++i) {
        const double d = top_db - step * i;
        y_tick(f, f.y0() + (f.y1() - f.y0()) * (top_db - d) / span, fixed(d, 0), out);
    }
    bin_ticks(f, n, out);
    std::vector<double> ya(ac.size());
    std::vector<double> yx(ex.size());
    for (std::size_t c = 0; c < ac.size(); ++c) {
        ya[c] = y_of(ac[c]);
        yx[c] = y_of(ex[c]);
    }
    polyline(f, ya, orange, 3.0, out);
    polyline(f, yx, blue, 1.2, out);
    marks(f, n, t, out);
    axis_names(f, "bin (" + column_note(n) + ")", "dB of full scale", out);
    *out += "<text x=\"" + px(f.x1() - 8.0) + "\" y=\"" + px(f.y0() + 18.0) +
            "\" text-anchor=\"end\"><tspan fill=\"" + blue +
            "\">&#9644; expected</tspan> <tspan fill=\"" + orange +
            "\">&#9644; actual</tspan></text>\n";
    *out += "</svg>\n";
}

// The error of each bin, |actual - expected| of the complex value, in LSB.
template <typename T> void bin_errors(const hint_input& v, const expected<T>& x, std::string* out)
{
    const std::size_t n = v.n;
    const std::vector<double> tops = column_tops(n, [&](std::size_t k) {
        const double r = static_cast<double>(v.are[k]) - static_cast<double>(x.re[k]);
        const double i = static_cast<double>(v.aim[k]) - static_cast<double>(x.im[k]);
        return r * r + i * i;
    });
    double peak = 0.0;
    for (const double t : tops)
        peak = std::max(peak, t);
    const double top = peak > 0.0 ? axis_top(std::sqrt(peak)) : 1.0;
    const frame f;
    svg_begin(f, "the error of each bin in LSB", out);
    const int digits = decimals_of(top / 4.0);
    for (int q = 0; q <= 4; ++q)
        y_tick(f, f.y1() - (f.y1() - f.y0()) * q / 4.0, fixed(top * q / 4.0, digits), out);
    bin_ticks(f, n, out);
    std::vector<double> ys(tops.size());
    for (std::size_t c = 0; c < tops.size(); ++c)
        ys[c] = f.y1() - (f.y1() - f.y0()) * std::sqrt(tops[c]) / top;
    polyline(f, ys, green, 1.5, out);
    if (peak == 0.0)
        text_at((f.x0() + f.x1()) / 2.0, f.y1() - 24.0, "middle", "no error: bit-exact", out);
    axis_names(f, "bin (" + column_note(n) + ")", "|actual - expected|, LSB", out);
    *out += "</svg>\n";
}

// The distribution of the 2N words' errors, actual - expected, in bars of
// a width of 1, 2 or 5 times a power of ten (at least 1 LSB against words,
// whose errors are whole), some 50 from the least error to the largest (0
// always among them), the counts on a scale of decades.
template <typename T>
void distribution(const hint_input& v, const expected<T>& x, bool whole, std::string* out)
{
    const std::size_t n = v.n;
    const auto error = [&](std::size_t k, int part) {
        return part == 0 ? static_cast<double>(v.are[k]) - static_cast<double>(x.re[k])
                         : static_cast<double>(v.aim[k]) - static_cast<double>(x.im[k]);
    };
    double lo = 0.0;
    double hi = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        for (int part = 0; part < 2; ++part) {
            lo = std::min(lo, error(k, part));
            hi = std::max(hi, error(k, part));
        }
    double w = hi > lo ? nice((hi - lo) / 50.0) : 1.0;
    if (whole)
        w = std::max(w, 1.0);
    const auto bar = [w](double e) { return static_cast<std::int64_t>(std::floor(e / w + 0.5)); };
    const std::int64_t first = bar(lo);
    const std::int64_t last = bar(hi);
    std::vector<std::uint64_t> count(static_cast<std::size_t>(last - first + 1), 0);
    for (std::size_t k = 0; k < n; ++k)
        for (int part = 0; part < 2; ++part)
            ++count[static_cast<std::size_t>(bar(error(k, part)) - first)];
    std::uint64_t most = 1;
    for (const std::uint64_t c : count)
        most = std::max(most, c);
    int decades = 1;
    for (std::uint64_t p = 10; p < most && decades < 20; p *= 10)
        ++decades;
    const frame f;
    // A count c stands log10(c) - log10(1/2) decades above the floor, so
    // that a bar of one word still shows.
    const double low = log10_of(0.5);
    const auto y_of = [&](double c) {
        return f.y1() - (f.y1() - f.y0()) * (log10_of(c) - low) / (decades - low);
    };
    svg_begin(f, "the distribution of the errors of the words", out);
    double p = 1.0;
    for (int d = 0; d <= decades; ++d, p *= 10.0)
        y_tick(f, y_of(p), fixed(p, 0), out);
    const double bw = (f.x1() - f.x0()) / static_cast<double>(count.size());
    for (std::size_t i = 0; i < count.size(); ++i) {
        if (count[i] == 0)
            continue;
        const double y = y_of(static_cast<double>(count[i]));
        *out += "<rect x=\"" + px(f.x0() + bw * (static_cast<double>(i) + 0.1)) + "\" y=\"" +
                px(y) + "\" width=\"" + px(0.8 * bw) + "\" height=\"" + px(f.y1() - y) +
                "\" fill=\"" + purple + "\"/>\n";
    }
    // A line at 0, where a bias shows as the bars' offset from it.
    const double zero = f.x0() + bw * (static_cast<double>(-first) + 0.5);
    *out += "<line x1=\"" + px(zero) + "\" y1=\"" + px(f.y0()) + "\" x2=\"" + px(zero) +
            "\" y2=\"" + px(f.y1()) + "\" stroke=\"#666\" stroke-dasharray=\"4 3\"/>\n";
    // Ticks at 0 and at the outermost bars, where these lie a tenth of the
    // width from 0 or farther.
    const int digits = decimals_of(w);
    const auto span = static_cast<double>(last - first);
    std::vector<std::int64_t> marks = {0};
    for (const std::int64_t m : {first, last})
        if (m != 0 && std::fabs(static_cast<double>(m)) >= span / 10.0)
            marks.push_back(m);
    for (const std::int64_t m : marks) {
        const double xc = f.x0() + bw * (static_cast<double>(m - first) + 0.5);
        x_tick(f, xc, fixed(static_cast<double>(m) * w, digits), out);
    }
    axis_names(f,
               "actual - expected of each word, LSB (bars of " + fixed(w, digits) + " LSB)",
               "words",
               out);
    *out += "</svg>\n";
}

const char style[] = "body{font-family:sans-serif;color:#222;max-width:980px;margin:1.5em auto;"
                     "padding:0 1em}"
                     "h1{font-size:1.4em;margin:0 0 .3em}h2{font-size:1.1em;margin:1.4em 0 .4em}"
                     ".verdict{padding:.1em .5em;border-radius:.3em}"
                     ".pass{background:#d8f3dc;color:#14532d}.fail{background:#ffd6d6;"
                     "color:#7f1d1d}"
                     "table{border-collapse:collapse}td{padding:.1em .8em .1em 0;"
                     "vertical-align:top}"
                     "td.label{color:#555;white-space:nowrap}td.text{font-family:monospace}"
                     "p.note{color:#555;margin:.3em 0 0}p.files{color:#555}"
                     "svg{display:block;max-width:100%;height:auto;font-size:12px;fill:#333}";

// The names of files[from, to), a comma between them.
std::string names(const std::vector<std::string>& files, std::size_t from, std::size_t to)
{
    std::string s;
    for (std::size_t i = from; i < to && i < files.size(); ++i) {
        if (i > from)
            s += ", ";
        s += files[i];
    }
    return s;
}

template <typename T>
void page_of(const cmp_result& r, const summary_about& s, const hint_input& v,
             std::size_t actual_from, const expected<T>& x, std::string* out)
{
    const char* verdict = s.pass ? "pass" : "fail";
    const std::string files = names(s.files, 0, s.files.size());
    *out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing of the page is fetched: no script, no style sheet, no image
    // runs or loads, whatever a file name holds.
    *out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'\">\n";
    *out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    *out += "<title>fftcmp: " + std::string(verdict) + ", " + esc(files) + "</title>\n";
    *out += "<style>" + std::string(style) + "</style>\n</head>\n<body>\n";
    *out += "<h1>fftcmp <span class=\"verdict " + std::string(verdict) + "\">" + verdict +
            "</span></h1>\n";
    *out +=
        "<p class=\"files\">expected: " + std::string(s.ideal ? "the ideal transform of " : "") +
        esc(names(s.files, 0, actual_from)) +
        "<br>actual: " + esc(names(s.files, actual_from, s.files.size())) + "</p>\n";
    *out += "<table class=\"report\">\n";
    for (const summary_row& row : summary_rows(r, s))
        *out += "<tr><td class=\"label\">" + esc(row.label) + "</td><td class=\"text\">" +
                esc(row.text) + "</td></tr>\n";
    *out += "</table>\n";
    *out += "<h2>Both spectra</h2>\n";
    spectra(v, x, s.spectral, out);
    *out += "<p class=\"note\">|X[k]|&#178; of the expected values and of the actual ones, in "
            "dB of full scale (2^" +
            std::to_string(v.width - 1) + " LSB); " + column_note(v.n) +
            (s.spectral.tone ? "; dashed: the tone, its harmonics (h2 to h6) and, in red, the "
                               "actual output's largest spur"
                             : "") +
            ".</p>\n";
    *out += "<h2>The error of each bin</h2>\n";
    bin_errors(v, x, out);
    *out += "<p class=\"note\">|actual &#8722; expected| of each bin's complex value, in LSB "
            "(the report's errors are those of single words, the real or the imaginary part); " +
            column_note(v.n) + ".</p>\n";
    *out += "<h2>The distribution of the errors</h2>\n";
    distribution(v, x, !s.ideal, out);
    *out += "<p class=\"note\">actual &#8722; expected of each of the " + std::to_string(2 * v.n) +
            " words, real and imaginary parts, in LSB; counts on a scale of decades.</p>\n";
    *out += "</body>\n</html>\n";
}

}  // namespace

void page_html(const cmp_result& r, const summary_about& s, const hint_input& v,
               std::size_t actual_from, std::string* out)
{
    if (v.xwre != nullptr)
        page_of(r, s, v, actual_from, expected<std::int32_t>{v.xwre, v.xwim}, out);
    else
        page_of(r, s, v, actual_from, expected<double>{v.xre, v.xim}, out);
}
