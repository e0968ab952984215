/*
 * Turns the result of a comparison, or of a search for the nearest datapath, into aligned text or
 * one line of JSON appended to the caller's string. The text goes through summary_rows, which
 * yields label and value pairs, and summary_text pads them into columns; summary_json builds its
 * object directly from the same result. Where summary_about names a stream, both hand over to the
 * stream's own functions, which in turn use fixed, json_string and json_list from here. Verdicts
 * are taken from the caller or from fit_verdict, not decided here.
 */
#include "compare/summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "compare/stream.h"

namespace {

const char* part_name(int part) { return part == 0 ? "real" : "imag"; }

std::string expected_of(const word_error& e, bool ideal)
{
    // The cast drops the decimals that to_string would give a double: an expected word prints as
    // 300, an ideal value as 0.500.
    return ideal ? fixed(e.expected, 3) : std::to_string(static_cast<long long>(e.expected));
}

std::string word_text(const word_error& e, bool ideal)
{
    // The bin is printed as stored, for a single comparison has no frames to split it by.
    return "bin " + std::to_string(e.bin) + " " + part_name(e.part) + ": expected " +
           expected_of(e, ideal) + ", actual " + std::to_string(e.actual);
}

// The share of the words that differ, in percent: the quotient is the
// correctly rounded double of 100 d / w, printed from that double.
double share_of(const cmp_result& r)
{
    // A bin has two words, so 3 points make 6, and 2 differing give 33.33. The product 100 d is
    // exact in a double while it stays below 2^53, which leaves the division as the one step that
    // rounds. No points give 0 instead of a division by zero.
    const double words = 2.0 * static_cast<double>(r.points);
    return words > 0.0 ? 100.0 * static_cast<double>(r.differ) / words : 0.0;
}

// A number of JSON, or null where it is infinite.
std::string number(double x, int digits) { return std::isinf(x) ? "null" : fixed(x, digits); }

std::string word_json(const word_error& e, bool ideal)
{
    return "{\"lsb\": " + fixed(e.lsb, 3) + ", \"bin\": " + std::to_string(e.bin) +
           ", \"part\": \"" + part_name(e.part) + "\", \"expected\": " + expected_of(e, ideal) +
           ", \"actual\": " + std::to_string(e.actual) + "}";
}

std::string string_json(const std::string& s) { return json_string(s); }

// A JSON list of items.
std::string list_json(const std::vector<std::string>& items)
{
    // The items must already be JSON text, as nothing is quoted here: 1 and 2 give [1, 2]. A
    // length above 1 means something follows the bracket, so a separator is due; no items give [].
    std::string l = "[";
    for (const std::string& item : items) {
        if (l.size() > 1)
            l += ", ";
        l += item;
    }
    return l + "]";
}

// "bin 11 (and 245)"; a bin its own mirror (0, N/2) alone.
std::string tone_bins(const spectral_result& t)
{
    return "bin " + std::to_string(t.bin) +
           (t.mirror != t.bin ? " (and " + std::to_string(t.mirror) + ")" : std::string());
}

std::string window_text(const spectral_result& t)
{
    if (t.window == window_none)
        return "no window: a coherent tone";
    // The clause on applying the window appears only when t.applied is set; gain and bandwidth are
    // given for a named window either way.
    return "window " + window_name(t.window) +
           (t.applied ? ", applied to both spectra: the tone is not coherent" : "") +
           " (coherent gain " + fixed(window_gain(t.window), 4) + ", noise bandwidth " +
           fixed(window_bandwidth(t.window), 4) + " bins)";
}

std::string harmonics_text(const spectral_result& t)
{
    if (t.harmonics.empty())
        return "no harmonic apart from the tone and DC";
    std::string s = "harmonics at bin";
    // Singular for one harmonic and plural for more: "harmonics at bin 22", "harmonics at bins 22,
    // 33".
    s += t.harmonics.size() > 1 ? "s " : " ";
    for (std::size_t i = 0; i < t.harmonics.size(); ++i)
        s += (i > 0 ? ", " : "") + std::to_string(t.harmonics[i]);
    return s;
}

// "expected 98.00 dB, actual 75.10 dB"
std::string both(double x, double a, const char* unit)
{
    return "expected " + fixed(x, 2) + " " + unit + ", actual " + fixed(a, 2) + " " + unit;
}

std::string side_json(const spectral_side& s)
{
    // The ratios and the floor go through number, so an infinite one becomes null; the spur is a
    // bin index and is printed as an integer.
    return "{\"sfdr_dbc\": " + number(s.sfdr, 2) + ", \"spur_bin\": " + std::to_string(s.spur) +
           ", \"thd_dbc\": " + number(s.thd, 2) + ", \"sinad_db\": " + number(s.sinad, 2) +
           ", \"enob\": " + number(s.enob, 2) + ", \"noise_floor_dbfs\": " + number(s.floor_db, 2) +
           "}";
}

}  // namespace

