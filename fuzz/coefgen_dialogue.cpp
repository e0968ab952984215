// Fuzz target: a whole run of coefgen with the input as its answers.
#include <cstdint>

#include "dialogue.h"

int coefgen_main(int argc, char* argv[]);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_dialogue(data, size, coefgen_main, nullptr);
}
