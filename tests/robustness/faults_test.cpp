// The tools under faults, driven as programs: a full disk, outputs that name
// inputs, side outputs that cannot be written, signals during a run, a kill
// while problem lines are held, control bytes in file names, a stdout that
// cannot be written, an image that is a pipe. Whatever happens, every output
// is the old file or the complete new one, no temporary file is left, and
// each problem is one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "fault_run.h"
#include "tool_run.h"

namespace {

// An assembler source of n instructions, a MAIN object's source when main.
std::string asm_source(int n, bool main = false) {
    std::string s = main ? " .MAIN\n PROC main\n" : " PROC sub\n";
    for (int i = 0; i < n; i++) s += " ADDIU 4,4," + std::to_string(i % 300) + "\n";
    return s + " RETF\n";
}

// A compiler source of n assignments.
std::string cc_source(int n) {
    std::string s = "u32 v;\nvoid main() {\n";
    for (int i = 0; i < n; i++) s += " v = " + std::to_string(i) + ";\n";
    return s + "}\n";
}

bool no_temporary_files(const std::string& dir) {
    for (const std::string& name : names_in(dir))
        if (name.find(".tmp") != std::string::npos) return false;
    return true;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += n + " ";
    return s;
}

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }

// Every output of a run given as "old" before it, and what a complete run
// writes there.
struct Outputs {
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> complete;
};

// The three tools' runs with every output they can write, in one folder
// that holds the inputs and the outputs of a complete run.
struct ToolCase {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> outputs;
};

std::vector<ToolCase> prepare_tools(const std::string& dir, int size) {
    write_text(dir + "/big.asm", asm_source(size));
    write_text(dir + "/main.asm", asm_source(size, true));
    write_text(dir + "/big.c", cc_source(size / 4));
    EXPECT_EQ(run_tool(tool_path("mixor"), {"main.asm", "main.obj"}, dir).status, 0);
    EXPECT_EQ(run_tool(tool_path("mixor"), {"big.asm", "sub.obj"}, dir).status, 0);
    return {
        {"mixor", tool_path("mixor"), {"--listing", "big.lst", "--deps", "big.d", "big.asm", "big.obj"},
         {"big.obj", "big.lst", "big.d"}},
        {"karvel", tool_path("karvel"), {"--listing", "cc.lst", "big.c", "cc.obj"}, {"cc.obj", "cc.lst"}},
        {"vantor", tool_path("vantor"), {"--map", "game.map", "main.obj", "sub.obj"}, {"MAIN.V64", "game.map"}},
    };
}

Outputs complete_outputs(const std::string& dir, const ToolCase& c) {
    EXPECT_EQ(run_faulted(c.program, c.args, FaultRun{.dir = dir}), 0) << c.what;
    Outputs o{c.outputs, {}};
    for (const std::string& name : c.outputs) o.complete.push_back(read_file(dir + "/" + name));
    return o;
}

void give_old_contents(const std::string& dir, const Outputs& o) {
    for (const std::string& name : o.names) write_text(dir + "/" + name, "old " + name);
}

// Each output old or complete, all of them the same way.
void expect_old_or_complete(const std::string& dir, const Outputs& o, const std::string& trace, bool* complete) {
    int complete_count = 0;
    for (size_t i = 0; i < o.names.size(); i++) {
        std::vector<uint8_t> now = read_file(dir + "/" + o.names[i]);
        bool is_old = std::string(now.begin(), now.end()) == "old " + o.names[i];
        bool is_complete = now == o.complete[i];
        EXPECT_TRUE(is_old || is_complete) << trace << ": " << o.names[i] << " holds " << now.size() << " bytes";
        complete_count += is_complete;
    }
    EXPECT_TRUE(complete_count == 0 || complete_count == static_cast<int>(o.names.size()))
        << trace << ": " << complete_count << " of " << o.names.size() << " outputs replaced";
    if (complete) *complete = complete_count != 0;
}

