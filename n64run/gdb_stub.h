// n64run --gdb PORT: a GDB remote serial protocol stub on 127.0.0.1, one
// client at a time, over the core's debugger (debugger.h).
#pragma once
#include <string>

// The stub as a run uses it, one per process. gdb_session_open listens (a
// usage problem shows before the core starts); gdb_session_start turns the
// core's debugger on and serves gdb beside the core, which begins held at
// its first instruction; gdb_session_end, once the core has returned, tells
// gdb how the run ended and closes.
struct Session;
bool gdb_session_open(void* core_lib, int port, std::string* error);
bool gdb_session_start(Session* session, std::string* error);
void gdb_session_end(const Session* session);
// Whether a debug session is on (the core must then be let go to stop).
bool gdb_session_on();
