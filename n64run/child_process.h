// Each run of the emulator core happens in a child process, so that a core
// that crashes (a program can make it write outside its memory) or grows
// without bound ends that process only: n64run says so in one line, removes
// the run's configuration folder and keeps what the run had already written.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>

// What the child shows its parent while it runs: a page or two of memory both
// processes share, cleared before each run.
struct ChildState {
    std::atomic<uint64_t> frames;             // frames seen so far
    std::atomic<uint64_t> address_space;      // the child's size in bytes when it crashed
    std::atomic<bool> folder_made;
    char folder[PATH_MAX];                    // the configuration folder, once made (any path)
};

// The shared memory (made at the first call, before the first child).
ChildState* child_state();

// The status of a run whose core crashed.
constexpr int CORE_CRASHED = 5;

// Runs body(context) in a child process whose address space is limited to
// memory_limit bytes (0: no limit) and returns the status the run ends
// with: the child's own, 130 when a signal ended it, CORE_CRASHED (with the
// line saying so) when it died. With a prefix, the child's stdout and
// stderr are read through pipes and every line is passed on with the
// prefix before it; without one the child writes to them itself.
int run_in_child(int (*body)(void* context), void* context, uint64_t memory_limit, const std::string& prefix);
