#include "debugger.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <mupen64plus/m64p_debugger.h>
#include <mupen64plus/m64p_types.h>

#include "library_symbol.h"

namespace {

// The exception vectors (TLB refill, 64-bit TLB refill, general): internal
// breakpoints there make an exception a stop of its own (SIGSEGV, SIGBUS,
// ...) before the program's handler runs.
constexpr uint32_t EXCEPTION_VECTORS[] = {0x80000000, 0x80000080, 0x80000180};

bool is_vector(uint32_t pc) {
    for (uint32_t v : EXCEPTION_VECTORS)
        if (pc == v) return true;
    return false;
}

struct Watch {
    int kind;
    uint32_t address, length;  // as gdb gave them
};

// What one run under the debugger has come to; debugger_attach starts it afresh.
struct DebugRun {
    bool attached = false;
    bool held = false;
    bool released = false;
    bool stepping = false;
    bool interrupting = false;
    bool stop_asked = false;  // debugger_stop has been called: later calls change nothing
    bool stopping = false;  // the run is being stopped: the next call back sends the stop
    bool (*send_stop)() = nullptr;
    m64p_dbg_runstate resume_state = M64P_DBG_RUNSTATE_RUNNING;  // what a hold ends with
    std::chrono::steady_clock::time_point held_since;
    int64_t held_total = 0;  // nanoseconds of earlier holds
    Stop stop;
    std::vector<uint32_t> breakpoints;
    std::vector<Watch> watches;
    bool vector_breakpoint = false;
};

struct Debugger {
    ptr_DebugSetCallbacks set_callbacks = nullptr;
    ptr_DebugSetRunState set_run_state = nullptr;
    ptr_DebugGetCPUDataPtr cpu_data = nullptr;
    ptr_DebugMemRead8 read8 = nullptr;
    ptr_DebugMemWrite8 write8 = nullptr;
    ptr_DebugBreakpointCommand breakpoint = nullptr;
    ptr_DebugBreakpointTriggeredBy triggered_by = nullptr;

