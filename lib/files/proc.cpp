#include "files/proc.h"

#include <fcntl.h>
#if !defined(_WIN32)
#include <pthread.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "files/report.h"

// Faults (SIGSEGV and its kind) are left to the sanitizers where they are
// built in, which report them.
#if defined(__SANITIZE_ADDRESS__)
#define FFTDATA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define FFTDATA_SANITIZED 1
#endif
#endif

namespace {

// The signals whose default action ends the process.
const int ending[] = {
    SIGINT,
    SIGTERM,
    SIGABRT,
#if !defined(FFTDATA_SANITIZED)
    SIGILL,
    SIGFPE,
    SIGSEGV,
#endif
#if defined(_WIN32)
#ifdef SIGBREAK
    SIGBREAK,
#endif
#else
    SIGHUP,
    SIGQUIT,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGXCPU,
    SIGVTALRM,
    SIGPROF,
#if !defined(FFTDATA_SANITIZED)
    SIGBUS,
    SIGTRAP,
    SIGSYS,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#endif
};

#if !defined(_WIN32)
sigset_t ending_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : ending)
        sigaddset(&set, s);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        sigaddset(&set, s);
#endif
    return set;
}
#endif

// What a signal does before it ends the process, in the order given; each
// set before the handlers that call it are installed, never taken back.
constexpr int max_clean_ups = 4;
void (*clean_ups[max_clean_ups])() = {};
volatile std::sig_atomic_t clean_up_count = 0;

// Cleans up, then lets the signal end the process by its default action:
// raised again here, it is delivered as soon as the handler returns.
extern "C" void on_signal(int sig)
{
    for (int i = 0; i < clean_up_count; ++i)
        clean_ups[i]();
#if !defined(_WIN32)
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
#else
    std::signal(sig, SIG_DFL);
    std::raise(sig);
#endif
}

void catch_one(int s)
{
#if !defined(_WIN32)
    // Only a signal that would end the process as it stands: one ignored
    // (nohup, a shell's background job) stays ignored, and a handler of
    // the process's own host (a fuzzer's timer) stays in place.
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
        old.sa_handler != SIG_DFL)
        return;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sa.sa_mask = ending_set();
    sa.sa_flags = 0;  // no SA_RESTART: a blocked open or write is not taken up again
    sigaction(s, &sa, nullptr);
#else
    const auto old = std::signal(s, on_signal);
    if (old != SIG_DFL && old != SIG_ERR)
        std::signal(s, old);
#endif
}

// The status that a failure no code catches ends the program with.
std::atomic<int> fatal_status{1};

// What std::terminate does: the failure reported, once, the run's
// temporaries removed, and the program ended at once (other threads may
// still run: no destructor, no handler of atexit).
[[noreturn]] void on_terminate()
{
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
        try {
            const std::exception_ptr e = std::current_exception();
            if (e)
                std::rethrow_exception(e);
            report("internal error: no exception to tell");
        } catch (const std::bad_alloc&) {
            report("out of memory");
        } catch (const std::length_error&) {
            report("out of memory");
        } catch (const std::system_error& x) {
            report("cannot go on: %s", x.code().message().c_str());
        } catch (const std::exception& x) {
            report("internal error: %s", x.what());
        } catch (...) {
            report("internal error");
        }
        for (int i = 0; i < clean_up_count; ++i)
            clean_ups[i]();
        std::_Exit(fatal_status.load());
    }
    // Another thread's failure is being told and ends the program.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

void proc_fatal_status(int status) { fatal_status.store(status); }

void proc_init()
{
    std::set_terminate(on_terminate);
#if !defined(_WIN32)
    // A closed descriptor is taken by /dev/null opened the other way round
    // (standard input for writing, the others for reading), so that it is
    // held and yet every use of it fails as the closed one would have.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        const int got = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (got != fd)  // 0, 1 and 2 are taken in order; no /dev/null
            std::_Exit(1);
    }
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, nullptr);
    sigaction(SIGXFSZ, &ign, nullptr);
#endif
}

void proc_catch(void (*clean_up)())
{
    const int n = clean_up_count;
    for (int i = 0; i < n; ++i)
        if (clean_ups[i] == clean_up)
            return;  // caught already, with this clean-up
    if (n == max_clean_ups)
        return;
    clean_ups[n] = clean_up;
    clean_up_count = n + 1;
    if (n > 0)
        return;  // the handlers are there

    for (const int s : ending)
        catch_one(s);
#if !defined(_WIN32) && defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        catch_one(s);
#endif
}

void proc_hold(bool on)
{
#if !defined(_WIN32)
    const sigset_t set = ending_set();
    pthread_sigmask(on ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
#else
    (void)on;
#endif
}

bool proc_pending()
{
#if !defined(_WIN32)
    sigset_t waiting;
    sigemptyset(&waiting);
    if (sigpending(&waiting) != 0)
        return false;
    const sigset_t set = ending_set();
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&set, s) == 1 && sigismember(&waiting, s) == 1)
            return true;
#endif
    return false;
}

int proc_processors()
{
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        return n < 1 ? 1 : n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : static_cast<int>(n);
}
