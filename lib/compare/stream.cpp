/*
 * Compares a stream of equal frames twice over, once as a single run of words and once frame by
 * frame, and renders the outcome as report rows or JSON. stream_words or stream_ideal comes first
 * and fills the figures in stream_result; stream_passes must follow, since the verdicts it stores
 * are what stream_shown, stream_rows and stream_json read. Bins in the whole comparison count on
 * through the stream and are split into frame and bin when printed, while bins in a frame's own
 * result start at 0.
 */
#include "compare/stream.h"

#include <cmath>

namespace {

// The frames of a set: words first to first + n of each part.
word_set slice(const word_set& s, std::size_t first, std::size_t n)
{
    // Iterator offsets are signed, hence the casts. The range first to first + n must lie inside
    // both parts, as nothing here clips it; the words are copied into a new set.
    const auto at = static_cast<std::ptrdiff_t>(first);
    const auto end = at + static_cast<std::ptrdiff_t>(n);
    return {{s.re.begin() + at, s.re.begin() + end}, {s.im.begin() + at, s.im.begin() + end}};
}

const char* part_name(int part) { return part == 0 ? "real" : "imag"; }

std::string expected_of(const word_error& e, bool ideal)
{
    // An ideal value has a fraction and gets three decimals. An expected word is a whole number
    // held in a double, and without the cast to_string would print 300 as 300.000000.
    return ideal ? fixed(e.expected, 3) : std::to_string(static_cast<long long>(e.expected));
}

// A word of the stream: its frame, bin and part.
std::string word_text(const word_error& e, std::size_t points, bool ideal)
{
    // e.bin counts through the whole stream: with 8 points, 19 is frame 2 (19 / 8), bin 3 (19 %
    // 8). points is the divisor and so must not be 0.
    return "frame " + std::to_string(e.bin / points) + " bin " + std::to_string(e.bin % points) +
           " " + part_name(e.part) + ": expected " + expected_of(e, ideal) + ", actual " +
           std::to_string(e.actual);
}

// JSON has no infinity, so an infinite figure becomes null instead of the "inf" that fixed gives.
std::string number(double x, int digits) { return std::isinf(x) ? "null" : fixed(x, digits); }

// A word as JSON; of the stream (points > 0) with its frame.
std::string word_json(const word_error& e, std::size_t points, bool ideal)
{
    std::string j = "{\"lsb\": " + fixed(e.lsb, 3);
    // points of 0 marks a word from a frame's own comparison: its bin is already relative to the
    // frame, so it is printed as it stands and no frame key is added.
    if (points > 0)
        j += ", \"frame\": " + std::to_string(e.bin / points);
    j += ", \"bin\": " + std::to_string(points > 0 ? e.bin % points : e.bin) + ", \"part\": \"" +
         part_name(e.part) + "\", \"expected\": " + expected_of(e, ideal) +
         ", \"actual\": " + std::to_string(e.actual) + "}";
    return j;
}

double share_of(std::uint64_t differ, std::size_t words)
{
    // An empty comparison gives 0 percent instead of dividing by zero; 2 of 6 words give 33.33
    // once printed.
    return words > 0 ? 100.0 * static_cast<double>(differ) / static_cast<double>(words) : 0.0;
}

// The frames that fail.
std::vector<std::size_t> failing(const stream_result& r)
{
    // Reads r.pass, so stream_passes must have run. The indices come out ascending, which lets
    // callers take front() as the first failing frame.
    std::vector<std::size_t> f;
    for (std::size_t i = 0; i < r.frames; ++i)
        if (!r.pass[i])
            f.push_back(i);
    return f;
}

// A frame's figures in a line.
std::string frame_text(const stream_result& r, std::size_t f, bool ideal)
{
    // Bins in r.each are relative to the frame, so c.max.bin is printed without dividing. The
    // total is 2 * points because a bin has a real and an imaginary word.
    const cmp_result& c = r.each[f];
    std::string t = std::to_string(f) + ": ";
    if (!ideal)
        t += std::to_string(c.differ) + " of " + std::to_string(2 * r.points) + " words differ, ";
    return t + "max error " + fixed(c.max.lsb, 3) + " LSB at bin " + std::to_string(c.max.bin) +
           " " + part_name(c.max.part) + ", rms " + fixed(c.rms, 3) + " LSB, SNR " +
           fixed(c.snr, 2) + " dB";
}

}  // namespace

