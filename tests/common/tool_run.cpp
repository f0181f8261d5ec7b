#include "tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

std::string tool_path(const std::string& name) { return std::string(TOOL_DIR) + "/" + name; }

bool tools_built(const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (!file_exists(tool_path(n))) return false;
    return true;
}

ToolResult run_tool(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir, bool separate_errors) {
    ToolResult result{-1, "", ""};
    int fds[2];
    int err_fds[2] = {-1, -1};
    if (pipe(fds) != 0) return result;
    if (separate_errors && pipe(err_fds) != 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }

    std::vector<char*> argv;
    std::vector<std::string> storage;
    storage.push_back(program);
    for (const std::string& a : args) storage.push_back(a);
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, separate_errors ? err_fds[1] : fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (separate_errors) posix_spawn_file_actions_addclose(&actions, err_fds[0]);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (separate_errors) close(err_fds[1]);
    if (rc != 0) {
        close(fds[0]);
        if (separate_errors) close(err_fds[0]);
        return result;
    }
    // Both pipes are drained together, so a program that fills one of them
    // never waits on a reader busy with the other.
    struct pollfd polled[2] = {{fds[0], POLLIN, 0}, {err_fds[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errors};
    int open_count = separate_errors ? 2 : 1;
    char buf[4096];
    while (open_count > 0) {
        if (poll(polled, separate_errors ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (polled[i].fd < 0 || polled[i].revents == 0) continue;
            ssize_t n = read(polled[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(polled[i].fd);
                polled[i].fd = -1;  // poll skips it from now on
                open_count--;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string scratch_dir(const std::string& name) {
    std::filesystem::path p = std::filesystem::path(TEST_SCRATCH_DIR) / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
    std::vector<uint8_t> b = read_file(path);
    return std::string(b.begin(), b.end());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<uint8_t> hex_bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    std::istringstream in(hex);
    std::string tok;
    while (in >> tok)
        for (size_t i = 0; i + 1 < tok.size(); i += 2)
            out.push_back(static_cast<uint8_t>(std::stoul(tok.substr(i, 2), nullptr, 16)));
    return out;
}

uint32_t word_at(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) return 0xDEADBEEF;
    return (static_cast<uint32_t>(bytes[offset]) << 24) | (static_cast<uint32_t>(bytes[offset + 1]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 8) | bytes[offset + 3];
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string p = dir + "/" + name;
        if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}
