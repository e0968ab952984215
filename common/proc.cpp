#include "proc.h"

#include <fcntl.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void on_stop(int sig) { caught = sig; }

const int stops[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

}  // namespace

void proc_init()
{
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

void proc_catch()
{
#if !defined(_WIN32)
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    for (const int s : stops)
        sigaddset(&sa.sa_mask, s);
    sa.sa_flags = SA_RESTART;
    for (const int s : stops) {
        // A signal that was ignored when the program started stays ignored.
        struct sigaction old {};
        sigaction(s, nullptr, &old);
        if (old.sa_handler != SIG_IGN)
            sigaction(s, &sa, nullptr);
    }
#else
    for (const int s : stops)
        std::signal(s, on_stop);
#endif
}

int proc_stopped() { return caught; }

void proc_die()
{
    const int sig = caught;
#if !defined(_WIN32)
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
#else
    std::signal(sig, SIG_DFL);
#endif
    std::raise(sig);
    std::_Exit(128 + sig);
}
