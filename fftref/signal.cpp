#include "signal.h"

#include "report.h"

std::string plural(std::size_t n, const char* what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

bool read_signal(const signal_files& s, std::vector<std::int32_t>* re,
                 std::vector<std::int32_t>* im)
{
    if (!fmt_read(s.re.c_str(), s.format, s.width, re))
        return false;
    const std::size_t n = re->size();
    if (n == 0) {
        report("%s: no words: a transform needs at least one point", s.re.c_str());
        return false;
    }
    if (n > static_cast<std::size_t>(max_points)) {
        report("%s: %s; the largest transform has 16777216 points",
               s.re.c_str(),
               plural(n, "word").c_str());
        return false;
    }
    if (s.points > 0 && n != static_cast<std::size_t>(s.points)) {
        report("%s: %s, not the %lld of '--points'",
               s.re.c_str(),
               plural(n, "word").c_str(),
               static_cast<long long>(s.points));
        return false;
    }
    if (s.im.empty()) {
        im->assign(n, 0);
        return true;
    }
    if (!fmt_read(s.im.c_str(), s.format, s.width, im))
        return false;
    if (im->size() != n) {
        report("%s: %s, and %s: %s; the parts must hold as many",
               s.im.c_str(),
               plural(im->size(), "word").c_str(),
               s.re.c_str(),
               plural(n, "word").c_str());
        return false;
    }
    return true;
}
