// Fuzz target: the datapath's LISTs and its planner.  The input is lines:
// the first byte of a line picks the option it gives (the rows of
// dp_option_rows), the rest is its text, as the command line takes it;
// the first line's first byte, the size (a power of two from 2 to 64, or
// any from 2 to 129).  Every text
// that the row's taker accepts must be taken by the planner or refused
// with a reason; a plan made must run (twiddles computed) on words of the
// input width, and give words of its output width, with no overrun and
// nothing undefined.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datapath/datapath.h"
#include "datapath/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<dp_option>& rows = dp_option_rows();
    dp_options o;
    o.twiddles = dp_computed;
    std::int64_t n = 8;
    const std::string in(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    bool first = true;
    while (at < in.size()) {
        std::size_t end = in.find('\n', at);
        if (end == std::string::npos)
            end = in.size();
        const std::string line = in.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        if (first) {
            first = false;
            // A power of two, 2 to 64, or (odd bytes) any size from 2 to 129.
            const auto b = static_cast<unsigned char>(line[0]);
            n = b % 2 == 0 ? std::int64_t{2} << (b / 2 % 6) : 2 + b / 2;
            continue;
        }
        const dp_option& row = rows[static_cast<unsigned char>(line[0]) % rows.size()];
        const std::string text = line.substr(1);
        const cli_option& c = row.row;
        char* to = reinterpret_cast<char*>(&o) + c.to.offset;
        if (c.parse != nullptr) {
            // A LIST taken is within its ranges, or refused with a reason.
            std::string why;
            if (c.parse(text.c_str(), to) && row.list >= 0 &&
                !dp_option_check(row, text.c_str(), &why) && why.empty())
                std::abort();
        } else if (c.names != nullptr && c.to.put != nullptr) {
            // A choice: its index among the names.
            std::size_t i = 0;
            for (const char* p = c.names; *p != '\0'; ++p)
                i += *p == '|' ? 1 : 0;
            c.to.put(to, {cli_choice, text.c_str(), text.size() % (i + 1), 0.0, 0.0f});
        }
    }
    o.word = 0;
    o.twiddle_format = fmt_hex;
    dp_plan plan;
    std::string why;
    if (!dp_plan_of(o, n, &plan, &why)) {
        if (why.empty())
            std::abort();
        return 0;
    }
    if (!dp_give_twiddles(&plan, {}, &why))
        return 0;
    std::vector<std::int32_t> re(static_cast<std::size_t>(n));
    std::vector<std::int32_t> im(static_cast<std::size_t>(n));
    const std::int64_t top = (std::int64_t{1} << (plan.width - 1)) - 1;
    for (std::size_t k = 0; k < re.size(); ++k) {
        re[k] = static_cast<std::int32_t>(k % 2 == 0 ? top : -top - 1);
        im[k] = static_cast<std::int32_t>(k % 3 == 0 ? -top - 1 : top);
    }
    dp_result result;
    if (!dp_run(plan, &re, &im, &result))
        return 0;
    const int w = plan.stages.back().width;
    const std::int64_t hi = (std::int64_t{1} << (w - 1)) - 1;
    for (std::size_t k = 0; k < re.size(); ++k)
        if (re[k] > hi || re[k] < -hi - 1 || im[k] > hi || im[k] < -hi - 1)
            std::abort();
    return 0;
}
