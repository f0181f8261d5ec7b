// What a tool does when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends it: remove
// its own temporary files and write the problem lines it still holds, then
// end with the signal's own status, as if it had not been caught.
#pragma once
#include <signal.h>

// Installs the handler for each of the four signals whose action is the
// default one (a signal ignored by whoever started the tool stays ignored).
// Safe to call again; done once per process.
void signal_cleanup_install();

// Enters a temporary file's name in the list the handler removes; returns
// its slot, or -1 when the list is full. Call with the signals blocked
// (SignalBlock), from creating the file to entering it.
int signal_temp_add(const char* path);
// Takes the slot's name off the list (the file was renamed or removed).
void signal_temp_remove(int slot);

// Called by the handler after the temporary files are gone; it must use
// only async-signal-safe calls. Set once, by the problem line writer.
extern void (*signal_flush_hook)();

// Keeps the four signals blocked while it lives, so that creating and
// entering a temporary file, or renaming one into place and taking it off
// the list, is never cut in half: a signal comes in when it ends.
struct SignalBlock {
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
    sigset_t saved;  // the caller's signal mask
};
