// The signals that end a run early: SIGINT, SIGTERM, SIGHUP and SIGPIPE
// (the reader of the output went away). Each only sets a flag; whoever is
// working (the image reader, the run's watcher, the supervising process)
// looks at it and ends the run as any other ending does, so the
// configuration folder is still removed.
#pragma once
#include <csignal>

// Installs the handlers (from the start of main, so loading is covered).
void catch_signals();

// The signal that asked the run to end, 0 while none has.
int interrupting_signal();