    std::mutex lock;  // over run, which the core's thread and gdb's share
    std::condition_variable changed;
    DebugRun run;
};
Debugger dbg;

uint32_t physical(uint32_t address) { return address & 0x1FFFFFFF; }
bool in_kseg01(uint32_t address) { return address >= 0x80000000u && address <= 0xBFFFFFFFu; }

int64_t* gprs() { return static_cast<int64_t*>(dbg.cpu_data(M64P_CPU_REG_REG)); }
uint32_t* cop0() { return static_cast<uint32_t*>(dbg.cpu_data(M64P_CPU_REG_COP0)); }

bool core_add(uint32_t start, uint32_t end, unsigned flags) {
    m64p_breakpoint b{start, end, flags | M64P_BKP_FLAG_ENABLED};
    return dbg.breakpoint(M64P_BKP_CMD_ADD_STRUCT, 0, &b) >= 0;
}
void core_remove(uint32_t address) { dbg.breakpoint(M64P_BKP_CMD_REMOVE_ADDR, address, nullptr); }

unsigned watch_flags(int kind) {
    return kind == 2 ? M64P_BKP_FLAG_WRITE : kind == 3 ? M64P_BKP_FLAG_READ : M64P_BKP_FLAG_READ | M64P_BKP_FLAG_WRITE;
}

// What held the run at pc: the request of the debugger, a breakpoint of its
// own, a watchpoint, or an exception.
Stop classify(uint32_t pc) {
    Stop s;
    s.pc = pc;
    bool at_breakpoint = false;
    for (uint32_t b : dbg.run.breakpoints) at_breakpoint = at_breakpoint || b == pc;
    if (dbg.run.stepping) {
        s.cause = StopCause::STEP;
    } else if (at_breakpoint) {
        s.cause = StopCause::BREAKPOINT;
    } else if (dbg.run.vector_breakpoint && is_vector(pc)) {
        s.cause = StopCause::EXCEPTION;
        s.exception_code = (cop0()[13] >> 2) & 0x1F;
    } else if (dbg.run.interrupting) {
        s.cause = StopCause::INTERRUPT;
    } else {
        uint32_t flags = 0, address = 0;
        dbg.triggered_by(&flags, &address);
        for (const Watch& w : dbg.run.watches) {
            uint32_t start = physical(w.address);
            if (address >= start && address < start + w.length) {
                s.cause = w.kind == 2 ? StopCause::WATCH_WRITE
                          : w.kind == 3 ? StopCause::WATCH_READ
                                        : StopCause::WATCH_ACCESS;
                s.data_address = w.address;
            }
        }
        if (s.cause == StopCause::NONE)
            s.cause = dbg.run.watches.empty() ? StopCause::INTERRUPT : StopCause::WATCH_ACCESS;
        if (s.cause == StopCause::WATCH_ACCESS && s.data_address == 0 && !dbg.run.watches.empty())
            s.data_address = dbg.run.watches.front().address;
    }
    return s;
}

void on_init() {}
void on_vi() {}

// The stop debugger_stop asked for, sent from the core's own thread: the
// core certainly runs then (a stop sent once the run is over would post to
// the core debugger's semaphore, which is freed by then).
void send_asked_stop(std::unique_lock<std::mutex>& guard) {
    bool (*send_stop)() = dbg.run.send_stop;
    dbg.run.stopping = false;
    dbg.run.send_stop = nullptr;
    dbg.set_run_state(M64P_DBG_RUNSTATE_RUNNING);
    guard.unlock();
    if (send_stop) send_stop();
}

// On the emulation thread, before the instruction at pc runs, whenever the
// run state is not running (or a breakpoint has just paused it). A hold
// waits here, in the call back, and the state is never left paused when it
// returns: the core would then wait for a DebugStep, and a step given after
// this returned but before the core looked at the state would be left over
// and let the next stop pass unheld (under load, that gap can last as long
// as gdb takes to answer a stop).
void on_update(unsigned int pc) {
    std::unique_lock<std::mutex> guard(dbg.lock);
    if (dbg.run.stopping) {
        send_asked_stop(guard);
        return;
    }
    if (dbg.run.released) {
        dbg.set_run_state(M64P_DBG_RUNSTATE_RUNNING);
        return;
    }
    Stop s = classify(pc);
    // An interrupt exception goes on to the program's own handler unseen
    // (an interrupt gdb asked for still stops at the next instruction).
    if (s.cause == StopCause::EXCEPTION && s.exception_code == 0) {
        dbg.set_run_state(dbg.run.interrupting ? M64P_DBG_RUNSTATE_STEPPING : M64P_DBG_RUNSTATE_RUNNING);
        return;
    }
    dbg.run.stop = s;
    dbg.run.stepping = dbg.run.interrupting = false;
    dbg.run.held = true;
    dbg.run.held_since = std::chrono::steady_clock::now();
    dbg.changed.notify_all();
    dbg.changed.wait(guard, [] { return !dbg.run.held || !dbg.run.attached; });
    if (dbg.run.stopping) {
        send_asked_stop(guard);
        return;
    }
    dbg.set_run_state(dbg.run.attached && !dbg.run.released ? dbg.run.resume_state : M64P_DBG_RUNSTATE_RUNNING);
}

// Ends a hold: the call back that waits returns with state (stepping makes
// the core call back before the next instruction, running at the next
// breakpoint or watchpoint only).
void let_go(m64p_dbg_runstate state) {
    if (!dbg.run.held) return;
    dbg.run.held_total +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - dbg.run.held_since)
            .count();
    dbg.run.held = false;
    dbg.run.resume_state = state;
    dbg.changed.notify_all();
}

}  // namespace

bool debugger_open(void* lib, std::string* error) {
    bool ok = look_up(lib, &dbg.set_callbacks, "DebugSetCallbacks") &&
              look_up(lib, &dbg.set_run_state, "DebugSetRunState") &&
              look_up(lib, &dbg.cpu_data, "DebugGetCPUDataPtr") && look_up(lib, &dbg.read8, "DebugMemRead8") &&
              look_up(lib, &dbg.write8, "DebugMemWrite8") &&
              look_up(lib, &dbg.breakpoint, "DebugBreakpointCommand") &&
              look_up(lib, &dbg.triggered_by, "DebugBreakpointTriggeredBy");
    if (!ok) *error = "the emulator core has no debugger (its Debug functions are missing)";
    return ok;
}