TEST(Faults, AFullDiskLeavesEveryOutputAsItWas) {
    // A limit on the size of files written fails writes as a full disk
    // does, at the byte where the limit lies: in the main output, or in a
    // side output while the main output fits.
    std::string dir = scratch_dir("faults_full_disk");
    std::vector<ToolCase> tools = prepare_tools(dir, 3000);
    for (const ToolCase& t : tools) {
        Outputs o = complete_outputs(dir, t);
        std::vector<std::pair<std::string, long>> limits;
        size_t main_size = o.complete[0].size(), largest_side = 0;
        for (size_t i = 1; i < o.complete.size(); i++) largest_side = std::max(largest_side, o.complete[i].size());
        limits.push_back({"the main output", static_cast<long>(main_size / 2)});
        if (largest_side > main_size) limits.push_back({"a side output", static_cast<long>(main_size + 1)});
        for (const auto& [where, limit] : limits) {
            std::string trace = std::string(t.what) + ", full in " + where;
            give_old_contents(dir, o);
            int status = run_faulted(t.program, t.args, FaultRun{.dir = dir, .file_size_limit = limit});
            EXPECT_EQ(exit_code(status), 1) << trace;
            bool complete = true;
            expect_old_or_complete(dir, o, trace, &complete);
            EXPECT_FALSE(complete) << trace;
            EXPECT_TRUE(no_temporary_files(dir)) << trace << ": " << joined(names_in(dir));
        }
    }
}

TEST(Faults, AnOutputThatNamesAnInputIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        const char* tool;
        std::vector<std::string> args;
        std::string error;  // the one stderr line
    } cases[] = {
        {"object over the source", "mixor", {"s.asm", "s.asm"},
         "s.asm: error: the object file would replace s.asm; nothing written\n"},
        {"object over the source, spelled otherwise", "mixor", {"s.asm", "./s.asm"},
         "./s.asm: error: the object file would replace s.asm; nothing written\n"},
        {"object over a hard link of the source", "mixor", {"s.asm", "alias.asm"},
         "alias.asm: error: the object file would replace s.asm; nothing written\n"},
        {"rule over the source", "mixor", {"--deps", "s.asm", "s.asm", "new.obj"},
         "s.asm: error: the dependency file would replace s.asm; nothing written\n"},
        {"rule over an object not written yet", "mixor", {"--deps", "new.obj", "s.asm", "new.obj"},
         "new.obj: error: the dependency file would replace new.obj; nothing written\n"},
        {"rule over the listing", "mixor", {"--listing", "x.out", "--deps", "x.out", "s.asm", "new.obj"},
         "x.out: error: the dependency file would replace x.out; nothing written\n"},
        {"object over a file the source reads", "mixor", {"reads.asm", "data.bin"},
         "data.bin: error: the object file would replace data.bin; nothing written\n"},
        {"compiler object over the source", "karvel", {"s.c", "s.c"},
         "s.c: error: the object file would replace s.c; nothing written\n"},
        {"compiler listing over an object not written yet", "karvel", {"--listing", "new.obj", "s.c", "new.obj"},
         "new.obj: error: the listing would replace new.obj; nothing written\n"},
        {"map over the MAIN object", "vantor", {"--map", "m.obj", "m.obj"},
         "m.obj: error: the map would replace an input or the image; nothing written\n"},
        {"map over an image not written yet", "vantor", {"--map", "M.V64", "m.obj"},
         "M.V64: error: the map would replace an input or the image; nothing written\n"},
    };
    for (const Case& c : cases) {
        std::string dir = scratch_dir("faults_names_an_input");
        write_text(dir + "/s.asm", " PROC p\n RETF\n");
        std::filesystem::create_hard_link(dir + "/s.asm", dir + "/alias.asm");
        write_text(dir + "/data.bin", "data");
        write_text(dir + "/reads.asm", " .FILE \"data.bin\"\n RETF\n");
        write_text(dir + "/s.c", "void main() {\n}\n");
        write_text(dir + "/m.asm", " .MAIN\n PROC main\n RETF\n");
        ASSERT_EQ(run_tool(tool_path("mixor"), {"m.asm", "m.obj"}, dir).status, 0);
        std::vector<std::string> before = names_in(dir);
        std::vector<std::vector<uint8_t>> contents;
        for (const std::string& name : before) contents.push_back(read_file(dir + "/" + name));

        ToolResult r = run_tool(tool_path(c.tool), c.args, dir, true);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errors, c.error) << c.what;
        EXPECT_EQ(names_in(dir), before) << c.what;
        for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(read_file(dir + "/" + before[i]), contents[i]) << c.what;
    }
}

