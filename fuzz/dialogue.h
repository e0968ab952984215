// The libFuzzer scaffolding of a whole dialogue: the input becomes the
// program's standard input, the run happens in a scratch folder with
// standard output thrown away, and any status but 0 or 1 is a fault.
#ifndef FFTDATA_FUZZ_DIALOGUE_H
#define FFTDATA_FUZZ_DIALOGUE_H

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/progress.h"

// Runs entry (the program's main) on data as its answers, unless skip, given
// the same answers, says that the run would only be slow.
inline int fuzz_dialogue(const std::uint8_t* data, std::size_t size, int (*entry)(int, char**),
                         bool (*skip)(std::FILE*))
{
    // Into a scratch folder at the first input: libFuzzer has read its
    // corpus folders by then.
    static bool ready = false;
    if (!ready) {
        char dir[] = "/tmp/fftdata-fuzz-XXXXXX";
        if (mkdtemp(dir) == nullptr || chdir(dir) != 0 ||
            std::freopen("/dev/null", "w", stdout) == nullptr)
            std::abort();
        progress_off();  // one run after another: no line of progress on a terminal
        ready = true;
    }
    static char copy[1 << 16];
    if (size >= sizeof copy)
        return 0;
    std::memcpy(copy, data, size);
    copy[size] = ' ';
    std::FILE* in = fmemopen(copy, size + 1, "r");
    if (in == nullptr)
        std::abort();
    const bool slow = skip != nullptr && skip(in);
    std::rewind(in);
    if (!slow) {
        std::FILE* saved = stdin;
        stdin = in;
        char name[] = "fuzz";
        char* argv[] = {name, nullptr};
        const int rc = entry(1, argv);
        stdin = saved;
        if (rc != 0 && rc != 1)
            std::abort();
    }
    std::fclose(in);
    return 0;
}

#endif
