// n64run under faults: a program that makes the core crash, an image that
// makes it grow without bound, images too large to be cartridges, a reader
// of the output that goes away, signals while the image loads, parallel
// runs sharing one screenshot name. Each run's configuration folder is made
// in a folder of the test's own (TMPDIR), which must be empty afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "emulator_run.h"
#include "pictures.h"
#include "tool_run.h"

extern char** environ;

namespace {

const std::string EXPECTED = std::string(TEST_SOURCE_DIR) + "/n64run/expected";

// Points TMPDIR at a fresh folder, where n64run makes its configuration folders.
std::string fresh_tmpdir(const std::string& name) {
    std::string dir = scratch_dir(name + "_tmp");
    setenv("TMPDIR", dir.c_str(), 1);
    return dir;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// n64run started with its stdout and stderr on pipes of the caller's.
struct Started {
    pid_t pid = -1;
    int out = -1, err = -1;
};

Started start(const std::vector<std::string>& args) {
    Started s;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return s;
    std::string program = n64run_path();
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    if (posix_spawn(&s.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    s.out = out[0];
    s.err = err[0];
    return s;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Waits for the program; its exit status (-1 when a signal ended it) and stderr.
int finish(Started* s, std::string* errors) {
    if (s->out >= 0) close(s->out);
    *errors = read_all(s->err);
    close(s->err);
    int status = 0;
    waitpid(s->pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(N64RunFaults, ACoreCrashIsOneLineAndStatusFive) {
    NEED_EMULATOR();
    // A long folder name: the crashed run's folder is removed whatever its length.
    std::string tmp = fresh_tmpdir("crash") + "/" + std::string(120, 'd');
    std::filesystem::create_directory(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    std::string image = build_program("wild", {"wild.c", "wild.asm"});
    std::string dir = scratch_dir("n64run_crash_shot");
    // The text printed before the crash is kept; the picture the run never
    // took is not written, and nothing is left in the folder.
    ToolResult r = run({"--frames", "100", "--screenshot", dir + "/shot.png", image});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, "writing\n");
    // The program has waited for 12 frames, and the writes over RDRAM took
    // a few more that it did not count.
    const std::string line = "n64run: the emulator core crashed (signal 11) at frame ";
    ASSERT_EQ(r.errors.substr(0, line.size()), line);
    int frame = std::atoi(r.errors.c_str() + line.size());
    EXPECT_GE(frame, 12);
    EXPECT_LE(frame, 24);
    EXPECT_EQ(r.errors, line + std::to_string(frame) + "\n");
    EXPECT_TRUE(entries(tmp).empty());
    EXPECT_TRUE(entries(dir).empty());
}

TEST(N64RunFaults, AHeaderOnlyImageStopsAtTheMemoryLimit) {
    NEED_EMULATOR();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized build sets no memory limit";
#endif
    std::string tmp = fresh_tmpdir("header");
    std::vector<uint8_t> header = read_file(build_program("wild", {"wild.c", "wild.asm"}));
    header.resize(4096);
    std::string image = scratch_dir("n64run_header") + "/HEADER.V64";
    write_file(image, header);
    struct Case {
        std::vector<std::string> options;
        const char* limit;
    } cases[] = {{{}, "2048"}, {{"--memory-limit", "1024"}, "1024"}};
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--frames", "1", image});
        auto began = std::chrono::steady_clock::now();
        ToolResult r = run(args);
        EXPECT_EQ(r.status, 5) << c.limit;
        EXPECT_TRUE(ends_with(r.errors, std::string("n64run: the emulator core crashed (signal 11) at frame 0\n"
                                                    "n64run: it had used its memory limit of ") +
                                            c.limit + " MiB (--memory-limit raises it)\n"))
            << r.errors;
        // Well before the 30-second timeout, which would otherwise end it.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
        EXPECT_TRUE(entries(tmp).empty());
    }
}

TEST(N64RunFaults, ImagesAboveSixtyFourMiBAreRefusedUnread) {
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    std::string dir = scratch_dir("n64run_huge");
    // Sparse files: the 5 GiB one would take seconds and gigabytes to read.
    for (uint64_t size : {(64ull << 20) + 1, 5ull << 30}) {
        std::string image = dir + "/HUGE.V64";
        int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "\x37\x80\x40\x12", 4, 0), 4);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        close(fd);
        ToolResult r = run({"--frames", "1", image});
        EXPECT_EQ(r.status, 2) << size;
        EXPECT_EQ(r.errors, "n64run: " + image + " is not a cartridge image (larger than 64 MiB)\n") << size;
    }
    // A device that never ends is refused once 64 MiB have come.
    ToolResult r = run({"--frames", "1", "/dev/zero"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "n64run: /dev/zero is not a cartridge image (larger than 64 MiB)\n");
}

TEST(N64RunFaults, ASixtyFourMiBImageRunsAsTheSmallOneDoes) {
    NEED_EMULATOR();
    std::string small = build_program("text", {"text.c"});
    ToolResult reference = run({small});
    ASSERT_EQ(reference.status, 0) << reference.errors;
    std::string dir = scratch_dir("n64run_64mib");
    struct Case {
        const char* what;
        size_t size;
        bool data_at_end;
        std::string note;
    } cases[] = {
        {"filled to 64 MiB", 64u << 20, false, ""},
        {"just past the channel", 0x3FF0004, false, ""},
        {"data in the last 64 KiB", 64u << 20, true,
         "n64run: note: the image's bytes from 0x3FF0000 on are not seen by the program: "
         "the debug text channel lies there\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> big = read_file(small);
        big.resize(c.size, 0xFF);
        if (c.data_at_end) big[big.size() - 2] = 0x12;
        write_file(dir + "/BIG.V64", big);
        ToolResult r = run({dir + "/BIG.V64"});
        EXPECT_EQ(r.status, 0) << c.what << r.errors;
        EXPECT_EQ(r.output, reference.output) << c.what;
        EXPECT_EQ(r.errors, c.note) << c.what;
    }
}

TEST(N64RunFaults, AReaderThatGoesAwayEndsTheRunAsInterrupted) {
    NEED_EMULATOR();
    std::string tmp = fresh_tmpdir("pipe");
    std::string image = build_program("chatter", {"chatter.c"});
    // As `n64run CHATTER.V64 | head -1`: one line read, then the pipe closed.
    Started s = start({"--frames", "1000", image});
    ASSERT_GT(s.pid, 0);
    std::string line;
    char c;
    while (read(s.out, &c, 1) == 1 && c != '\n') line += c;
    EXPECT_EQ(line, "00000000");
    std::string errors;
    EXPECT_EQ(finish(&s, &errors), 130);
    EXPECT_EQ(errors, "n64run: interrupted\n");
    EXPECT_TRUE(entries(tmp).empty());
}

TEST(N64RunFaults, SignalsWhileTheImageLoadsEndTheRunAsInterrupted) {
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    std::string dir = scratch_dir("n64run_loading");
    std::string fifo = dir + "/SLOW.V64";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A FIFO holds n64run in the open (no writer yet) or in the reading
    // (a writer that has sent the first bytes only).
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        for (bool writer : {false, true}) {
            Started s = start({"--frames", "1", fifo});
            ASSERT_GT(s.pid, 0);
            int fd = -1;
            if (writer) {
                fd = open(fifo.c_str(), O_WRONLY);
                ASSERT_EQ(write(fd, "\x37\x80\x40\x12", 4), 4);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(s.pid, sig);
            std::string errors;
            EXPECT_EQ(finish(&s, &errors), 130) << sig << writer;
            EXPECT_EQ(errors, "n64run: interrupted\n") << sig << writer;
            if (fd >= 0) close(fd);
        }
    }
}

TEST(N64RunFaults, KilledOutrightTheRunnerStillLeavesNoFolder) {
    NEED_EMULATOR();
    std::string tmp = fresh_tmpdir("killed");
    std::string idle = build_program("idle", {"idle.c"});
    Started s = start({"--until", "0x80300000=1", "--timeout", "20", idle});
    ASSERT_GT(s.pid, 0);
    // Once the run has its folder, SIGKILL n64run: the emulator's process
    // ends its run and removes the folder itself.
    for (int i = 0; i < 500 && entries(tmp).empty(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(entries(tmp).empty());
    kill(s.pid, SIGKILL);
    std::string errors;
    EXPECT_EQ(finish(&s, &errors), -1);
    // The emulator's process still holds the pipe until it has ended.
    EXPECT_EQ(errors, "n64run: interrupted\n");
    EXPECT_TRUE(entries(tmp).empty());
}

TEST(N64RunFaults, ASignalEndsABatchAtTheRunGoingOn) {
    NEED_EMULATOR();
    std::string tmp = fresh_tmpdir("batch_signal");
    std::string idle = build_program("idle", {"idle.c"});
    std::string file = scratch_dir("n64run_batch_signal") + "/runs.txt";
    write_text(file, "--until 0x80300000=1 --timeout 20 " + idle + "\n--frames 1 " + idle + "\n");
    Started s = start({"--batch", file});
    ASSERT_GT(s.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(s.pid, SIGTERM);
    std::string errors;
    EXPECT_EQ(finish(&s, &errors), 130);
    EXPECT_EQ(errors, "[1] n64run: interrupted\n[1] n64run: the run ended with status 130\n");
    EXPECT_TRUE(entries(tmp).empty());
}

TEST(N64RunFaults, ParallelRunsOnOneScreenshotNameAllSucceed) {
    NEED_EMULATOR();
    std::string image = build_program("draw16", {"draw16.c", "picture.c", "places.asm"});
    std::string dir = scratch_dir("n64run_same_shot");
    std::string shot = dir + "/same.png";
    std::vector<ToolResult> results(8);
    std::vector<std::thread> runs;
    for (ToolResult& r : results)
        runs.emplace_back([&] { r = run({"--until", "0x80300004=1", "--screenshot", shot, image}); });
    for (std::thread& t : runs) t.join();
    for (const ToolResult& r : results) EXPECT_EQ(r.status, 0) << r.errors;
    // Whichever came last, the file is one complete picture, and no
    // temporary file is left beside it.
    Rgb found, wanted;
    ASSERT_TRUE(read_png(shot, &found));
    ASSERT_TRUE(read_png(EXPECTED + "/draw16.png", &wanted));
    EXPECT_EQ(picture_difference(found, wanted), "");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"same.png"});
}

}  // namespace