bool debugger_attach(std::string* error) {
    std::lock_guard<std::mutex> guard(dbg.lock);
    dbg.run = DebugRun{};
    dbg.run.attached = true;
    if (dbg.set_callbacks(on_init, on_update, on_vi) != M64ERR_SUCCESS) {
        *error = "the emulator core's debugger cannot be started";
        return false;
    }
    return true;
}

void debugger_detach() {
    std::lock_guard<std::mutex> guard(dbg.lock);
    dbg.run.attached = false;
    dbg.run.held = false;
    dbg.changed.notify_all();
}

bool debugger_wait_stop(int milliseconds, Stop* stop) {
    std::unique_lock<std::mutex> guard(dbg.lock);
    dbg.changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [] { return dbg.run.held || !dbg.run.attached; });
    if (!dbg.run.held || !dbg.run.attached) return false;
    *stop = dbg.run.stop;
    return true;
}

void debugger_resume(bool step) {
    std::lock_guard<std::mutex> guard(dbg.lock);
    if (!dbg.run.held) return;
    // The exception vector is watched from the first resume on: the
    // core's breakpoint list exists once the run has begun.
    if (!dbg.run.vector_breakpoint) {
        dbg.run.vector_breakpoint = true;
        for (uint32_t v : EXCEPTION_VECTORS) dbg.run.vector_breakpoint = core_add(v, v, M64P_BKP_FLAG_EXEC) && dbg.run.vector_breakpoint;
    }
    dbg.run.stepping = step;
    let_go(step ? M64P_DBG_RUNSTATE_STEPPING : M64P_DBG_RUNSTATE_RUNNING);
}

// The core calls back before each instruction while stepping: the next one
// then holds the run.
void debugger_interrupt() {
    std::lock_guard<std::mutex> guard(dbg.lock);
    if (dbg.run.held || dbg.run.released || !dbg.run.attached) return;
    dbg.run.interrupting = true;
    dbg.set_run_state(M64P_DBG_RUNSTATE_STEPPING);
}

void debugger_release() {
    std::lock_guard<std::mutex> guard(dbg.lock);
    if (!dbg.run.attached || dbg.run.released) return;
    dbg.run.released = true;
    if (dbg.run.held) let_go(M64P_DBG_RUNSTATE_RUNNING);
    else dbg.set_run_state(M64P_DBG_RUNSTATE_RUNNING);
}

bool debugger_stop(bool (*send_stop)()) {
    std::unique_lock<std::mutex> guard(dbg.lock);
    if (dbg.run.stop_asked) return true;
    if (!dbg.run.attached) {
        guard.unlock();
        return send_stop();
    }
    // The core's next call back sends it: at once when it is held now,
    // else before its next instruction.
    dbg.run.stop_asked = dbg.run.released = dbg.run.stopping = true;
    dbg.run.send_stop = send_stop;
    if (dbg.run.held) let_go(M64P_DBG_RUNSTATE_RUNNING);
    else dbg.set_run_state(M64P_DBG_RUNSTATE_STEPPING);
    return true;
}

bool debugger_held() {
    std::lock_guard<std::mutex> guard(dbg.lock);
    return dbg.run.attached && dbg.run.held;
}

int64_t debugger_held_nanoseconds() {
    std::lock_guard<std::mutex> guard(dbg.lock);
    int64_t total = dbg.run.held_total;
    if (dbg.run.held)
        total += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - dbg.run.held_since)
                     .count();
    return total;
}

bool read_register(int n, uint64_t* value) {
    if (n < 32) *value = static_cast<uint64_t>(gprs()[n]);
    else if (n == 32) *value = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(cop0()[12])));
    else if (n == 33) *value = static_cast<uint64_t>(*static_cast<int64_t*>(dbg.cpu_data(M64P_CPU_REG_LO)));
    else if (n == 34) *value = static_cast<uint64_t>(*static_cast<int64_t*>(dbg.cpu_data(M64P_CPU_REG_HI)));
    else if (n == 35) *value = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(cop0()[8])));
    else if (n == 36) *value = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(cop0()[13])));
    else if (n == 37)
        *value = static_cast<uint64_t>(
            static_cast<int64_t>(static_cast<int32_t>(*static_cast<uint32_t*>(dbg.cpu_data(M64P_CPU_PC)))));
    else if (n < 70) *value = static_cast<uint64_t>(static_cast<int64_t*>(dbg.cpu_data(M64P_CPU_REG_COP1_FGR_64))[n - 38]);
    else return false;
    return true;
}

