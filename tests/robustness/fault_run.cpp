/*
 * Forks a child, redirects its output, sets its limits and signals, then replaces it with the
 * program. The parent gets the process id at once, so a caller can send a signal before it
 * collects the raw status with wait_tool; run_faulted does both without a pause. A setup step that
 * exits early gives status 127.
 */
#include "fault_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

pid_t start_tool(const std::string& program, const std::vector<std::string>& args, const FaultRun& how) {
    // Built before the fork, since allocating in the child may deadlock; argv points into these
    // strings.
    std::vector<std::string> storage{program};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: only calls that are safe after fork.
    if (!how.dir.empty() && chdir(how.dir.c_str()) != 0) _exit(127);
    if (how.stdout_fd >= 0) {
        dup2(how.stdout_fd, 1);
    } else if (how.out.empty()) {
        close(1);
    } else {
        int fd = open(how.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(127);
        dup2(fd, 1);
        close(fd);
    }
    // Comes after stdout is set, so "=" copies its final target and both share one file offset.
    if (how.err == "=") {
        dup2(1, 2);
    } else {
        // With stdout closed and stdin open, this gets descriptor 1; the close below frees it
        // again.
        int fd = open(how.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(127);
        dup2(fd, 2);
        close(fd);
    }
    if (how.file_size_limit >= 0) {
        // A write past the limit fails with EFBIG, as one on a full disk
        // fails with ENOSPC; the signal that would end the program instead
        // is ignored.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {static_cast<rlim_t>(how.file_size_limit), static_cast<rlim_t>(how.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Ignored signals and the blocked mask survive execv, so inherited ones would keep a test's
    // signal from ending the tool.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

int wait_tool(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int run_faulted(const std::string& program, const std::vector<std::string>& args, const FaultRun& how) {
    return wait_tool(start_tool(program, args, how));
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets two listings be compared.
    std::sort(names.begin(), names.end());
    return names;
}