TEST(Faults, AFailingSideOutputReplacesNothing) {
    // The side output's folder does not exist (or the image's, once the map
    // is written): every other output keeps its old bytes, no temporary file
    // stays, and the stderr line names the output that failed.
    std::string dir = scratch_dir("faults_side_output");
    prepare_tools(dir, 50);
    struct Case {
        const char* what;
        const char* tool;
        std::vector<std::string> args;
        std::vector<std::string> kept;
        std::string error;
    } cases[] = {
        {"mixor --listing", "mixor", {"--listing", "no/dir/x.lst", "--deps", "big.d", "big.asm", "big.obj"},
         {"big.obj", "big.d"}, "no/dir/x.lst: error: cannot create the listing file; nothing written\n"},
        {"mixor --deps", "mixor", {"--listing", "big.lst", "--deps", "no/dir/x.d", "big.asm", "big.obj"},
         {"big.obj", "big.lst"}, "no/dir/x.d: error: can't write the dependency file; nothing written\n"},
        {"karvel --listing", "karvel", {"--listing", "no/dir/x.lst", "big.c", "cc.obj"}, {"cc.obj"},
         "no/dir/x.lst: error: cannot create the listing file; nothing written\n"},
        {"vantor --map", "vantor", {"--map", "no/dir/x.map", "main.obj", "sub.obj"}, {"MAIN.V64"},
         "no/dir/x.map: error: cannot create the map file; nothing written\n"},
        {"vantor -o", "vantor", {"--map", "game.map", "-o", "no/dir/X.V64", "main.obj", "sub.obj"}, {"game.map"},
         "no/dir/X.V64: error: can't create image file\n"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.kept) write_text(dir + "/" + name, "old");
        ToolResult r = run_tool(tool_path(c.tool), c.args, dir, true);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errors, c.error) << c.what;
        for (const std::string& name : c.kept) EXPECT_EQ(read_text(dir + "/" + name), "old") << c.what << ": " << name;
        EXPECT_TRUE(no_temporary_files(dir)) << c.what;
    }
}

TEST(Faults, SignalsLeaveTheOldOutputsOrTheCompleteOnesAndNoTemporaryFile) {
    std::string dir = scratch_dir("faults_signals");
    std::vector<ToolCase> tools = prepare_tools(dir, 20000);
    std::mt19937 random(20270103);
    for (const ToolCase& t : tools) {
        Outputs o = complete_outputs(dir, t);
        auto t0 = std::chrono::steady_clock::now();
        run_faulted(t.program, t.args, FaultRun{.dir = dir});
        long run_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        int killed = 0;
        for (int round = 0; round < 24; round++) {
            const int signals[] = {SIGTERM, SIGINT, SIGHUP};
            int sig = signals[round % 3];
            give_old_contents(dir, o);
            pid_t pid = start_tool(t.program, t.args, FaultRun{.dir = dir});
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (run_us + 1)));
            kill(pid, sig);
            int status = wait_tool(pid);
            std::string trace = std::string(t.what) + " signal " + std::to_string(sig) + " round " + std::to_string(round);
            EXPECT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == sig) << trace;
            killed += WIFSIGNALED(status);
            expect_old_or_complete(dir, o, trace, nullptr);
            EXPECT_TRUE(no_temporary_files(dir)) << trace << ": " << joined(names_in(dir));
        }
        EXPECT_GT(killed, 0) << t.what << ": no run was ended by its signal";
    }
}

