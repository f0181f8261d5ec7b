#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "signals.h"

namespace {

// The address sanitizer reserves terabytes of shadow memory at start-up; a
// limit on the address space would stop a sanitized build at once.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

ChildState* shared = nullptr;
long page_size = 4096;

// A signal that kills the child: first records how large the process had
// grown, so the parent can tell whether the memory limit was the cause
// (the core does not check what its allocations return), then dies of the
// same signal. Only system calls here: the heap may be what failed.
void on_crash(int sig) {
    int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[64];
        ssize_t n = read(fd, text, sizeof text);
        close(fd);
        uint64_t pages = 0;
        for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; i++) pages = pages * 10 + (text[i] - '0');
        shared->address_space = pages * static_cast<uint64_t>(page_size);
    }
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns, as the signal is blocked while it runs
}

[[noreturn]] void be_the_child(int (*body)(void*), void* context, uint64_t memory_limit, const int* out,
                               const int* err, const sigset_t* mask, pid_t parent) {
    if (out) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    }
    // A parent killed outright (SIGKILL) still has its child end the run and
    // remove the configuration folder.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(130);
    if (memory_limit != 0 && !SANITIZED) {
        struct rlimit limit {memory_limit, memory_limit};
        setrlimit(RLIMIT_AS, &limit);
    }
    struct sigaction action {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) sigaction(sig, &action, nullptr);
    sigprocmask(SIG_SETMASK, mask, nullptr);
    int status = body(context);
    fflush(stdout);
    fflush(stderr);
    // Not exit(): the core's own clean-up at exit is not needed and could
    // fail in a core a program has damaged.
    _exit(status);
}

void on_child_ended(int) {}

// One of the child's output streams read through a pipe and passed on a
// line at a time with the prefix before it.
struct PrefixedStream {
    int fd = -1;
    FILE* to = nullptr;
    std::string pending;
};

void pass_lines(PrefixedStream* s, const std::string& prefix, bool at_end) {
    size_t start = 0;
    for (size_t nl; (nl = s->pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        fputs(prefix.c_str(), s->to);
        fwrite(s->pending.data() + start, 1, nl + 1 - start, s->to);
    }
    s->pending.erase(0, start);
    if (at_end && !s->pending.empty()) {
        fprintf(s->to, "%s%s\n", prefix.c_str(), s->pending.c_str());
        s->pending.clear();
    }
    fflush(s->to);
}

void say(const std::string& prefix, const std::string& text) {
    fprintf(stderr, "%sn64run: %s\n", prefix.c_str(), text.c_str());
    fflush(stderr);
}

}  // namespace

ChildState* child_state() {
    if (!shared) {
        page_size = sysconf(_SC_PAGESIZE);
        void* page = mmap(nullptr, sizeof(ChildState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return nullptr;
        shared = new (page) ChildState{};
    }
    return shared;
}

int run_in_child(int (*body)(void*), void* context, uint64_t memory_limit, const std::string& prefix) {
    ChildState* state = child_state();
    if (!state) {
        say(prefix, "cannot start the emulator's process");
        return 2;
    }
    state->frames = 0;
    state->address_space = 0;
    state->folder_made = false;
    state->folder[0] = '\0';

    // SIGCHLD, ignored by default, needs a handler to end the wait in ppoll.
    struct sigaction action {};
    action.sa_handler = on_child_ended;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    // Signals stay blocked here except while waiting in ppoll, so none is
    // missed between a look at the flags and the wait.
    sigset_t watched, old_mask;
    sigemptyset(&watched);
    for (int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&watched, sig);
    sigprocmask(SIG_BLOCK, &watched, &old_mask);

    int out[2] = {-1, -1}, err[2] = {-1, -1};
    bool piped = !prefix.empty();
    if (piped && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        say(prefix, "cannot start the emulator's process");
        return 2;
    }
    fflush(stdout);
    fflush(stderr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0)
        be_the_child(body, context, memory_limit, piped ? out : nullptr, piped ? err : nullptr, &old_mask, parent);
    PrefixedStream streams[2];
    if (piped) {
        close(out[1]);
        close(err[1]);
        streams[0].fd = out[0];
        streams[0].to = stdout;
        streams[1].fd = err[0];
        streams[1].to = stderr;
    }
    if (pid < 0) {
        for (PrefixedStream& s : streams)
            if (s.fd >= 0) close(s.fd);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        say(prefix, "cannot start the emulator's process");
        return 2;
    }

    // A signal to n64run is passed on to the child, which ends its run as
    // on any signal; a child that has not ended within the grace time is
    // killed and its folder removed here.
    const auto GRACE = std::chrono::seconds(5);
    bool exited = false, forwarded = false, killed = false;
    int wait_status = 0;
    std::chrono::steady_clock::time_point give_up;
    for (;;) {
        if (!exited && waitpid(pid, &wait_status, WNOHANG) == pid) exited = true;
        bool reading = streams[0].fd >= 0 || streams[1].fd >= 0;
        if (exited && !reading) break;
        auto now = std::chrono::steady_clock::now();
        if (interrupting_signal() != 0 && !forwarded) {
            kill(pid, SIGTERM);
            forwarded = true;
            give_up = now + GRACE;
        }
        if (forwarded && !exited && !killed && now >= give_up) {
            kill(pid, SIGKILL);
            killed = true;
        }
        pollfd fds[2];
        PrefixedStream* polled[2];
        nfds_t n = 0;
        for (PrefixedStream& s : streams)
            if (s.fd >= 0) {
                fds[n] = {s.fd, POLLIN, 0};
                polled[n++] = &s;
            }
        timespec tick{0, 100 * 1000 * 1000};
        ppoll(fds, n, forwarded ? &tick : nullptr, &old_mask);
        for (nfds_t i = 0; i < n; i++) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            ssize_t got = read(polled[i]->fd, buffer, sizeof buffer);
            if (got > 0) {
                polled[i]->pending.append(buffer, static_cast<size_t>(got));
                pass_lines(polled[i], prefix, false);
            } else if (got == 0 || errno != EINTR) {
                pass_lines(polled[i], prefix, true);
                close(polled[i]->fd);
                polled[i]->fd = -1;
            }
        }
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);

    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (state->folder_made) {
        std::error_code ec;
        std::filesystem::remove_all(state->folder, ec);
    }
    if (killed) {
        say(prefix, "interrupted");
        return 130;
    }
    int sig = WTERMSIG(wait_status);
    say(prefix, "the emulator core crashed (signal " + std::to_string(sig) + ") at frame " +
                    std::to_string(state->frames.load()));
    if (memory_limit != 0 && !SANITIZED && state->address_space >= memory_limit / 10 * 9)
        say(prefix, "it had used its memory limit of " + std::to_string(memory_limit >> 20) +
                        " MiB (--memory-limit raises it)");
    return CORE_CRASHED;
}
