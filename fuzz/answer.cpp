// Fuzz target: the answer reader.  A token that is accepted must mean what
// the C library makes of it, and the reader must never overrun its buffer.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli/answer.h"

// Checks the real parser, the integer parser and the token reader in turn on the same bytes; abort
// is how a mismatch reaches libFuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* s = reinterpret_cast<const char*>(data);
    // The C functions stop at a NUL, so input holding one could not be compared.
    if (size > max_token || std::memchr(s, '\0', size) != nullptr)
        return 0;
    char copy[max_token + 1];
    std::memcpy(copy, s, size);
    copy[size] = '\0';

    float v = 0.0f;
    if (parse_real(s, size, &v)) {
        char* end = nullptr;
        const float ref = std::strtof(copy, &end);
        // Comparing bytes tells -0.0 from 0.0, which == would not.
        if (!std::isfinite(v) || end != copy + size || std::memcmp(&v, &ref, sizeof v) != 0)
            std::abort();
    }
    int16_t i = 0;
    const bool whole = parse_int(s, size, &i);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it.
    errno = 0;
    const long ref = std::strtol(copy, &end, 10);
    // strtol skips leading blanks; the character set rules them out.
    const bool plain = size > 0 && std::strspn(copy, "+-0123456789") == size && copy[0] > ' ';
    const bool fits = errno == 0 && end == copy + size && ref >= -32768 && ref <= 32767;
    // Checked both ways: 32768 must be refused, 32767 accepted.
    if (whole != (plain && fits) || (whole && i != ref))
        std::abort();

    if (size == 0)
        return 0;
    std::FILE* in = fmemopen(copy, size, "r");
    if (in == nullptr)
        std::abort();
    char buf[max_token + 1];
    std::size_t len = 0;
    // The bound ends the loop even if the reader never reports an end.
    for (int k = 0; k <= static_cast<int>(size); ++k) {
        const tok_result r = read_token(in, buf, &len);
        if (len > max_token || std::strlen(buf) != len)
            std::abort();
        if (r == tok_end || r == tok_error)
            break;
    }
    std::fclose(in);
    return 0;
}