bool write_register(int n, uint64_t value) {
    if (n == 0) return true;  // r0 stays zero
    if (n < 32) gprs()[n] = static_cast<int64_t>(value);
    else if (n == 32) cop0()[12] = static_cast<uint32_t>(value);
    else if (n == 33) *static_cast<int64_t*>(dbg.cpu_data(M64P_CPU_REG_LO)) = static_cast<int64_t>(value);
    else if (n == 34) *static_cast<int64_t*>(dbg.cpu_data(M64P_CPU_REG_HI)) = static_cast<int64_t>(value);
    else if (n == 35) cop0()[8] = static_cast<uint32_t>(value);
    else if (n == 36) cop0()[13] = static_cast<uint32_t>(value);
    else if (n == 37) *static_cast<uint32_t*>(dbg.cpu_data(M64P_CPU_PC)) = static_cast<uint32_t>(value);
    else if (n < 70) static_cast<int64_t*>(dbg.cpu_data(M64P_CPU_REG_COP1_FGR_64))[n - 38] = static_cast<int64_t>(value);
    else return false;
    return true;
}

bool read_memory(uint32_t address, uint8_t* byte) {
    if (!in_kseg01(address)) return false;
    *byte = dbg.read8(address);
    return true;
}

bool write_memory(uint32_t address, uint8_t byte) {
    if (!in_kseg01(address)) return false;
    dbg.write8(address, byte);
    return true;
}

bool add_breakpoint(uint32_t address) {
    std::lock_guard<std::mutex> guard(dbg.lock);
    for (uint32_t b : dbg.run.breakpoints)
        if (b == address) return true;
    if (!core_add(address, address, M64P_BKP_FLAG_EXEC)) return false;
    dbg.run.breakpoints.push_back(address);
    return true;
}

bool remove_breakpoint(uint32_t address) {
    std::lock_guard<std::mutex> guard(dbg.lock);
    for (size_t i = 0; i < dbg.run.breakpoints.size(); i++)
        if (dbg.run.breakpoints[i] == address) {
            dbg.run.breakpoints.erase(dbg.run.breakpoints.begin() + static_cast<long>(i));
            core_remove(address);
            // A vector's own breakpoint shares the address with one of gdb's.
            if (is_vector(address) && dbg.run.vector_breakpoint) core_add(address, address, M64P_BKP_FLAG_EXEC);
            return true;
        }
    return true;
}

bool add_watchpoint(int kind, uint32_t address, uint32_t length) {
    if (!in_kseg01(address) || length == 0 || !in_kseg01(address + length - 1)) return false;
    std::lock_guard<std::mutex> guard(dbg.lock);
    // The core compares a watchpoint with physical addresses only.
    if (!core_add(physical(address), physical(address + length - 1), watch_flags(kind))) return false;
    dbg.run.watches.push_back(Watch{kind, address, length});
    return true;
}

bool remove_watchpoint(int kind, uint32_t address, uint32_t length) {
    std::lock_guard<std::mutex> guard(dbg.lock);
    for (size_t i = 0; i < dbg.run.watches.size(); i++) {
        const Watch& w = dbg.run.watches[i];
        if (w.kind == kind && w.address == address && w.length == length) {
            dbg.run.watches.erase(dbg.run.watches.begin() + static_cast<long>(i));
            core_remove(physical(address));
            return true;
        }
    }
    return true;
}

void remove_all_breakpoints() {
    std::lock_guard<std::mutex> guard(dbg.lock);
    for (uint32_t b : dbg.run.breakpoints) core_remove(b);
    for (const Watch& w : dbg.run.watches) core_remove(physical(w.address));
    if (dbg.run.vector_breakpoint)
        for (uint32_t v : EXCEPTION_VECTORS) core_remove(v);
    dbg.run.breakpoints.clear();
    dbg.run.watches.clear();
    dbg.run.vector_breakpoint = false;
}
