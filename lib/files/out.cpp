#include "files/out.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/file.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "files/proc.h"
#include "files/report.h"

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace {

// The temporaries of the run, for out_remove_temps, which a signal handler
// calls: fixed buffers, an entry written whole before it is counted, and
// changed only while the signals are held.
constexpr std::size_t max_path = 4096;
char live_path[max_out_files][max_path];
int live_fd[max_out_files];
volatile std::sig_atomic_t live_count = 0;

bool fail(out_file* f, int e)
{
    if (!f->failed)
        report("%s: %s", f->name.c_str(), std::strerror(e));
    f->failed = true;
    return false;
}

// Writes n bytes of s, all of them.
bool put(out_file* f, const char* s, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const auto w = write(f->fd, s + done, static_cast<unsigned>(n - done));
        if (w < 0 && errno == EINTR)
            continue;  // not a signal of proc_catch's: those end the run at once
        if (w <= 0)
            return fail(f, w < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(w);
    }
    return true;
}

std::string folder_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
#if defined(_WIN32)
    const auto back = path.find_last_of('\\');
    const auto at = slash == std::string::npos  ? back
                    : back == std::string::npos ? slash
                                                : std::max(slash, back);
#else
    const auto at = slash;
#endif
    if (at == std::string::npos)
        return ".";
    return at == 0 ? "/" : path.substr(0, at);
}

std::string base_of(const std::string& path)
{
    const auto at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Where the name leads: its symbolic links followed one by one, each
// relative to the folder of the link, to a file that is not a link or
// does not exist.  0, or the error.
int follow(const std::string& name, std::string* target)
{
    std::string path = name;
#if !defined(_WIN32)
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            *target = path;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = path;
            return 0;
        }
        std::vector<char> link(max_path);
        const auto len = readlink(path.c_str(), link.data(), link.size() - 1);
        if (len < 0)
            return errno;
        const std::string to(link.data(), static_cast<std::size_t>(len));
        path = to[0] == '/' ? to : folder_of(path) + "/" + to;
    }
    return ELOOP;
#else
    *target = path;
    return 0;
#endif
}

// What a file is known by, for telling whether two names reach one file:
// the file itself where it exists, else its folder and its name there.
struct identity {
    unsigned long long dev;
    unsigned long long ino;
    std::string name;  // empty where the file exists
};

bool same(const identity& a, const identity& b)
{
    return a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}

#if !defined(_WIN32)
int identify(const std::string& target, identity* id)
{
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        *id = {static_cast<unsigned long long>(st.st_dev),
               static_cast<unsigned long long>(st.st_ino),
               ""};
        return 0;
    }
    if (errno != ENOENT)
        return errno;
    if (stat(folder_of(target).c_str(), &st) != 0)
        return errno;
    *id = {static_cast<unsigned long long>(st.st_dev),
           static_cast<unsigned long long>(st.st_ino),
           base_of(target)};
    return 0;
}
#else
// Windows has no inode numbers in stat: a file is known by its volume and
// file index, and one that does not exist by its full path, in lower case.
int identify(const std::string& target, identity* id)
{
    HANDLE h = CreateFileA(target.c_str(),
                           0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr,
                           OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool got = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        if (got) {
            *id = {info.dwVolumeSerialNumber,
                   (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                       info.nFileIndexLow,
                   ""};
            return 0;
        }
    }
    char full[MAX_PATH];
    if (GetFullPathNameA(target.c_str(), MAX_PATH, full, nullptr) == 0)
        return ENOENT;
    std::string name = full;
    for (char& c : name)
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *id = {0, 0, name};
    return 0;
}
#endif

// Whether the file is written in place: it is there and not a regular file
// (a FIFO, a terminal, a device), or it is reached through /dev or /proc
// (/dev/stdout, /proc/self/fd/1), which stand for a descriptor.
bool in_place(const std::string& name, const std::string& target)
{
    struct stat st {};
    if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return true;
    return target.rfind("/dev/", 0) == 0 || target.rfind("/proc/", 0) == 0;
}

// A temporary's name: the base of its file (at most temp_base chars),
// temp_mark, and temp_tail random letters and digits.
constexpr char temp_mark[] = ".unfinished-";
constexpr std::size_t temp_mark_len = sizeof temp_mark - 1;
constexpr int temp_tail = 6;
constexpr std::size_t temp_base = 200;

std::string temp_base_of(const std::string& target) { return base_of(target).substr(0, temp_base); }

// Whether a name in a folder is that of a temporary of one of bases.
bool is_temp_of(const std::string& name, const std::vector<std::string>& bases)
{
    const auto tail = static_cast<std::size_t>(temp_tail);
    if (name.size() < temp_mark_len + tail + 1)
        return false;
    const std::size_t at = name.size() - tail - temp_mark_len;
    if (name.compare(at, temp_mark_len, temp_mark) != 0)
        return false;
    for (std::size_t i = name.size() - tail; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return std::find(bases.begin(), bases.end(), name.substr(0, at)) != bases.end();
}

// Random letters and digits for the name of a temporary.
void random_tail(char* s, int n)
{
    static unsigned long long state = 0;
    if (state == 0) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        state = static_cast<unsigned long long>(now) ^
                (static_cast<unsigned long long>(getpid()) << 32) ^
                reinterpret_cast<std::uintptr_t>(&state);
    }
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < n; ++i) {
        // splitmix64
        state += 0x9E3779B97F4A7C15ull;
        unsigned long long z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        s[i] = letters[z % 36];
    }
}

