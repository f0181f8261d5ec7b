// n64run --gdb against gdb-multiarch in batch mode: one session over the
// test program, checked by what gdb prints and by how the run ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Breaks at procedures of both languages by name, reads a register and a
// variable, changes the variable (the program's exit code follows), stops
// on a watchpoint, interrupts the spinning program, releases it and
// detaches: the run then ends as it would have, its expectation held.
TEST(GdbSession, BreakReadChangeWatchInterruptAndDetach) {
    std::string gdb, why;
    if (!debugger_usable(&gdb, &why)) GTEST_SKIP() << why;
    DebugBuild b = build_debug_program("gdb_session", false);
    ASSERT_TRUE(b.ok) << b.log;
    Session s = debug_session(b, gdb,
                              "info registers pc\n"
                              "break bump\n"
                              "break add_bonus\n"
                              "continue\n"
                              "continue\n"
                              "printf \"a0=%d\\n\", $a0\n"
                              "x/1dw &score\n"
                              "set var *(int*)&score = 100\n"
                              "delete\n"
                              "watch *(int*)&score\n"
                              "continue\n"
                              "delete\n"
                              "shell (sleep 1; kill -INT $PPID) &\n"
                              "continue\n"
                              "x/1dw &go\n"
                              "set var *(int*)&go = 1\n"
                              "detach\n",
                              {"--timeout", "20", "--expect", "score=110"});
    EXPECT_NE(s.gdb.find("pc: 0xa4000040"), std::string::npos) << s.gdb;  // held at the first instruction
    EXPECT_NE(s.gdb.find("Breakpoint 1, 0x"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find(" in bump ()"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find("Breakpoint 2, 0x"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find(" in add_bonus ()"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find("a0=10\n"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find("<score>:\t3\n"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find("Old value = 100\nNew value = 110\n"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find("Program received signal SIGINT"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find("<go>:\t0\n"), std::string::npos) << s.gdb;
    EXPECT_NE(s.gdb.find("[Inferior 1 (Remote target) detached]"), std::string::npos) << s.gdb;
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

    Session exited = debug_session(b, gdb, "break main\ncontinue\nshell sleep 1.5\ndelete\nset var *(int*)&go = 1\ncontinue\n",
                                   {"--timeout", "1"});
    EXPECT_NE(exited.gdb.find("exited with code 015]"), std::string::npos) << exited.gdb;
    EXPECT_EQ(exited.status, 13) << exited.err;
}

#endif
