// n64run --gdb PORT: a GDB remote serial protocol stub on 127.0.0.1, one
// client at a time, over the core's debugger (debugger.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct GdbStub {
    int listener = -1;
    int client = -1;
    uint16_t port = 0;  // the port listened on (chosen by the system for 0)
    std::atomic<bool> run_over{false};  // the core has ended the run
    std::atomic<bool> killed{false};    // gdb asked for the run to end (k, vKill)
    // How the run ended, for the exit reply: 'W' and the code, or 'X' and a signal.
    std::atomic<char> end_kind{'W'};
    std::atomic<uint32_t> end_code{0};
    // Asks the session to end the run (gdb's kill); set by the caller.
    void (*end_session)(void* context) = nullptr;
    void* context = nullptr;
};

// Listens on 127.0.0.1:port (0: any free port); false with the reason.
bool gdb_listen(GdbStub* stub, uint16_t port, std::string* error);
// The stub's thread: waits for gdb, then serves it until the run is over,
// and answers every packet after that with the run's end.
void gdb_serve(GdbStub* stub);
// Closes the sockets (after the serving thread has ended).
void gdb_close(GdbStub* stub);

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
