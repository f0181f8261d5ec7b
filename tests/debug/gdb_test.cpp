// n64run --gdb against gdb-multiarch in batch mode: one session over the
// test program, checked by what gdb prints and by how the run ends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "debug_build.h"

extern char** environ;

namespace {

// n64run started in the background with its stdout and stderr in files.
struct BackgroundRun {
    pid_t pid = -1;
    std::string out, err;
};

BackgroundRun start_n64run(const DebugBuild& b, const std::vector<std::string>& args) {
    BackgroundRun run;
    run.out = b.path("run.out");
    run.err = b.path("run.err");
    std::vector<std::string> storage = {tool_path("n64run")};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, b.dir.c_str());
    if (posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The port from n64run's "waiting for gdb on 127.0.0.1:PORT" line, or "".
std::string wait_for_port(const BackgroundRun& run) {
    const std::string mark = "waiting for gdb on 127.0.0.1:";
    for (int i = 0; i < 500; i++) {
        std::string err = read_text(run.err);
        size_t at = err.find(mark);
        size_t end = at == std::string::npos ? at : err.find('\n', at);
        if (end != std::string::npos) return err.substr(at + mark.size(), end - at - mark.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

// The exit status, or -1 when it has not ended within seconds (then killed).
int finish(const BackgroundRun& run, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 50; i++) {
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(run.pid, SIGKILL);
    waitpid(run.pid, &status, 0);
    return -1;
}

bool debugger_usable(std::string* gdb, std::string* why) {
    *gdb = find_on_path("gdb-multiarch");
    if (gdb->empty()) {
        *why = "gdb-multiarch not installed (Debian package gdb-multiarch)";
        return false;
    }
    if (!tools_built({"n64run"}) || run_tool(tool_path("n64run"), {"--check"}).status != 0) {
        *why = "n64run or the mupen64plus core is missing";
        return false;
    }
    return true;
}

struct Session {
    int status;
    std::string gdb;  // what gdb printed
    std::string out, err;  // n64run's
};

// Runs gdb's script (PORT replaced by the port) against n64run --gdb 0 with
// the extra options; n64run must end by itself after gdb is done.
Session debug_session(const DebugBuild& b, const std::string& gdb, const std::string& script,
                      std::vector<std::string> options) {
    options.insert(options.begin(), {"--gdb", "0"});
    options.push_back("GAME.V64");
    BackgroundRun run = start_n64run(b, options);
    std::string port = wait_for_port(run);
    std::string text = script;
    for (size_t at; (at = text.find("PORT")) != std::string::npos;) text.replace(at, 4, port);
    write_text(b.path("session.gdb"), "set pagination off\nset confirm off\ntarget remote 127.0.0.1:" + port + "\n" + text);
    ToolResult g = run_tool(gdb, {"-nx", "-batch", "-x", "session.gdb", "GAME.ELF"}, b.dir);
    Session s{finish(run, 30), g.output, read_text(run.out), read_text(run.err)};
    return s;
}

}  // namespace

#if VANTOR_HAS_LIBELF

// A program built with line tables: breaks at a procedure by name and at
// FILE:LINE in each language, steps over a call, reads a register and
// variables by name, changes a variable (the program's exit code follows),
// stops on a watchpoint, interrupts the spinning program, stops on a read
// and on an access of what it touches, releases it and detaches: the run then ends as it would have, its expectation held.
TEST(GdbSession, SourceLinesBreakStepWatchInterruptAndDetach) {
    std::string gdb, why;
    if (!debugger_usable(&gdb, &why)) GTEST_SKIP() << why;
    DebugBuild b = build_debug_program("gdb_session", true);
    ASSERT_TRUE(b.ok) << b.log;
    Session s = debug_session(b, gdb,
                              "info registers pc\n"
                              "break game.c:13\n"
                              "break add_bonus\n"
                              "break bonus.asm:6\n"
                              "continue\n"
                              "info line game.c:13\n"
                              "next\n"
                              "print score\n"
                              "list game.c:12,12\n"
                              "continue\n"
                              "printf \"a0=%d\\n\", $a0\n"
                              "bt\n"
                              "set var score = 100\n"
                              "continue\n"
                              "printf \"t0=%d\\n\", $t0\n"
                              "delete\n"
                              "watch score\n"
                              "continue\n"
                              "delete\n"
                              "shell (sleep 1; kill -INT $PPID) &\n"
                              "continue\n"
                              "print go\n"
                              "rwatch go\n"
                              "continue\n"
                              "delete\n"
                              "awatch spins\n"
                              "continue\n"
                              "delete\n"
                              "set var go = 1\n"
                              "detach\n",
                              {"--timeout", "20", "--expect", "score=110"});
    const std::string game = b.path("game.c"), bonus = b.path("bonus.asm");
    for (const std::string& line : {
             std::string("pc: 0xa4000040\n"),  // held at the first instruction
             "Breakpoint 1, main () at " + game + ":13\n13\t    bump(2);\n",
             "Line 13 of \"" + game + "\" starts at address",
             std::string("14\t    add_bonus(10);\n$1 = 3\n12\t    score = 1;\n"),  // next over bump
             "Breakpoint 2, add_bonus () at " + bonus + ":",
             std::string("a0=10\n"),
             std::string("#1  0x"),
             " in main () at " + game + ":14\n",
             "Breakpoint 3, add_bonus () at " + bonus + ":6\n",
             std::string("t0=110\n"),
             std::string("Old value = 100\nNew value = 110\n"),
             std::string("Program received signal SIGINT"),
             std::string("Hardware read watchpoint 5: go\n\nValue = 0\n"),  // the loop's test reads go
             std::string("Hardware access (read/write) watchpoint 6: spins\n\nValue = "),
             std::string("[Inferior 1 (Remote target) detached]"),
         })
        EXPECT_NE(s.gdb.find(line), std::string::npos) << line << " missing from\n" << s.gdb;
    EXPECT_NE(s.gdb.find("$2 = 0\n"), std::string::npos) << s.gdb;  // go, read where the loop spins
    EXPECT_EQ(s.out, "score set\n");
    EXPECT_EQ(s.status, 110) << s.err;
}

// gdb's kill ends the run at once (status 130); a run that ends while gdb
// waits in continue is reported to gdb as the program's exit; time held at
// a stop does not count towards --timeout.
TEST(GdbSession, KillAndExitReachGdb) {
    std::string gdb, why;
    if (!debugger_usable(&gdb, &why)) GTEST_SKIP() << why;
    DebugBuild b = build_debug_program("gdb_kill", false);
    ASSERT_TRUE(b.ok) << b.log;
    Session killed = debug_session(b, gdb, "break main\ncontinue\nkill\n", {});
    EXPECT_EQ(killed.status, 130) << killed.err;
    EXPECT_NE(killed.err.find("n64run: ended by gdb (kill)\n"), std::string::npos) << killed.err;

    Session exited = debug_session(b, gdb, "break main\ncontinue\nshell sleep 4\ndelete\nset var *(int*)&go = 1\ncontinue\n",
                                   {"--timeout", "3"});
    EXPECT_NE(exited.gdb.find("exited with code 015]"), std::string::npos) << exited.gdb;
    EXPECT_EQ(exited.status, 13) << exited.err;
}

// A port that is no port number is a usage error; one that is taken
// already ends the run before the program starts, both with status 2.
TEST(GdbSession, PortProblemsAreOneLine) {
    std::string gdb, why;
    if (!debugger_usable(&gdb, &why)) GTEST_SKIP() << why;
    DebugBuild b = build_debug_program("gdb_ports", false);
    ASSERT_TRUE(b.ok) << b.log;
    ToolResult bad = run_tool(tool_path("n64run"), {"--gdb", "65536", "GAME.V64"}, b.dir, true);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.errors.substr(0, bad.errors.find('\n') + 1), "n64run: '65536' is not a port number (0 to 65535)\n");

    int taken = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&addr), &size), 0);
    std::string port = std::to_string(ntohs(addr.sin_port));
    ToolResult busy = run_tool(tool_path("n64run"), {"--gdb", port, "GAME.V64"}, b.dir, true);
    close(taken);
    EXPECT_EQ(busy.status, 2);
    EXPECT_NE(busy.errors.find("n64run: cannot listen for gdb on 127.0.0.1:" + port + ": Address already in use\n"),
              std::string::npos)
        << busy.errors;
    EXPECT_EQ(busy.output, "");  // the program never ran
}

