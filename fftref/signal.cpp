/*
 * Loads the words of a signal into a real and an imaginary vector and refuses counts that do not
 * fit the request. The limit on the words is worked out first, so that reading can stop early. The
 * real file is then read, split if it is packed, and its count checked, before the imaginary part
 * is read or filled with zeros.
 */
#include "signal.h"

#include "files/report.h"

std::string plural(std::size_t n, const char* what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Takes the words of one part, not of both: 1024 words with 256 points under frames_all give 4
// frames.
std::int64_t frames_of(const signal_files& s, std::size_t words)
{
    if (s.frames == 0)
        return 1;
    if (s.frames > 0)
        return s.frames;
    return static_cast<std::int64_t>(words) / s.points;
}

bool read_signal(const signal_files& s, std::vector<std::int32_t>* re,
                 std::vector<std::int32_t>* im)
{
    // frames_all is -1, so a stream is tested with != 0; > 0 means that the number of frames was
    // given.
    const bool stream = s.frames != 0;
    const bool given = s.points > 0 && !stream;
    const bool both = stream && s.points > 0 && s.frames > 0;
    const std::string beyond =
        given    ? "'--points' is " + std::to_string(s.points)
        : both   ? "'--frames' and '--points' make " + std::to_string(s.frames * s.points)
        : stream ? "a stream holds at most 16777216 points"
                 : "the largest transform has 16777216 points";
    const data_format f = {s.format, s.width, true, s.packed};
    // With packed words the limit counts pairs, one to a line, not single values.
    const auto most = static_cast<std::uint64_t>(given  ? s.points
                                                 : both ? s.frames * s.points
                                                        : max_points);
    if (!fmt_read_words({s.re.c_str(), f, most, beyond.c_str(), "--input-width", true}, re))
        return false;
    const char* name = fmt_file_name(s.re.c_str());
    if (s.packed) {
        // The pairs apart: the real parts, then the imaginary ones.
        const std::size_t n = re->size() / 2;
        im->resize(n);
        // Compacting in place works because entry k is written only after it was read: the sources
        // 2k and 2k + 1 are never behind k.
        for (std::size_t k = 0; k < n; ++k) {
            (*re)[k] = (*re)[2 * k];
            (*im)[k] = (*re)[2 * k + 1];
        }
        re->resize(n);
    }
    const std::size_t n = re->size();
    if (n == 0) {
        report("%s: no words: a transform needs at least one point", name);
        return false;
    }
    // Too many words were already refused while reading, so a mismatch here means too few.
    if (given && n != static_cast<std::size_t>(s.points)) {
        report("%s: %s, not the %lld of '--points'",
               name,
               plural(n, "word").c_str(),
               static_cast<long long>(s.points));
        return false;
    }
    const auto count = static_cast<std::int64_t>(n);
    if (both && count != s.frames * s.points) {
        report("%s: %s, not the %lld frames of %lld points of '--frames' and '--points'",
               name,
               plural(n, "word").c_str(),
               static_cast<long long>(s.frames),
               static_cast<long long>(s.points));
        return false;
    }
    // Without points, the frame length follows from the count: 1000 words in 3 frames leave 1 over
    // and are refused.
    if (stream && !both && s.frames > 0 && count % s.frames != 0) {
        report("%s: %s, no whole number of points in each of the %lld frames of '--frames'",
               name,
               plural(n, "word").c_str(),
               static_cast<long long>(s.frames));
        return false;
    }
    if (s.frames == frames_all && count % s.points != 0) {
        report("%s: %s, no whole number of frames of the %lld points of '--points'",
               name,
               plural(n, "word").c_str(),
               static_cast<long long>(s.points));
        return false;
    }
    // The split above has already filled im.
    if (s.packed)
        return true;
    if (s.im.empty()) {
        im->assign(n, 0);
        return true;
    }
    if (!fmt_read_words({s.im.c_str(), f, most, beyond.c_str(), "--input-width", true}, im))
        return false;
    // The limit alone lets a shorter imaginary file through, so the counts are compared.
    if (im->size() != n) {
        report("%s: %s, and %s: %s; the parts must hold as many",
               fmt_file_name(s.im.c_str()),
               plural(im->size(), "word").c_str(),
               name,
               plural(n, "word").c_str());
        return false;
    }
    return true;
}
