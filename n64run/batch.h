// n64run --batch FILE: several runs in one n64run, so a suite loads the
// emulator core once. FILE holds one run a line, the arguments as on the
// command line; each run has a child process of its own (child_process.h),
// started from the process that loaded the core.
#pragma once
#include <string>
#include <vector>

struct BatchRun {
    int line;                        // in FILE, from 1
    std::vector<std::string> args;   // options and the image
};

// Reads FILE: words split at blanks and tabs, a word in double quotes may
// hold blanks; empty lines and lines whose first word starts with '#' are
// left out. False with the reason (naming the file and line) on a problem.
bool read_batch(const std::string& path, std::vector<BatchRun>* runs, std::string* error);

// Runs each in turn through run_one, every line of its output prefixed
// with "[LINE] ", and returns the highest status of them; a run that fails
// adds a line saying its status. A signal ends the batch: status 130.
int run_batch(const std::vector<BatchRun>& runs, int (*run_one)(int argc, char** argv, const std::string& prefix));