std::string json_string(const std::string& s)
{
    // An indent of -1 keeps the text on one line, and false leaves valid UTF-8 unescaped. The
    // replace handler matters because the default one throws on bytes that are not UTF-8, and a
    // file name may hold such bytes.
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_list(const std::vector<std::string>& items) { return list_json(items); }

std::string fixed(double x, int digits)
{
    if (std::isinf(x))
        return x > 0 ? "inf" : "-inf";
    // The largest finite double has 309 digits before the point; with a sign and the point that
    // leaves room for 89 decimals, so digits must stay within that.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, digits);
    // to_chars writes no terminating null, so r.ptr marks the end. Of the negative results,
    // -0.0004 at 3 digits becomes "-0.000", which holds nothing but the sign, zeros and the point,
    // and loses its sign; "-0.001" keeps it because of the 1.
    std::string s(buf, r.ptr);
    // A value that rounds to zero is printed without its sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::vector<summary_row> summary_rows(const cmp_result& r, const summary_about& s)
{
    // For a stream r is not read: the figures come from the stream's own result.
    if (s.stream != nullptr)
        return stream_rows(*s.stream, s);
    std::vector<summary_row> rows;
    // Rows are kept in the order they are added, which is the order of the printed report.
    const auto line = [&rows](const char* label, const std::string& text) {
        rows.push_back({label, text});
    };
    line("points", std::to_string(r.points));
    const std::size_t words = 2 * r.points;
    if (!s.ideal)
        line("differ",
             std::to_string(r.differ) + " of " + std::to_string(words) + " words (" +
                 fixed(share_of(r), 2) + " %)");
    line("max error", fixed(r.max.lsb, 3) + " LSB at " + word_text(r.max, s.ideal));
    line("rms error", fixed(r.rms, 3) + " LSB");
    line("SNR", fixed(r.snr, 2) + " dB");
    line("ENOB", fixed(r.enob, 2) + " bits");
    const spectral_result& t = s.spectral;
    // Without a tone the spectral rows are left out altogether, where the JSON has a null.
    if (t.tone) {
        line("tone", tone_bins(t) + ", " + harmonics_text(t) + "; " + window_text(t));
        line("SFDR",
             "expected " + fixed(t.expected.sfdr, 2) + " dBc (spur at bin " +
                 std::to_string(t.expected.spur) + "), actual " + fixed(t.actual.sfdr, 2) +
                 " dBc (spur at bin " + std::to_string(t.actual.spur) + ")");
        line("THD", both(t.expected.thd, t.actual.thd, "dBc"));
        line("SINAD", both(t.expected.sinad, t.actual.sinad, "dB"));
        line("tone ENOB", both(t.expected.enob, t.actual.enob, "bits"));
        line("floor", both(t.expected.floor_db, t.actual.floor_db, "dBFS"));
    }
    // The list holds the largest errors against the ideal and the first differing words otherwise.
    // The label is blanked after one row, so the later ones line up under it.
    const char* label = s.ideal ? "largest" : "first";
    for (const word_error& e : r.first) {
        line(label, word_text(e, s.ideal) + " (" + fixed(e.lsb, 3) + " LSB)");
        label = "";
    }
    for (const std::string& h : s.hints)
        line("hint", h);
    line("verdict", s.pass ? "pass" : "fail");
    return rows;
}

void summary_text(const cmp_result& r, const summary_about& s, std::string* out)
{
    // Each line led by its label, the values aligned after it.
    for (const summary_row& row : summary_rows(r, s)) {
        std::string l = row.label;
        // Pads to the column where values start. The longest labels, such as "max error", have 9
        // characters and so keep two blanks; one longer than 11 would be cut. An empty label
        // becomes 11 blanks.
        l.resize(11, ' ');
        *out += l + row.text + "\n";
    }
}

void summary_json(const cmp_result& r, const summary_about& s, std::string* out)
{
    if (s.stream != nullptr) {
        stream_json(*s.stream, s, out);
        // The stream's function appends a complete object of its own, so nothing may be added
        // after it.
        return;
    }
    std::vector<std::string> items;
    for (const std::string& f : s.files)
        items.push_back(string_json(f));
    std::string j = "{\"files\": " + list_json(items);
    j += ", \"ideal\": " + std::string(s.ideal ? "true" : "false");
    j += ", \"points\": " + std::to_string(r.points);
    j += ", \"words\": " + std::to_string(2 * r.points);
    // No count of differing words is given against the ideal, whose values have fractions that
    // whole words cannot match.
    if (!s.ideal) {
        j += ", \"differ\": " + std::to_string(r.differ);
        j += ", \"share\": " + fixed(share_of(r), 2);
    }
    j += ", \"max_error\": " + word_json(r.max, s.ideal);
    j += ", \"rms_error\": " + fixed(r.rms, 3);
    // A bit-exact result has an infinite SNR and ENOB, which number writes as null.
    j += ", \"snr_db\": " + number(r.snr, 2);
    j += ", \"enob\": " + number(r.enob, 2);
    items.clear();
    for (const word_error& e : r.first)
        items.push_back(word_json(e, s.ideal));
    // Against the ideal the list is of the largest errors, "largest"; it
    // is also "first", as before, for the scripts that read that.
    const std::string words_json = list_json(items);
    j += ", \"first\": " + words_json;
    if (s.ideal)
        j += ", \"largest\": " + words_json;
    // items is one buffer used for several lists, so it is cleared before each new one; words_json
    // already holds its own copy.
    items.clear();
    for (const std::string& h : s.hints)
        items.push_back(string_json(h));
    j += ", \"hints\": " + list_json(items);
    const spectral_result& t = s.spectral;
    if (t.tone) {
        items.clear();
        for (const std::size_t h : t.harmonics)
            items.push_back(std::to_string(h));
        j += ", \"spectral\": {\"window\": \"" + window_name(t.window) +
             "\", \"applied\": " + (t.applied ? "true" : "false") +
             ", \"coherent_gain\": " + fixed(window_gain(t.window), 4) +
             ", \"noise_bandwidth\": " + fixed(window_bandwidth(t.window), 4) +
             ", \"tone_bin\": " + std::to_string(t.bin) +
             ", \"mirror_bin\": " + std::to_string(t.mirror) +
             ", \"harmonics\": " + list_json(items) + ", \"expected\": " + side_json(t.expected) +
             ", \"actual\": " + side_json(t.actual) + "}";
    } else {
        // The key is kept with null, so the shape of the object does not depend on the tone.
        j += ", \"spectral\": null";
    }
    j += ", \"verdict\": \"" + std::string(s.pass ? "pass" : "fail") + "\"}\n";
    *out += j;
}

void summary_fit_text(const fit_result& r, std::size_t points, std::string* out)
{
    // These lines do not pass through summary_text, so their labels carry the padding to 11
    // characters themselves.
    std::string t = "points     " + std::to_string(points) + "\n";
    t += "tried      " + std::to_string(r.tried) + (r.tried == 1 ? " datapath\n" : " datapaths\n");
    // The counts right-aligned, the commands in one column.
    std::size_t digits = 1;
    // Finds the width of the widest count: for 0, 12 and 512 it is 3, and 0 is then led by two
    // blanks. As no count is wider than digits, the subtraction in the padding below cannot wrap.
    for (const fit_match& m : r.best)
        digits = std::max(digits, std::to_string(m.differ).size());
    const std::string of = " of " + std::to_string(r.words) + " words differ  ";
    for (std::size_t i = 0; i < r.best.size(); ++i) {
        std::string count = std::to_string(r.best[i].differ);
        count.insert(0, digits - count.size(), ' ');
        // The matches are printed in the order r.best has them, with the label on the first alone;
        // an empty list prints no such line.
        t += (i == 0 ? "nearest    " : "           ") + count + of + r.best[i].command + "\n";
    }
    t += std::string("verdict    ") + fit_verdict(r) + "\n";
    *out += t;
}

void summary_fit_json(const fit_result& r, std::size_t points,
                      const std::vector<std::string>& files, std::string* out)
{
    std::vector<std::string> items;
    items.reserve(files.size());
    for (const std::string& f : files)
        items.push_back(string_json(f));
    std::string j = "{\"files\": " + list_json(items);
    j += ", \"points\": " + std::to_string(points);
    j += ", \"words\": " + std::to_string(r.words);
    j += ", \"tried\": " + std::to_string(r.tried);
    items.clear();
    for (const fit_match& m : r.best)
        items.push_back("{\"differ\": " + std::to_string(m.differ) +
                        ", \"command\": " + string_json(m.command) + "}");
    j += ", \"nearest\": " + list_json(items);
    // A null pointer leaves the key out. The test must come before string_json, since a
    // std::string cannot be made from a null pointer.
    if (r.plain != nullptr)
        j += ", \"plain\": " + string_json(r.plain);
    j += ", \"verdict\": \"" + std::string(fit_verdict(r)) + "\"}\n";
    *out += j;
}
