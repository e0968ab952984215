// Fuzz target: a whole run of the program, with the input as its answers,
// in a scratch folder.  Runs that would ask for many samples are skipped:
// they are slow, not different.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "answer.h"

int sampgen_main();

namespace {

// Whether the answers ask for a large sample count.
bool large(std::FILE* in)
{
    char tok[max_token + 1];
    std::size_t len = 0;
    float fsmp = 0.0f;
    int16_t j = 0;
    float f = 0.0f;
    if (read_token(in, tok, &len) != tok_ok || !parse_real(tok, len, &fsmp))
        return false;
    if (read_token(in, tok, &len) != tok_ok || !parse_int(tok, len, &j))
        return false;
    for (int i = 0; i < j && i < 10; ++i)
        if (read_token(in, tok, &len) != tok_ok || !parse_real(tok, len, &f))
            return false;
    return read_token(in, tok, &len) == tok_ok && parse_real(tok, len, &f) && f > 20000.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Into a scratch folder at the first input: libFuzzer has read its
    // corpus folders by then.
    static bool ready = false;
    if (!ready) {
        char dir[] = "/tmp/sampgen-fuzz-XXXXXX";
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
    const bool skip = large(in);
    std::rewind(in);
    if (!skip) {
        std::FILE* saved = stdin;
        stdin = in;
        const int rc = sampgen_main();
        stdin = saved;
        if (rc != 0 && rc != 1)
            std::abort();
    }
    std::fclose(in);
    return 0;
}
