// Fuzz target: a whole run of sampgen with the input as its answers.  Runs
// that would ask for many samples are skipped: they are slow, not different.
#include <cstdint>
#include <cstdio>

#include "cli/answer.h"
#include "dialogue.h"

int sampgen_main(int argc, char* argv[]);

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
    return fuzz_dialogue(data, size, sampgen_main, large);
}
