// What every call of the public API does alike: the internal library's
// messages kept while the call runs (report's sink), thrown as
// fftdata::error where the call fails, and memory that cannot be had
// thrown as the error "out of memory".
#ifndef FFTDATA_API_CALLS_H
#define FFTDATA_API_CALLS_H

#include <new>
#include <string>
#include <vector>

#include "fftdata/error.h"
#include "files/report.h"

namespace fftdata::calls {

// The messages of this thread while it lives.
class messages {
public:
    messages() : old_(report_to({take, this})) {}
    ~messages() { report_to(old_); }
    messages(const messages&) = delete;
    messages& operator=(const messages&) = delete;

    // Throws the messages kept as one error, a line each, or what where
    // there are none.
    [[noreturn]] void fail(const std::string& what = "") const
    {
        std::string text;
        for (const std::string& l : lines_) {
            if (!text.empty())
                text += '\n';
            text += l;
        }
        throw error(text.empty() ? what : text);
    }

    const std::vector<std::string>& lines() const { return lines_; }

private:
    static void take(void* to, const std::string& text)
    {
        static_cast<messages*>(to)->lines_.push_back(text);
    }
    report_sink old_;
    std::vector<std::string> lines_;
};

// f(), its failure to find memory thrown as an error.
template <typename F> auto guarded(F f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        throw error("out of memory");
    }
}

}  // namespace fftdata::calls

#endif
