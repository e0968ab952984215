// Fuzz target: a whole run of the program, with the input as its answers,
// in a scratch folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int coefgen_main();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Into a scratch folder at the first input: libFuzzer has read its
    // corpus folders by then.
    static bool ready = false;
    if (!ready) {
        char dir[] = "/tmp/coefgen-fuzz-XXXXXX";
        if (mkdtemp(dir) == nullptr || chdir(dir) != 0 ||
            std::freopen("/dev/null", "w", stdout) == nullptr)
            std::abort();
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
    std::FILE* saved = stdin;
    stdin = in;
    const int rc = coefgen_main();
    stdin = saved;
    std::fclose(in);
    if (rc != 0 && rc != 1)
        std::abort();
    return 0;
}