// Creates the temporary of f beside its target, with the permissions of
// the file it replaces (or those of a new file), and counts it among the
// live ones; the signals are held meanwhile, so that a signal cannot find
// it made and not counted.  0, or the error.
int make_temp(out_file* f)
{
    const std::string folder = folder_of(f->target);
    const std::string base = temp_base_of(f->target);
    struct stat old {};
    const bool replaces = stat(f->target.c_str(), &old) == 0;
    int e = EEXIST;
    proc_hold(true);
    for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
        char tail[temp_tail + 1] = {};
        random_tail(tail, temp_tail);
        const std::string temp = folder + "/" + base + temp_mark + tail;
        if (temp.size() >= max_path) {
            e = ENAMETOOLONG;
            break;
        }
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC, 0666);
        if (fd < 0) {
            e = errno;
            continue;
        }
#if !defined(_WIN32)
        // Held by this run until it is renamed: a run that finds the lock
        // free knows that no run is writing it (its folder is locked
        // meanwhile, so none can look between the creation and the lock).
        (void)flock(fd, LOCK_EX | LOCK_NB);
#endif
        const auto i = static_cast<int>(live_count);
        std::memcpy(live_path[i], temp.c_str(), temp.size() + 1);
        live_fd[i] = fd;
        live_count = i + 1;
        f->temp = temp;
        f->fd = fd;
        e = 0;
    }
    proc_hold(false);
#if !defined(_WIN32)
    if (e == 0 && replaces) {
        // The owner where that can be kept, and the permission bits.
        (void)fchown(f->fd, old.st_uid, old.st_gid);
        (void)fchmod(f->fd, old.st_mode & 07777);
    }
#else
    (void)replaces;
#endif
    return e;
}

// Takes f off the list of live temporaries (the signals held).
void forget(const out_file* f)
{
    const int n = live_count;
    for (int i = 0; i < n; ++i) {
        if (f->temp != live_path[i])
            continue;
        for (int k = i; k + 1 < n; ++k) {
            std::memcpy(live_path[k], live_path[k + 1], max_path);
            live_fd[k] = live_fd[k + 1];
        }
        live_count = n - 1;
        return;
    }
}

// Lets go of f's hold on its temporary.
void release(out_file* f)
{
    if (f->keep == -1)
        return;
#if !defined(_WIN32)
    close(static_cast<int>(f->keep));
#else
    CloseHandle(reinterpret_cast<HANDLE>(f->keep));
#endif
    f->keep = -1;
}

