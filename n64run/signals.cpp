#include "signals.h"

#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;

void on_signal(int sig) {
    if (caught == 0) caught = sig;
}

}  // namespace

void catch_signals() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read or wait returns, so the flag is seen.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(sig, &action, nullptr);
}

int interrupting_signal() { return caught; }
