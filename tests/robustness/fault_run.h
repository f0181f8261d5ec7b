// Runs a built program the way a fault reaches it: stdout and stderr to
// files (or one file, or stdout closed), a limit on the size of the files
// it writes (which fails its writes as a full disk does), a signal at a
// chosen moment.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

struct FaultRun {
    std::string dir;           // working directory
    std::string out = "/dev/null";  // stdout's file; "" closes stdout
    std::string err = "/dev/null";  // stderr's file; "=" shares stdout's
    long file_size_limit = -1;      // bytes a written file may hold; -1: no limit
    int stdout_fd = -1;             // when set, stdout is this descriptor instead
};

// Starts program with args; returns its process id.
pid_t start_tool(const std::string& program, const std::vector<std::string>& args, const FaultRun& how);
// Waits for it; the raw wait status.
int wait_tool(pid_t pid);
// Both in one.
int run_faulted(const std::string& program, const std::vector<std::string>& args, const FaultRun& how);

// Names in a directory, sorted.
std::vector<std::string> names_in(const std::string& dir);