// Opens one file: its target found and checked, or the special file opened
// in place; *needs_temp where it is to be written to a temporary.  0, or
// the error.
int open_one(out_file* f, bool* needs_temp)
{
    *needs_temp = false;
    f->fd = -1;
    f->failed = false;
    f->used = 0;
    f->temp.clear();
    if (const int e = follow(f->name, &f->target); e != 0)
        return e;
    struct stat st {};
    const bool exists = stat(f->target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return EISDIR;
    if (in_place(f->name, f->target)) {
        f->fd = open(f->name.c_str(), O_WRONLY | O_BINARY | O_CLOEXEC);
        if (f->fd < 0)
            return errno;
        if (fstat(f->fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(f->fd, 0) != 0)
            return errno;
        return 0;
    }
    if (exists) {
        // A file that could not be written in place is not replaced either.
        const int fd = open(f->target.c_str(), O_WRONLY | O_BINARY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        close(fd);
    }
    *needs_temp = true;
    return 0;
}

// Closes f and removes its temporary.
void drop(out_file* f)
{
    proc_hold(true);
    if (f->fd >= 0)
        close(f->fd);
    f->fd = -1;
    release(f);
    if (!f->temp.empty()) {
        std::remove(f->temp.c_str());
        forget(f);
        f->temp.clear();
    }
    proc_hold(false);
}

bool flush(out_file* f)
{
    if (f->failed)
        return false;
    const std::size_t n = f->used;
    f->used = 0;
    return n == 0 || put(f, f->buf, n);
}

#if defined(_WIN32)
int sync_fd(int fd) { return _commit(fd); }
#else
int sync_fd(int fd) { return fsync(fd); }
#endif

// Flushes, synchronises (a temporary) and closes f; false, reported.  A
// temporary stays held (keep) until it is renamed: on POSIX by a second
// descriptor, which keeps its lock through the close (whose errors are
// still seen), on Windows by a handle opened before the close that shares
// every access, the rename's too.
bool finish(out_file* f)
{
    bool ok = flush(f);
    if (ok && !f->temp.empty() && sync_fd(f->fd) != 0)
        ok = fail(f, errno);
    proc_hold(true);
    if (!f->temp.empty()) {
#if !defined(_WIN32)
        f->keep = fcntl(f->fd, F_DUPFD_CLOEXEC, 3);
#else
        f->keep = reinterpret_cast<std::intptr_t>(
            CreateFileA(f->temp.c_str(),
                        GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr,
                        OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL,
                        nullptr));
#endif
    }
    const int rc = close(f->fd);
    const int e = errno;
    if (!f->temp.empty()) {
        // Still removed on a signal, now by its name (and the descriptor
        // that holds it).
        forget(f);
        const auto i = static_cast<int>(live_count);
        std::memcpy(live_path[i], f->temp.c_str(), f->temp.size() + 1);
#if !defined(_WIN32)
        live_fd[i] = static_cast<int>(f->keep);
#else
        live_fd[i] = -1;
#endif
        live_count = i + 1;
    }
    f->fd = -1;
    proc_hold(false);
    if (rc != 0 && ok)
        ok = fail(f, e);
    return ok;
}

// The folders of the temporaries, each locked while temporaries are made
// in it and while the files are renamed into it, in one order (by device
// and inode) so that two runs cannot wait for each other.
struct folder_lock {
    unsigned long long dev;
    unsigned long long ino;
    int fd;                          // the folder, locked
    void* mutex;                     // on Windows, the folder's named mutex
    std::vector<std::string> names;  // the folder as the files name it
};

// The hold on a file that a rename replaces: a descriptor, or on Windows a
// second link.
struct old_hold {
    int fd = -1;
    std::string aside;
};

// The folders of the files that have (or are to have) temporaries.
std::vector<std::string> folders_of(out_file* const f[], int n, const bool with_temp[])
{
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
        const std::string d = folder_of(f[i]->target);
        if (with_temp[i] && std::find(v.begin(), v.end(), d) == v.end())
            v.push_back(d);
    }
    return v;
}

#if !defined(_WIN32)
std::vector<folder_lock> lock_folders(const std::vector<std::string>& folders)
{
    std::vector<folder_lock> locks;
    for (const std::string& d : folders) {
        const int fd = open(d.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            if (fd >= 0)
                close(fd);
            continue;  // no lock where there is none to take; the renames still go
        }
        const auto dev = static_cast<unsigned long long>(st.st_dev);
        const auto ino = static_cast<unsigned long long>(st.st_ino);
        const auto known = std::find_if(locks.begin(), locks.end(), [&](const folder_lock& k) {
            return k.dev == dev && k.ino == ino;
        });
        if (known != locks.end()) {
            close(fd);
            known->names.push_back(d);
        } else {
            locks.push_back({dev, ino, fd, nullptr, {d}});
        }
    }
    std::sort(locks.begin(), locks.end(), [](const folder_lock& a, const folder_lock& b) {
        return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino;
    });
    for (const folder_lock& l : locks)
        while (flock(l.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    return locks;
}

// sync: the renames made in them durable first.
void unlock_folders(std::vector<folder_lock>& locks, bool sync)
{
    for (const folder_lock& l : locks) {
        if (sync)
            (void)fsync(l.fd);
        flock(l.fd, LOCK_UN);
        close(l.fd);
    }
    locks.clear();
}

int rename_over(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Removes from folder (locked) the temporaries of bases whose run has
// gone.  A run holds the lock of each of its temporaries (flock) from the
// moment it makes it, under this folder's lock, to the moment it renames
// it; the kernel lets the lock go when the run ends, however it ends.  So
// a temporary whose lock can be taken has no run.  One that cannot be
// opened, or is not a regular file, is left alone.
void sweep(const std::string& folder, const std::vector<std::string>& bases)
{
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> found;
    while (const dirent* e = readdir(d)) {
        if (is_temp_of(e->d_name, bases))
            found.push_back(folder + "/" + e->d_name);
    }
    closedir(d);
    for (const std::string& path : found) {
        constexpr int how = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
        int fd = open(path.c_str(), O_RDONLY | how);
        if (fd < 0 && errno == EACCES)
            fd = open(path.c_str(), O_WRONLY | how);
        if (fd < 0)
            continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
}

// Holds the file that a rename is about to replace, so that its pages are
// freed when the hold is let go and not inside the rename; nothing where
// there is none (or it cannot be held: the rename still goes).  O_PATH
// needs no permission and opens nothing that could block.
old_hold hold_old(const std::string& target)
{
#if defined(O_PATH)
    return {open(target.c_str(), O_PATH | O_CLOEXEC), {}};
#else
    return {open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), {}};
#endif
}

void let_go(const old_hold& h)
{
    if (h.fd >= 0)
        close(h.fd);
}
#else
// Windows has no lock on a folder: a named mutex of the folder's full path
// stands for it, among the programs of this project.
std::vector<folder_lock> lock_folders(const std::vector<std::string>& folders)
{
    std::vector<folder_lock> locks;
    std::vector<std::string> keys;
    for (const std::string& d : folders) {
        char full[MAX_PATH];
        if (GetFullPathNameA(d.c_str(), MAX_PATH, full, nullptr) == 0)
            continue;
        std::string key = "Local\\fftdata-folder-";
        for (const char* c = full; *c != '\0'; ++c)
            key += (*c == '\\' || *c == ':')
                       ? '_'
                       : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        key = key.substr(0, MAX_PATH - 1);
        const auto known = std::find(keys.begin(), keys.end(), key);
        if (known != keys.end()) {
            locks[static_cast<std::size_t>(known - keys.begin())].names.push_back(d);
            continue;
        }
        HANDLE m = CreateMutexA(nullptr, FALSE, key.c_str());
        if (m == nullptr)
            continue;
        keys.push_back(key);
        locks.push_back({0, 0, -1, m, {d}});
    }
    // In the order of their names, so that two runs cannot wait for each
    // other.
    std::vector<std::size_t> order(locks.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return keys[a] < keys[b];
    });
    std::vector<folder_lock> sorted;
    for (const std::size_t i : order) {
        WaitForSingleObject(static_cast<HANDLE>(locks[i].mutex), INFINITE);
        sorted.push_back(locks[i]);
    }
    return sorted;
}

void unlock_folders(std::vector<folder_lock>& locks, bool sync)
{
    (void)sync;  // MoveFileEx writes through
    for (const folder_lock& l : locks) {
        ReleaseMutex(static_cast<HANDLE>(l.mutex));
        CloseHandle(static_cast<HANDLE>(l.mutex));
    }
    locks.clear();
}

int rename_over(const std::string& from, const std::string& to)
{
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

// Removes from folder (locked) the temporaries of bases whose run has
// gone.  A run holds each of its temporaries open from its creation to its
// rename (its descriptor, then a handle opened before that is closed), and
// Windows closes every handle of a process that ends; an open that shares
// nothing fails while any other handle is open, so one that succeeds finds
// a temporary no run holds, and deletes it as it closes it.
void sweep(const std::string& folder, const std::vector<std::string>& bases)
{
    WIN32_FIND_DATAA e{};
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &e);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> found;
    do {
        if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && is_temp_of(e.cFileName, bases))
            found.push_back(folder + "\\" + e.cFileName);
    } while (FindNextFileA(h, &e));
    FindClose(h);
    for (const std::string& path : found) {
        HANDLE x = CreateFileA(path.c_str(),
                               DELETE,
                               0,
                               nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr);
        if (x != INVALID_HANDLE_VALUE)
            CloseHandle(x);
    }
}

// Links the file that a rename is about to replace under a temporary's
// name beside it, so that the rename does not free its data (that waits
// for let_go, after the last rename); nothing where there is none or no
// link can be made (a file system without hard links: the rename still
// goes).  A link left by a killed run is a temporary no run holds.
old_hold hold_old(const std::string& target)
{
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    char tail[temp_tail + 1] = {};
    random_tail(tail, temp_tail);
    const std::string aside = folder_of(target) + "/" + temp_base_of(target) + temp_mark + tail;
    if (!CreateHardLinkA(aside.c_str(), target.c_str(), nullptr))
        return {};
    return {-1, aside};
}

void let_go(const old_hold& h)
{
    if (!h.aside.empty())
        DeleteFileA(h.aside.c_str());
}
#endif

}  // namespace

bool out_open(out_file* const f[], int n)
{
    for (int i = 0; i < n; ++i) {
        f[i]->fd = -1;
        f[i]->keep = -1;
        f[i]->temp.clear();
    }
    // Two names of one file would interleave their data: refused before
    // anything is made.
    std::vector<identity> ids(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::string target;
        int e = follow(f[i]->name, &target);
        if (e == 0)
            e = identify(target, &ids[static_cast<std::size_t>(i)]);
        if (e != 0) {
            f[i]->failed = false;
            fail(f[i], e);
            return false;
        }
        for (int k = 0; k < i; ++k) {
            if (same(ids[static_cast<std::size_t>(k)], ids[static_cast<std::size_t>(i)])) {
                report("%s and %s are the same file", f[k]->name.c_str(), f[i]->name.c_str());
                return false;
            }
        }
    }
    bool needs[max_out_files] = {};
    for (int i = 0; i < n; ++i) {
        if (const int e = open_one(f[i], &needs[i]); e != 0) {
            fail(f[i], e);
            for (int k = 0; k <= i; ++k)
                drop(f[k]);
            return false;
        }
    }
    // Under the lock of each folder: the temporaries that runs which have
    // gone left there removed, then this run's made.
    std::vector<folder_lock> locks = lock_folders(folders_of(f, n, needs));
    for (const folder_lock& l : locks) {
        std::vector<std::string> bases;
        for (int i = 0; i < n; ++i) {
            const bool here =
                std::find(l.names.begin(), l.names.end(), folder_of(f[i]->target)) != l.names.end();
            if (needs[i] && here)
                bases.push_back(temp_base_of(f[i]->target));
        }
        sweep(l.names.front(), bases);
    }
    for (int i = 0; i < n; ++i) {
        if (!needs[i])
            continue;
        if (const int e = make_temp(f[i]); e != 0) {
            fail(f[i], e);
            for (int k = 0; k < n; ++k)
                drop(f[k]);
            unlock_folders(locks, false);
            return false;
        }
    }
    unlock_folders(locks, false);
    return true;
}

bool out_write(out_file* f, const char* s, std::size_t n)
{
    if (f->failed)
        return false;
    if (f->used + n > out_buf_size && !flush(f))
        return false;
    if (n >= out_buf_size / 2 && f->used == 0)
        return put(f, s, n);
    std::memcpy(f->buf + f->used, s, n);
    f->used += n;
    return true;
}

bool out_close(out_file* const f[], int n)
{
    bool ok = true;
    for (int i = 0; i < n; ++i)
        ok = (f[i]->fd < 0 || finish(f[i])) && ok;
    return ok;
}

std::string out_reads(const std::string& name, const std::vector<std::string>& read)
{
    for (const std::string& r : read) {
        std::error_code ec;
        if (r != "-" && std::filesystem::equivalent(name, r, ec) && !ec)
            return r;
    }
    return "";
}

bool out_commit(out_file* const f[], int n, const std::vector<std::string>& stale)
{
    bool ok = out_close(f, n);
    if (!ok) {
        out_discard(f, n);
        return false;
    }
    bool with_temp[max_out_files] = {};
    for (int i = 0; i < n; ++i)
        with_temp[i] = !f[i]->temp.empty();
    std::vector<folder_lock> locks = lock_folders(folders_of(f, n, with_temp));
    proc_hold(true);
    // A signal that came before the renames costs no file.
    const bool stopped = proc_pending();
    // The files to be replaced held, and on Windows the temporaries let go
    // (under the folders' locks, where no run looks for them), so that the
    // renames follow each other with nothing between them.
    old_hold olds[max_out_files];
    for (int i = 0; i < n; ++i) {
        if (!with_temp[i])
            continue;
        if (!stopped)
            olds[i] = hold_old(f[i]->target);
#if defined(_WIN32)
        release(f[i]);
#endif
    }
    for (int i = 0; i < n; ++i) {
        if (!with_temp[i])
            continue;
        const int e = stopped || !ok ? 0 : rename_over(f[i]->temp, f[i]->target);
        if (stopped || !ok || e != 0) {
            std::remove(f[i]->temp.c_str());
            if (e != 0)
                ok = fail(f[i], e);
        }
        forget(f[i]);
        f[i]->temp.clear();
    }
    // The rest of an earlier set, removed with the new set in place.
    for (const std::string& name : stale) {
        if (!ok || stopped)
            break;
        if (std::remove(name.c_str()) != 0 && errno != ENOENT) {
            report("%s: %s", name.c_str(), std::strerror(errno));
            ok = false;
        }
    }
    unlock_folders(locks, true);
    // The replaced files' pages freed now, after the last rename.
    for (int i = 0; i < n; ++i) {
        release(f[i]);
        let_go(olds[i]);
    }
    proc_hold(false);  // a waiting signal ends the run here
    return ok && !stopped;
}

void out_discard(out_file* const f[], int n)
{
    for (int i = 0; i < n; ++i)
        drop(f[i]);
}

void out_remove_temps()
{
    const int n = live_count;
    for (int i = 0; i < n; ++i) {
        if (live_fd[i] >= 0)
            close(live_fd[i]);
#if defined(_WIN32)
        std::remove(live_path[i]);
#else
        unlink(live_path[i]);
#endif
    }
    live_count = 0;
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

std::string path_stem(const std::string& path)
{
    std::size_t cut = path.find_last_of('/');
#ifdef _WIN32
    const std::size_t back = path.find_last_of('\\');
    if (back != std::string::npos && (cut == std::string::npos || back > cut))
        cut = back;
#endif
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string file_stem(const std::string& path)
{
    const std::string last = path_stem(path);
    return last.substr(0, last.find_last_of('.'));
}
