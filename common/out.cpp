#include "out.h"

#include <cerrno>
#include <cstring>

#include "report.h"

namespace {

constexpr std::size_t buf_size = 1 << 16;

bool fail(const char* name)
{
    const int e = errno;
    report("%s: %s", name, e != 0 ? std::strerror(e) : "write error");
    return false;
}

}  // namespace

std::FILE* out_create(const char* name)
{
    errno = 0;
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) {
        fail(name);
        return nullptr;
    }
    std::setvbuf(f, nullptr, _IOFBF, buf_size);
    return f;
}

bool out_write(std::FILE* f, const char* name, const char* s, std::size_t n)
{
    errno = 0;
    if (std::fwrite(s, 1, n, f) != n)
        return fail(name);
    return true;
}

bool out_close(std::FILE* f, const char* name)
{
    errno = 0;
    const bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed)
        return fail(name);
    return true;
}

bool out_flush_stdout()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        return fail("standard output");
    return true;
}