// An exception stops gdb at its vector with the signal that fits; going on
// runs the program's handler, which ends the run with its crash report.
TEST(GdbSession, ExceptionStopsAtTheVector) {
    std::string gdb, why;
    if (!debugger_usable(&gdb, &why)) GTEST_SKIP() << why;
    DebugBuild b;
    b.dir = scratch_dir("gdb_crash");
    std::filesystem::copy_file(std::string(DEBUG_PROGRAMS) + "/crashes.asm", b.path("crashes.asm"));
    write_text(b.path("crash.c"), "extern u32 unmapped;\nvoid main() {\n    unmapped = 1;\n}\n");
    std::vector<std::string> link = {"--elf", "GAME.ELF", "--map", "GAME.map", "GAME.OBJ", "CRASHES.OBJ"};
    for (const std::string& o : runtime_objects()) link.push_back(o);
    ASSERT_EQ(run_tool(tool_path("karvel"), {"-g", "crash.c", "GAME.OBJ"}, b.dir).status, 0);
    ASSERT_EQ(run_tool(tool_path("mixor"), {"crashes.asm", "CRASHES.OBJ"}, b.dir).status, 0);
    ASSERT_EQ(run_tool(tool_path("vantor"), link, b.dir).status, 0);
    ASSERT_EQ(run_tool(tool_path("sumtik"), {"GAME.V64"}, b.dir).status, 0);
    Session s = debug_session(b, gdb, "continue\np/x $cause\np/x $bad\ncontinue\n", {});
    EXPECT_NE(s.gdb.find("Program received signal SIGSEGV, Segmentation fault.\n0x80000000 in ?? ()\n"
                         "$1 = 0xc\n$2 = 0x10000000\n"),
              std::string::npos)
        << s.gdb;  // a TLB miss on store, at the TLB refill vector
    EXPECT_NE(s.gdb.find("exited with code 04]"), std::string::npos) << s.gdb;
    EXPECT_EQ(s.status, 4) << s.err;
    EXPECT_NE(s.err.find("n64run: the program crashed: TLB miss on store at 0x"), std::string::npos) << s.err;
}

#endif
