// The core's debugger, as n64run --gdb uses it: the run is held at a stop
// (its first instruction, a breakpoint, a watchpoint, a step, an interrupt
// from the debugger) until it is let go again; registers and memory are
// read and written while it is held. The core calls back on its emulation
// thread; the session's threads stop the run and ask for the time held;
// everything else here is called from the GDB stub's thread.
#pragma once
#include <cstdint>
#include <string>

// The debugger entry points of the core library open at lib; false with the
// reason when the core lacks them.
bool debugger_open(void* lib, std::string* error);

// Turns the debugger on for the next run: to be called after CoreStartup
// with the core's configuration open (Core/EnableDebugger) and before
// M64CMD_EXECUTE (the callbacks). The run then begins held at its first
// instruction.
bool debugger_attach(std::string* error);
// After the run: nothing is held any more, and no callback comes.
void debugger_detach();

enum class StopCause { NONE, BREAKPOINT, STEP, INTERRUPT, WATCH_READ, WATCH_WRITE, WATCH_ACCESS, EXCEPTION };
struct Stop {
    StopCause cause = StopCause::NONE;
    uint32_t pc = 0;
    uint32_t data_address = 0;  // the watched address that was reached
    uint32_t exception_code = 0;  // Cause bits 2 to 6, for EXCEPTION
};

// Waits up to milliseconds for the run to be held; true with the stop when it
// is. A run that has ended is never held.
bool debugger_wait_stop(int milliseconds, Stop* stop);
// Lets the held run go on, to the next breakpoint (or one instruction when
// step is true).
void debugger_resume(bool step);
// Asks a running program to stop at its next instruction (gdb's interrupt).
void debugger_interrupt();
// Lets the run go on for good: no breakpoint or watchpoint stops it again,
// so the session can end it (a held core would not stop otherwise).
void debugger_release();
// Stops the run through send_stop (the core's stop): the core sends it
// itself, from its next call back (at once when it is held), so that it
// never meets a core that has ended; true once that is arranged, and from
// then on each later call does nothing.
bool debugger_stop(bool (*send_stop)());
// Whether the run is held now, and for how long in all (for the time limit).
bool debugger_held();
int64_t debugger_held_nanoseconds();

// Registers in gdb's order for the R4300: r0 to r31, sr, lo, hi, bad,
// cause, pc, f0 to f31, fsr, fir. Values are 64-bit; false for a register
// the core does not show (fsr, fir).
constexpr int REGISTER_COUNT = 72;
bool read_register(int n, uint64_t* value);
bool write_register(int n, uint64_t value);

// Memory at virtual addresses of KSEG0 and KSEG1 (0x80000000 to
// 0xBFFFFFFF) through the CPU's own access path; false for any other
// address.
bool read_memory(uint32_t address, uint8_t* byte);
bool write_memory(uint32_t address, uint8_t byte);

// Breakpoints at virtual addresses; watchpoints (kind 2 write, 3 read, 4
// either, as gdb numbers them) over length bytes from a KSEG0 or KSEG1
// address. False when the core takes no more or the address is not one of
// those.
bool add_breakpoint(uint32_t address);
bool remove_breakpoint(uint32_t address);
bool add_watchpoint(int kind, uint32_t address, uint32_t length);
bool remove_watchpoint(int kind, uint32_t address, uint32_t length);
// Removes every breakpoint and watchpoint (a detaching debugger leaves none).
void remove_all_breakpoints();
