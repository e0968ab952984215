#include "out.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "report.h"

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

bool fail(out_file* f, int e)
{
    if (!f->failed)
        report("%s: %s", f->name, std::strerror(e));
    f->failed = true;
    return false;
}

// Writes n bytes of s at the end of the file, the whole of them or, where a
// write fails, none: what went out of them is cut off again.
bool put(out_file* f, const char* s, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const auto w = write(f->fd, s + done, static_cast<unsigned>(n - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            const int e = w < 0 ? errno : ENOSPC;
            if (done > 0)
                (void)ftruncate(f->fd, static_cast<off_t>(f->offset));
            return fail(f, e);
        }
        done += static_cast<std::size_t>(w);
    }
    f->offset += static_cast<long long>(n);
    return true;
}

// Opens name for writing without emptying it: created when it does not
// exist (*made is then true).
int open_keep(const char* name, bool* made)
{
    const int mode = 0666;
    *made = false;
    for (;;) {
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, mode);
        if (fd >= 0) {
            *made = true;
            return fd;
        }
        if (errno == EINTR)
            continue;
        if (errno != EEXIST)
            return -1;
        fd = open(name, O_WRONLY | O_BINARY);
        if (fd >= 0 || errno != ENOENT)  // ENOENT: removed in between
            return fd;
    }
}

}  // namespace

bool out_open(out_file* const f[], int n)
{
    bool made[8] = {};
    int i = 0;
    for (; i < n && i < 8; ++i) {
        f[i]->fd = open_keep(f[i]->name, &made[i]);
        f[i]->failed = false;
        f[i]->offset = 0;
        f[i]->used = 0;
        if (f[i]->fd < 0)
            break;
    }
    if (i < n) {
        fail(f[i], errno);
        for (int k = 0; k < i; ++k) {
            close(f[k]->fd);
            if (made[k])
                std::remove(f[k]->name);
        }
        return false;
    }
    // Every file is open: now each is emptied.  A device (/dev/null, say)
    // has nothing to empty.
    bool ok = true;
    for (i = 0; i < n; ++i) {
        struct stat st {};
        if (fstat(f[i]->fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(f[i]->fd, 0) != 0)
            ok = fail(f[i], errno);
    }
    return ok;
}

bool out_write(out_file* f, const char* s, std::size_t n)
{
    if (f->failed)
        return false;
    if (f->used + n > out_buf_size && !out_flush(f))
        return false;
    if (n >= out_buf_size / 2 && f->used == 0)
        return put(f, s, n);
    std::memcpy(f->buf + f->used, s, n);
    f->used += n;
    return true;
}

bool out_flush(out_file* f)
{
    if (f->failed)
        return false;
    const std::size_t n = f->used;
    f->used = 0;
    return n == 0 || put(f, f->buf, n);
}

bool out_close(out_file* f)
{
    bool ok = out_flush(f);
    if (close(f->fd) != 0 && ok)
        ok = fail(f, errno);
    f->fd = -1;
    return ok && !f->failed;
}

bool out_flush_stdout()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        report("standard output: %s", std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    return true;
}
