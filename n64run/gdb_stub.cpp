#include "gdb_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "debugger.h"
#include "session.h"

namespace {

// The stub of this process's one run: its sockets, its thread, and how the
// run ended, for the exit reply.
struct GdbStub {
    int listener = -1;
    int client = -1;
    uint16_t port = 0;  // the port listened on (chosen by the system for 0)
    bool on = false;    // from gdb_session_open to gdb_session_end
    Session* session = nullptr;  // the run gdb's kill ends
    std::thread thread;  // serves gdb beside the core
    std::atomic<bool> run_over{false};  // the core has ended the run
    // 'W' and the code, or 'X' and a signal.
    std::atomic<char> end_kind{'W'};
    std::atomic<uint32_t> end_code{0};
};
GdbStub stub_of_run;

constexpr int POLL_MS = 20;
constexpr size_t PACKET_SIZE = 4096;  // the largest packet gdb may send us (PacketSize)
constexpr char INTERRUPT_BYTE = 0x03;

enum Signal : int { SIGNAL_INT = 2, SIGNAL_ILL = 4, SIGNAL_TRAP = 5, SIGNAL_FPE = 8, SIGNAL_BUS = 10, SIGNAL_SEGV = 11 };

const char HEX[] = "0123456789abcdef";

std::string hex_byte(uint32_t b) {
    std::string out(2, '0');
    out[0] = HEX[(b >> 4) & 0xF];
    out[1] = HEX[b & 0xF];
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a hexadecimal number from text at *pos up to a character that is
// not a digit; false when there is none.
bool read_hex(const std::string& text, size_t* pos, uint64_t* value) {
    size_t start = *pos;
    *value = 0;
    while (*pos < text.size() && hex_value(text[*pos]) >= 0) *value = (*value << 4) | hex_value(text[(*pos)++]);
    return *pos > start && *pos - start <= 16;
}

bool send_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool send_packet(GdbStub* stub, const std::string& body) {
    uint8_t sum = 0;
    for (char c : body) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    std::string packet;
    packet.reserve(body.size() + 4);
    packet += '$';
    packet += body;
    packet += '#';
    packet += hex_byte(sum);
    return send_all(stub->client, packet);
}

// The stop reply gdb reads: the signal, and for a watchpoint the address.
std::string stop_reply(const Stop& s) {
    int signal = SIGNAL_TRAP;
    std::string extra;
    switch (s.cause) {
    case StopCause::INTERRUPT: signal = SIGNAL_INT; break;
    case StopCause::WATCH_WRITE: extra = "watch:"; break;
    case StopCause::WATCH_READ: extra = "rwatch:"; break;
    case StopCause::WATCH_ACCESS: extra = "awatch:"; break;
    case StopCause::EXCEPTION:
        // Cause codes: 1-3 TLB, 4-5 address error, 6-7 bus error, 10
        // reserved instruction, 11 coprocessor unusable, 12 overflow, 15
        // floating point; 9 break and 13 trap stay traps.
        if (s.exception_code >= 1 && s.exception_code <= 3) signal = SIGNAL_SEGV;
        else if (s.exception_code >= 4 && s.exception_code <= 7) signal = SIGNAL_BUS;
        else if (s.exception_code == 10 || s.exception_code == 11) signal = SIGNAL_ILL;
        else if (s.exception_code == 12 || s.exception_code == 15) signal = SIGNAL_FPE;
        break;
    default: break;
    }
    std::string reply = "T";
    reply += hex_byte(static_cast<uint32_t>(signal));
    if (!extra.empty()) {
        char address[16];
        std::snprintf(address, sizeof address, "%x", s.data_address);
        reply += extra + address + ";";
    }
    return reply;
}

std::string register_hex(int n) {
    uint64_t v;
    if (!read_register(n, &v)) return std::string(16, 'x');
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8) out += hex_byte(static_cast<uint32_t>(v >> shift) & 0xFF);
    return out;
}

bool parse_register_value(const std::string& text, size_t pos, uint64_t* value) {
    if (text.size() < pos + 16) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < 16; i++) {
        int d = hex_value(text[pos + i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    *value = v;
    return true;
}

// "ADDR,LENGTH" from pos on; *pos ends behind LENGTH.
bool read_range(const std::string& p, size_t* pos, uint64_t* address, uint64_t* length) {
    if (!read_hex(p, pos, address) || *pos >= p.size() || p[*pos] != ',') return false;
    (*pos)++;
    return read_hex(p, pos, length);
}

uint32_t target_address(uint64_t a) { return static_cast<uint32_t>(a); }  // sign-extended 64-bit from gdb

std::string read_memory_reply(const std::string& p) {
    size_t pos = 1;
    uint64_t address, length;
    if (!read_range(p, &pos, &address, &length) || length > PACKET_SIZE / 2) return "E01";
    std::string out;
    for (uint64_t i = 0; i < length; i++) {
        uint8_t b;
        if (!read_memory(target_address(address + i), &b)) return out.empty() ? "E02" : out;
        out += hex_byte(b);
    }
    return out;
}

std::string write_memory_reply(const std::string& p, bool binary) {
    size_t pos = 1;
    uint64_t address, length;
    if (!read_range(p, &pos, &address, &length) || pos >= p.size() || p[pos] != ':') return "E01";
    pos++;
    std::string data;
    if (binary) {
        for (; pos < p.size(); pos++) data += p[pos] == '}' && pos + 1 < p.size() ? static_cast<char>(p[++pos] ^ 0x20) : p[pos];
    } else {
        for (; pos + 1 < p.size(); pos += 2) {
            int hi = hex_value(p[pos]), lo = hex_value(p[pos + 1]);
            if (hi < 0 || lo < 0) return "E01";
            data += static_cast<char>(hi << 4 | lo);
        }
    }
    if (data.size() != length) return "E01";
    for (uint64_t i = 0; i < length; i++)
        if (!write_memory(target_address(address + i), static_cast<uint8_t>(data[i]))) return "E02";
    return "OK";
}

std::string breakpoint_reply(const std::string& p) {
    bool insert = p[0] == 'Z';
    if (p.size() < 3 || p[2] != ',') return "";
    int kind = p[1] - '0';
    size_t pos = 3;
    uint64_t address, length;
    if (!read_range(p, &pos, &address, &length)) return "E01";
    uint32_t a = target_address(address);
    bool ok;
    if (kind == 0 || kind == 1) ok = insert ? add_breakpoint(a) : remove_breakpoint(a);
    else if (kind >= 2 && kind <= 4)
        ok = insert ? add_watchpoint(kind, a, static_cast<uint32_t>(length))
                    : remove_watchpoint(kind, a, static_cast<uint32_t>(length));
    else return "";
    return ok ? "OK" : "E01";
}

std::string end_reply(GdbStub* stub) {
    std::string reply(1, stub->end_kind.load());
    reply += hex_byte(stub->end_code & 0xFF);
    return reply;
}

// Lets the run go and waits for its next stop (or its end), answering an
// interrupt byte from gdb meanwhile.
std::string run_until_stop(GdbStub* stub, bool step) {
    debugger_resume(step);
    for (;;) {
        Stop s;
        if (debugger_wait_stop(POLL_MS, &s)) return stop_reply(s);
        if (stub->run_over) return end_reply(stub);
        pollfd pfd{stub->client, POLLIN, 0};
        if (poll(&pfd, 1, 0) > 0) {
            char c;
            ssize_t n = recv(stub->client, &c, 1, 0);
            if (n <= 0) return "";  // gdb went away: the caller detaches
            if (c == INTERRUPT_BYTE) debugger_interrupt();
        }
    }
}

enum class After { GO_ON, DETACH, KILL };

// Answers one packet; an empty reply is gdb's "not supported".
std::string answer(GdbStub* stub, const std::string& p, After* after, bool* no_reply) {
    if (stub->run_over && p != "D" && p != "k" && p != "vKill;1") return end_reply(stub);
    // Registers, memory and breakpoints only while the program is held: the
    // core's thread owns them while it runs.
    const char kind = p.empty() ? '\0' : p[0];
    if (kind != '\0' && std::strchr("gGpPmMXZz", kind) && !debugger_held()) return "E03";
    switch (kind) {
    case '?': {
        Stop s;
        while (!debugger_wait_stop(POLL_MS, &s))
            if (stub->run_over) return end_reply(stub);
        return stop_reply(s);
    }
    case 'g': {
        std::string out;
        for (int n = 0; n < REGISTER_COUNT; n++) out += register_hex(n);
        return out;
    }
    case 'G': {
        for (int n = 0; n < REGISTER_COUNT; n++) {
            uint64_t v;
            if (parse_register_value(p, 1 + 16 * static_cast<size_t>(n), &v)) write_register(n, v);
        }
        return "OK";
    }
    case 'p': {
        size_t pos = 1;
        uint64_t n;
        if (!read_hex(p, &pos, &n)) return "E01";
        // gdb asks for registers past the R4300's own too: unavailable.
        return n < REGISTER_COUNT ? register_hex(static_cast<int>(n)) : std::string(16, 'x');
    }
    case 'P': {
        size_t pos = 1;
        uint64_t n, v;
        if (!read_hex(p, &pos, &n) || pos >= p.size() || p[pos] != '=' || !parse_register_value(p, pos + 1, &v))
            return "E01";
        return n < REGISTER_COUNT && write_register(static_cast<int>(n), v) ? "OK" : "E01";
    }
    case 'm': return read_memory_reply(p);
    case 'M': return write_memory_reply(p, false);
    case 'X': return write_memory_reply(p, true);
    case 'Z':
    case 'z': return breakpoint_reply(p);
    // A signal to deliver (C, S) means nothing to the program: it goes on as
    // with c and s.
    case 'c':
    case 'C': return run_until_stop(stub, false);
    case 's':
    case 'S': return run_until_stop(stub, true);
    case 'D':
        *after = After::DETACH;
        return "OK";
    case 'k':
        *after = After::KILL;
        *no_reply = true;
        return "";
    case 'H': return "OK";
    case 'T': return "OK";
    default: break;
    }
    if (p.rfind("qSupported", 0) == 0) return "PacketSize=" + std::to_string(PACKET_SIZE) + ";swbreak-;hwbreak-";
    if (p == "qAttached") return "1";
    if (p == "qC") return "QC1";
    if (p == "qfThreadInfo") return "m1";
    if (p == "qsThreadInfo") return "l";
    if (p == "qOffsets") return "Text=0;Data=0;Bss=0";
    if (p == "qSymbol::") return "OK";
    if (p == "vCont?") return "vCont;c;C;s;S";
    if (p.rfind("vCont;c", 0) == 0 || p.rfind("vCont;C", 0) == 0) return run_until_stop(stub, false);
    if (p.rfind("vCont;s", 0) == 0 || p.rfind("vCont;S", 0) == 0) return run_until_stop(stub, true);
    if (p.rfind("vKill", 0) == 0) {
        *after = After::KILL;
        return "OK";
    }
    return "";
}

// Reads one packet's body, acknowledging it; an interrupt byte between
// packets is taken as a stop request. False when gdb has gone.
bool read_packet(GdbStub* stub, std::string* body) {
    std::string buf;
    enum { WAIT, BODY, SUM1, SUM2 } state = WAIT;
    for (;;) {
        pollfd pfd{stub->client, POLLIN, 0};
        int ready = poll(&pfd, 1, POLL_MS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            // The run ended while gdb was idle (a signal to n64run).
            if (stub->run_over && state == WAIT) return false;
            continue;
        }
        char c;
        ssize_t n = recv(stub->client, &c, 1, 0);
        if (n <= 0) return false;
        switch (state) {
        case WAIT:
            if (c == '$') {
                buf.clear();
                state = BODY;
            } else if (c == INTERRUPT_BYTE) {
                debugger_interrupt();
            }
            break;
        case BODY:
            if (c == '#') state = SUM1;
            else buf += c;
            break;
        case SUM1: state = SUM2; break;
        case SUM2:
            if (!send_all(stub->client, "+")) return false;
            *body = buf;
            return true;
        }
    }
}

// Waits for gdb to connect, or for the run to end without it.
bool accept_client(GdbStub* stub) {
    while (!stub->run_over) {
        pollfd pfd{stub->listener, POLLIN, 0};
        if (poll(&pfd, 1, POLL_MS) <= 0) continue;
        stub->client = accept(stub->listener, nullptr, nullptr);
        if (stub->client < 0) continue;
        int one = 1;
        setsockopt(stub->client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    return false;
}

// Listens on 127.0.0.1:port (0: any free port); false with the reason.
bool gdb_listen(GdbStub* stub, uint16_t port, std::string* error) {
    stub->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (stub->listener < 0 || setsockopt(stub->listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(stub->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(stub->listener, 1) != 0 ||
        getsockname(stub->listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        *error = "cannot listen for gdb on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        if (stub->listener >= 0) close(stub->listener);
        stub->listener = -1;
        return false;
    }
    stub->port = ntohs(addr.sin_port);
    return true;
}

// The stub's thread: waits for gdb, then serves it until the run is over,
// and answers every packet after that with the run's end.
void gdb_serve(GdbStub* stub) {
    if (!accept_client(stub)) {
        debugger_release();
        return;
    }
    After after = After::GO_ON;
    std::string packet;
    while (after == After::GO_ON && read_packet(stub, &packet)) {
        bool no_reply = false;
        std::string reply = answer(stub, packet, &after, &no_reply);
        if (!no_reply && !send_packet(stub, reply)) break;
        // After the run's end there is nothing more to debug.
        if (stub->run_over && (reply[0] == 'W' || reply[0] == 'X')) break;
    }
    // Detached, killed, or gdb gone: nothing may hold the run any more.
    remove_all_breakpoints();
    if (after == After::KILL) end_on_request(stub->session, Ending::KILLED);
    debugger_release();
    close(stub->client);
    stub->client = -1;
}

}  // namespace

bool gdb_session_open(void* core_lib, int port, std::string* error) {
    if (!debugger_open(core_lib, error)) return false;
    if (!gdb_listen(&stub_of_run, static_cast<uint16_t>(port), error)) return false;
    stub_of_run.on = true;
    return true;
}

bool gdb_session_start(Session* session, std::string* error) {
    if (!debugger_attach(error)) return false;
    session->held_nanoseconds = debugger_held_nanoseconds;
    stub_of_run.session = session;
    stub_of_run.run_over = false;
    // One line, so that a script knows when gdb may connect (and to which
    // port, for --gdb 0).
    std::fprintf(stderr, "n64run: waiting for gdb on 127.0.0.1:%u\n", stub_of_run.port);
    std::fflush(stderr);
    stub_of_run.thread = std::thread(gdb_serve, &stub_of_run);
    return true;
}

void gdb_session_end(const Session* session) {
    if (!stub_of_run.on) return;
    stub_of_run.end_kind = session->ending == Ending::KILLED ? 'X' : 'W';
    // gdb sees test_exit's code, n64run's status 4 for a crash, 0 else.
    stub_of_run.end_code = session->ending == Ending::TEST_EXIT ? session->exit_code
                           : session->ending == Ending::KILLED  ? 9u
                           : session->ending == Ending::CRASHED || session->unemulated ? 4u
                                                                : 0u;
    stub_of_run.run_over = true;
    debugger_detach();
    if (stub_of_run.thread.joinable()) stub_of_run.thread.join();
    if (stub_of_run.listener >= 0) close(stub_of_run.listener);
    stub_of_run.listener = -1;
    stub_of_run.on = false;
}

bool gdb_session_on() { return stub_of_run.on; }