void stream_words(const word_set& x, const word_set& a, std::size_t points, stream_result* r)
{
    // The number of frames comes from the actual words, and the division counts whole frames only.
    // The expected set must reach at least as far, since it is sliced at the same places. pass is
    // not touched here, so verdicts from an earlier use of r stay until stream_passes runs.
    r->points = points;
    r->frames = points > 0 ? a.re.size() / points : 0;
    compare_words(x, a, &r->all);
    // Fresh results replace those of an earlier call, so r can be used again.
    r->each.assign(r->frames, {});
    for (std::size_t f = 0; f < r->frames; ++f)
        compare_words(slice(x, f * points, points), slice(a, f * points, points), &r->each[f]);
}

void stream_ideal(const std::vector<double>& yre, const std::vector<double>& yim, const word_set& a,
                  std::size_t points, stream_result* r)
{
    r->points = points;
    r->frames = points > 0 ? a.re.size() / points : 0;
    compare_ideal(yre, yim, a, &r->all);
    r->each.assign(r->frames, {});
    for (std::size_t f = 0; f < r->frames; ++f) {
        // The ideal values are plain vectors rather than a word_set, so the frame is cut out by
        // hand: frame 2 of 8 points is values 16 up to, not including, 24.
        const auto at = static_cast<std::ptrdiff_t>(f * points);
        const auto end = at + static_cast<std::ptrdiff_t>(points);
        compare_ideal({yre.begin() + at, yre.begin() + end},
                      {yim.begin() + at, yim.begin() + end},
                      slice(a, f * points, points),
                      &r->each[f]);
    }
}

bool stream_passes(stream_result* r, double tolerance, bool has_min_snr, double min_snr)
{
    // Sized anew from frames, so a second call with another tolerance starts clean.
    r->pass.assign(r->frames, true);
    bool all = true;
    for (std::size_t f = 0; f < r->frames; ++f) {
        r->pass[f] = cmp_passes(r->each[f], tolerance, has_min_snr, min_snr);
        // The loop goes on after a failure because every frame needs its own verdict. The figures
        // over the whole stream play no part, and a stream of no frames passes.
        all = all && r->pass[f];
    }
    return all;
}

std::size_t stream_shown(const stream_result& r)
{
    for (std::size_t f = 0; f < r.frames; ++f)
        if (!r.pass[f])
            return f;
    // 0 comes back both when frame 0 fails and when none does, so the result cannot tell whether
    // there was a failure.
    return 0;
}

std::vector<summary_row> stream_rows(const stream_result& r, const summary_about& s)
{
    std::vector<summary_row> rows;
    const auto line = [&rows](const char* label, const std::string& text) {
        rows.push_back({label, text});
    };
    const cmp_result& all = r.all;
    line("points", std::to_string(r.points));
    const std::vector<std::size_t> fail = failing(r);
    // The verb agrees with the count of failing frames: "8, 1 differs" or "8, 3 differ", and
    // "fails" or "fail" against the ideal.
    std::string frames = std::to_string(r.frames) + ", " + std::to_string(fail.size()) +
                         (s.ideal ? (fail.size() == 1 ? " fails" : " fail")
                                  : (fail.size() == 1 ? " differs" : " differ"));
    if (!s.ideal && all.differ > 0) {
        // The test on differ stands before front(), which must not be called on an empty list.
        const word_error& e = all.first.front();
        // Words are numbered real then imaginary within a frame: with 8 points, stream bin 19 and
        // part 1 give frame 2, word 2 * 3 + 1 = 7, bin 3 imag.
        frames += ": the first frame " + std::to_string(e.bin / r.points) + ", word " +
                  std::to_string(2 * (e.bin % r.points) + static_cast<std::size_t>(e.part)) +
                  " (bin " + std::to_string(e.bin % r.points) + " " + part_name(e.part) + ")";
    } else if (!fail.empty()) {
        frames += ": the first frame " + std::to_string(fail.front());
    }
    line("frames", frames);
    // all.points covers the whole stream, not one frame: 4 frames of 8 points make 32 bins and 64
    // words.
    const std::size_t words = 2 * all.points;
    if (!s.ideal)
        line("differ",
             std::to_string(all.differ) + " of " + std::to_string(words) + " words (" +
                 fixed(share_of(all.differ, words), 2) + " %)");
    line("max error", fixed(all.max.lsb, 3) + " LSB at " + word_text(all.max, r.points, s.ideal));
    line("rms error", fixed(all.rms, 3) + " LSB");
    line("SNR", fixed(all.snr, 2) + " dB");
    line("ENOB", fixed(all.enob, 2) + " bits");
    // The label goes on the first row and is then blanked, so the rows after it read as a
    // continuation.
    const char* label = s.ideal ? "largest" : "first";
    for (const word_error& e : all.first) {
        line(label, word_text(e, r.points, s.ideal) + " (" + fixed(e.lsb, 3) + " LSB)");
        label = "";
    }
    label = "frame";
    for (std::size_t i = 0; i < fail.size() && i < listed; ++i) {
        line(label, frame_text(r, fail[i], s.ideal));
        label = "";
    }
    // The guard also keeps the unsigned subtraction from wrapping when fewer than listed frames
    // fail.
    if (fail.size() > listed)
        line("", "... " + std::to_string(fail.size() - listed) + " more");
    for (const std::string& h : s.hints)
        line("hint", h);
    // The verdict is the caller's s.pass, not worked out again from r.pass.
    line("verdict", s.pass ? "pass" : "fail");
    return rows;
}

