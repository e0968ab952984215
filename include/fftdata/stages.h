// A device's memory stage by stage against the datapath's (fftcmp
// --stages): the memory before the first stage (0) and after each, as
// fftref --stages writes them, taken in turn; the first stage, butterfly,
// word and bin that differ, the operands that entered that butterfly, and
// the rule that explains it (the stage re-run from the device's own memory
// before it under the datapath as given and under each variation of one
// of its rules).
#ifndef FFTDATA_PUBLIC_STAGES_H
#define FFTDATA_PUBLIC_STAGES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fftdata/error.h"
#include "fftdata/words.h"

namespace fftdata {

// A variation of one rule of the datapath ("--round=floor"), how many of
// the stage's differing words it makes, and whether it makes the whole
// actual stage.
struct stage_rule {
    std::string options;
    std::uint64_t explained = 0;
    bool whole = false;
};

// One place of the butterfly: its words before the stage (the actual
// memory) and after it, expected and actual.
struct stage_leg {
    std::size_t place = 0;
    std::int32_t in_re = 0, in_im = 0;
    std::int32_t expected_re = 0, expected_im = 0;
    std::int32_t actual_re = 0, actual_im = 0;
};

// What the stage re-run under the datapath as given made: the expected
// words of the stage, other words (the options are not those of the
// expected run), or nothing (it could not be re-run: why says so).
enum class stage_given { makes, differs, not_run };

struct stages_report {
    std::size_t points = 0;
    std::vector<int> radices;           // of the stages, in execution order
    std::vector<std::uint64_t> differ;  // words that differ, of each memory taken
    bool pass = true;
    // The first memory that differs (0 the input as the datapath holds it,
    // s the memory after stage s), its count of differing words, its first
    // word (its place, part, both words) and the bins it feeds: those k =
    // bin (mod modulo).
    std::size_t stage = 0;
    std::uint64_t words = 0;
    std::size_t place = 0;
    int part = 0;
    std::int32_t expected = 0, actual = 0;
    std::size_t bin = 0, modulo = 0;
    // Its butterfly (stage >= 1): radix, span of its group, the group and
    // its index in it, its legs.
    int radix = 0;
    std::int64_t span = 0;
    std::size_t group = 0, index = 0;
    std::vector<stage_leg> legs;
    stage_given given = stage_given::not_run;
    std::uint64_t given_differ = 0;  // of the expected stage's words, those the re-run did not make
    std::string why;
    std::vector<stage_rule> rules;  // the variations that make the butterfly, most explained first
};

class FFTDATA_API stages_check {
public:
    // The memories of the datapath of the option text (as fftdata::datapath
    // takes it, a complex one) at points; its twiddles are read once a
    // stage differs.  Error, "64 points: ...", where the options describe
    // no datapath of that many points.
    stages_check(const std::string& options, std::size_t points);

    std::size_t stages() const;           // S: the memories are 0 ... S
    int width(std::size_t memory) const;  // bits of its words

    // Memory s (0 ... S, in turn), the expected and the actual words, in
    // the datapath's memory order (moved in, they are not copied); true
    // where it is the first that differs (then explained).  Error where a
    // memory has another count of points, or the twiddles cannot be read.
    bool take(std::size_t memory, frame expected, frame actual);

    stages_report report() const;
    // The report as fftcmp prints it, and its --json line; the folders as
    // named, the expected one first.
    std::string text(const std::string& expected_dir, const std::string& actual_dir) const;
    std::string json(const std::string& expected_dir, const std::string& actual_dir) const;

    struct state;  // the library's own
    static stages_check of(std::shared_ptr<state> s);

private:
    stages_check() = default;
    std::shared_ptr<state> state_;
};

}  // namespace fftdata

#endif
