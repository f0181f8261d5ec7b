#include "signal_cleanup.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

void (*signal_flush_hook)() = nullptr;

namespace {

constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A run has at most a few outputs open at once (object, listing, rule).
constexpr int TEMP_SLOTS = 8;
// Fixed arrays, not strings: the handler may run in the middle of any
// allocation, and must read only memory that is never moved.
char temp_names[TEMP_SLOTS][PATH_MAX];
volatile sig_atomic_t temp_live[TEMP_SLOTS];

void on_signal(int sig) {
    int saved_errno = errno;
    for (int i = 0; i < TEMP_SLOTS; i++)
        if (temp_live[i]) unlink(temp_names[i]);
    if (signal_flush_hook) signal_flush_hook();
    errno = saved_errno;
    // SA_RESETHAND gave the signal its default action back and SA_NODEFER
    // left it unblocked: raising it again ends the process with its status.
    raise(sig);
}

sigset_t cleanup_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : CLEANUP_SIGNALS) sigaddset(&set, sig);
    return set;
}

}  // namespace

void signal_cleanup_install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : CLEANUP_SIGNALS) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = on_signal;
        // The other three wait while the handler runs; this one is raised
        // again at its end.
        action.sa_mask = cleanup_set();
        sigdelset(&action.sa_mask, sig);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &action, nullptr);
    }
}

int signal_temp_add(const char* path) {
    size_t n = std::strlen(path);
    if (n >= PATH_MAX) return -1;
    for (int i = 0; i < TEMP_SLOTS; i++) {
        if (temp_live[i]) continue;
        std::memcpy(temp_names[i], path, n + 1);
        temp_live[i] = 1;
        return i;
    }
    return -1;
}

void signal_temp_remove(int slot) {
    if (slot >= 0 && slot < TEMP_SLOTS) temp_live[slot] = 0;
}

SignalBlock::SignalBlock() {
    sigset_t set = cleanup_set();
    sigprocmask(SIG_BLOCK, &set, &saved);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &saved, nullptr); }