void stream_json(const stream_result& r, const summary_about& s, std::string* out)
{
    const cmp_result& all = r.all;
    std::vector<std::string> items;
    for (const std::string& f : s.files)
        items.push_back(json_string(f));
    // The object is built whole in j and appended to out in one step at the end. File names and
    // hints go through json_string, since they may hold quotes or backslashes.
    std::string j = "{\"files\": " + json_list(items);
    j += ", \"ideal\": " + std::string(s.ideal ? "true" : "false");
    j += ", \"points\": " + std::to_string(r.points);
    j += ", \"frames\": " + std::to_string(r.frames);
    j += ", \"words\": " + std::to_string(2 * all.points);
    if (!s.ideal) {
        j += ", \"differ\": " + std::to_string(all.differ);
        j += ", \"share\": " + fixed(share_of(all.differ, 2 * all.points), 2);
    }
    j += ", \"max_error\": " + word_json(all.max, r.points, s.ideal);
    j += ", \"rms_error\": " + fixed(all.rms, 3);
    j += ", \"snr_db\": " + number(all.snr, 2);
    j += ", \"enob\": " + number(all.enob, 2);
    items.clear();
    for (const word_error& e : all.first)
        items.push_back(word_json(e, r.points, s.ideal));
    // Rendered once because two keys may carry it, and before items is cleared for other uses.
    const std::string words_json = json_list(items);
    j += ", \"first\": " + words_json;
    if (s.ideal)
        j += ", \"largest\": " + words_json;
    const std::vector<std::size_t> fail = failing(r);
    j += ", \"frames_failed\": " + std::to_string(fail.size());
    if (!s.ideal && all.differ > 0) {
        const word_error& e = all.first.front();
        j += ", \"first_difference\": {\"frame\": " + std::to_string(e.bin / r.points) +
             ", \"word\": " +
             std::to_string(2 * (e.bin % r.points) + static_cast<std::size_t>(e.part)) +
             ", \"bin\": " + std::to_string(e.bin % r.points) + ", \"part\": \"" +
             part_name(e.part) + "\"}";
    } else {
        // The key stays present with null, so a reader need not test for it.
        j += ", \"first_difference\": null";
    }
    items.clear();
    // Passing frames are listed too, and without the limit that the text rows have.
    for (std::size_t f = 0; f < r.frames; ++f) {
        const cmp_result& c = r.each[f];
        std::string e = "{\"frame\": " + std::to_string(f);
        if (!s.ideal)
            e += ", \"differ\": " + std::to_string(c.differ);
        // Passing 0 leaves out the frame key, which the enclosing object already has.
        e += ", \"max_error\": " + word_json(c.max, 0, s.ideal);
        e += ", \"rms_error\": " + fixed(c.rms, 3);
        e += ", \"snr_db\": " + number(c.snr, 2);
        e += ", \"enob\": " + number(c.enob, 2);
        e += ", \"verdict\": \"" + std::string(r.pass[f] ? "pass" : "fail") + "\"}";
        items.push_back(e);
    }
    j += ", \"per_frame\": " + json_list(items);
    items.clear();
    for (const std::string& h : s.hints)
        items.push_back(json_string(h));
    j += ", \"hints\": " + json_list(items);
    j += ", \"verdict\": \"" + std::string(s.pass ? "pass" : "fail") + "\"}\n";
    *out += j;
}