TEST(Faults, AClosedPipeOnStdoutEndsTheRunWithoutTemporaryFiles) {
    std::string dir = scratch_dir("faults_sigpipe");
    std::vector<ToolCase> tools = prepare_tools(dir, 100);
    for (const ToolCase& t : tools) {
        Outputs o = complete_outputs(dir, t);
        give_old_contents(dir, o);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        close(fds[0]);
        int status = run_faulted(t.program, t.args, FaultRun{.dir = dir, .stdout_fd = fds[1]});
        close(fds[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << t.what << ": " << status;
        expect_old_or_complete(dir, o, t.what, nullptr);
        EXPECT_TRUE(no_temporary_files(dir)) << t.what;
    }
}

TEST(Faults, ProblemLinesReachStderrBeforeTheToolIsKilled) {
    // The object is a FIFO nobody reads: the compiler waits to open it,
    // after its warnings, until it is killed without a chance to write
    // anything more. Its warnings are in stderr then, whether stderr is a
    // file of its own or stdout's file.
    std::string dir = scratch_dir("faults_kill_lines");
    write_text(dir + "/w.c", "u32 v;\nvoid main() {\n v;\n v = 1;\n v;\n}\n");
    ToolResult plain = run_tool(tool_path("karvel"), {"w.c", "w.obj"}, dir, true);
    ASSERT_EQ(plain.status, 0);
    const std::string warning3 = "w.c:3: warning: statement 'v;' compiles nothing\n";
    const std::string warning5 = "w.c:5: warning: statement 'v;' compiles nothing\n";
    ASSERT_EQ(plain.errors, warning3 + warning5);
    ASSERT_EQ(mkfifo((dir + "/fifo.obj").c_str(), 0644), 0);
    for (const char* err : {"err.txt", "="}) {
        std::string err_path = std::string(err) == "=" ? "out.txt" : err;
        pid_t pid = start_tool(tool_path("karvel"), {"w.c", "fifo.obj"}, FaultRun{.dir = dir, .out = "out.txt", .err = err});
        std::string seen;
        for (int i = 0; i < 600 && seen.find(warning5) == std::string::npos; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            seen = read_text(dir + "/" + err_path);
        }
        kill(pid, SIGKILL);
        wait_tool(pid);
        std::string text = read_text(dir + "/" + err_path);
        if (std::string(err) == "=") {
            // Each warning after its console line, as a flush of stdout
            // before each stderr line would place it.
            size_t console3 = text.find("Warning (Line 3)"), line3 = text.find(warning3);
            size_t console5 = text.find("Warning (Line 5)"), line5 = text.find(warning5);
            EXPECT_TRUE(console3 < line3 && line3 < console5 && console5 < line5) << text;
        } else {
            EXPECT_EQ(text, plain.errors);
        }
    }

    // The assembler waits to read a FIFO named by .FILE, its warning held
    // in its block for stderr's file: a SIGTERM writes it out.
    write_text(dir + "/inc.asm", " ADDU 40,1,2\n .FILE \"fifo.obj\"\n");
    pid_t pid = start_tool(tool_path("mixor"), {"inc.asm", "inc.obj"}, FaultRun{.dir = dir, .err = "err.txt"});
    // Opening the FIFO's other end without blocking succeeds once the
    // assembler has opened it; it then waits for bytes that never come.
    int writer = -1;
    for (int i = 0; i < 1000 && writer < 0; i++) {
        writer = open((dir + "/fifo.obj").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(writer, 0);
    kill(pid, SIGTERM);
    int status = wait_tool(pid);
    if (writer >= 0) close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(read_text(dir + "/err.txt"),
              "inc.asm:1: warning: register operand '40' is above 31: it runs into the neighbouring fields of the "
              "instruction\n");
}

TEST(Faults, AKillInAFloodOfProblemLinesLeavesWholeLines) {
    // stderr to a file holds the lines back in blocks: what a kill leaves
    // is the start of a whole run's stderr, ending at a line's end.
    std::string dir = scratch_dir("faults_flood_kill");
    std::string flood;
    for (int i = 0; i < 60000; i++) flood += " ADDU 40,1,2\n";
    write_text(dir + "/flood.asm", flood);
    ASSERT_EQ(exit_code(run_faulted(tool_path("mixor"), {"flood.asm", "f.obj"},
                                    FaultRun{.dir = dir, .err = "whole.txt"})),
              0);
    std::string whole = read_text(dir + "/whole.txt");
    ASSERT_GT(whole.size(), 100000u);
    std::mt19937 random(7);
    for (int round = 0; round < 10; round++) {
        pid_t pid = start_tool(tool_path("mixor"), {"flood.asm", "f.obj"}, FaultRun{.dir = dir, .err = "cut.txt"});
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(pid, SIGTERM);
        wait_tool(pid);
        std::string cut = read_text(dir + "/cut.txt");
        EXPECT_EQ(whole.compare(0, cut.size(), cut), 0) << "round " << round;
        EXPECT_TRUE(cut.empty() || cut.back() == '\n') << "round " << round;
        EXPECT_TRUE(no_temporary_files(dir));
    }
}

TEST(Faults, ControlBytesInFileNamesStayOnOneLine) {
    std::string dir = scratch_dir("faults_names");
    struct Case {
        const char* tool;
        std::string file;
        std::string contents;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {"mixor", "a\nb.asm", " x\n", {"a\nb.asm", "o.obj"}, "a\\nb.asm:1: error: syntax error 'x'\n"},
        {"karvel", "t\tc.c", "void main() {\n q = 1;\n}\n", {"t\tc.c", "o.obj"},
         "t\\tc.c:2: error: undefined symbol 'q'\n"},
        {"vantor", "", "", {"m\x01.obj"}, "m\\x01.obj: error: can't open object file\n"},
        {"n64dump", "", "", {"d\r.obj"}, "d\\r.obj: error: cannot open the file: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        if (!c.file.empty()) write_text(dir + "/" + c.file, c.contents);
        ToolResult r = run_tool(tool_path(c.tool), c.args, dir, true);
        EXPECT_EQ(r.status, 1) << c.tool;
        EXPECT_EQ(r.errors, c.error) << c.tool;
    }
}

TEST(Faults, ADumpThatCannotReachStdoutFails) {
    std::string dir = scratch_dir("faults_dump_stdout");
    write_text(dir + "/s.asm", asm_source(2000));
    ASSERT_EQ(run_tool(tool_path("mixor"), {"s.asm", "s.obj"}, dir).status, 0);
    struct Case {
        const char* what;
        FaultRun how;
        std::string error;
    } cases[] = {
        {"a full disk", FaultRun{.dir = dir, .out = "/dev/full", .err = "err.txt"},
         "s.obj: error: cannot write the dump to stdout: No space left on device\n"},
        {"stdout closed", FaultRun{.dir = dir, .out = "", .err = "err.txt"},
         "s.obj: error: cannot write the dump to stdout: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exit_code(run_faulted(tool_path("n64dump"), {"s.obj"}, c.how)), 1) << c.what;
        EXPECT_EQ(read_text(dir + "/err.txt"), c.error) << c.what;
    }
}

TEST(Faults, AnImageThatIsAPipeIsRefusedClearly) {
    std::string dir = scratch_dir("faults_sumtik_fifo");
    ASSERT_EQ(mkfifo((dir + "/pipe.v64").c_str(), 0644), 0);
    ToolResult r = run_tool(tool_path("sumtik"), {"pipe.v64"}, dir, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "SUMTIK Ver 1.00\n\nCalculating CRC.\nError: cannot read rom file [pipe.v64]\n");
    EXPECT_EQ(r.errors, "pipe.v64: error: cannot read the image: not a file that can be positioned (a pipe or a device)\n");
}

}  // namespace
