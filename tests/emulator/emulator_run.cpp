#include "emulator_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

std::string hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

}  // namespace

std::string n64run_path() { return N64RUN_PATH; }

bool emulator_available() {
    static const bool available = [] {
        std::string program = N64RUN_PATH;
        if (program.empty() || !file_exists(program)) return false;
        ToolResult r = run_tool(program, {"--check"});
        return r.status == 0 && r.output == "available\n";
    }();
    return available;
}

std::vector<std::string> runtime_objects() {
    std::vector<std::string> objects;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(RUNTIME_DIR, ec))
        if (entry.path().extension() == ".obj") objects.push_back(entry.path().string());
    std::sort(objects.begin(), objects.end());
    return objects;
}

ToolResult run_n64run(const std::vector<std::string>& args) { return run_tool(N64RUN_PATH, args); }

EmulatorRun run_in_emulator(const std::string& image_path, uint32_t marker_address,
                            const std::vector<uint32_t>& addresses, int timeout_ms) {
    EmulatorRun run{false, false, {}, ""};
    if (n64run_path().empty()) {
        run.log = "n64run was not built\n";
        return run;
    }
    char timeout[32];
    snprintf(timeout, sizeof timeout, "%.3f", timeout_ms / 1000.0);
    std::vector<std::string> args{"--until", hex(marker_address) + "=1", "--timeout", timeout};
    for (uint32_t a : addresses) args.insert(args.end(), {"--dump", hex(a) + ":1"});
    args.push_back(image_path);
    ToolResult r = run_n64run(args);
    run.log = r.output;
    run.marker_seen = r.status == 0;

    std::vector<uint32_t> words;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        unsigned address = 0, value = 0;
        if (sscanf(line.c_str(), "%x: %x", &address, &value) == 2) words.push_back(value);
    }
    run.ran = (r.status == 0 || r.status == 3) && words.size() == addresses.size();
    if (run.ran) run.words = words;
    return run;
}
