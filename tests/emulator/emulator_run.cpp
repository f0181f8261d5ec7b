#include "emulator_run.h"

#include <cstdio>
#include <sstream>

#include "tool_run.h"

namespace {

std::string hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

}  // namespace

bool emulator_available() {
    static const bool available = [] {
        std::string program = N64RUN_PATH;
        if (program.empty() || !file_exists(program)) return false;
        ToolResult r = run_tool(program, {"--check"});
        return r.status == 0 && r.output == "available\n";
    }();
    return available;
}

EmulatorRun run_in_emulator(const std::string& image_path, uint32_t marker_address,
                            const std::vector<uint32_t>& addresses, int timeout_ms) {
    EmulatorRun run{false, false, {}, ""};
    std::string program = N64RUN_PATH;
    if (program.empty()) {
        run.log = "n64run was not built: the mupen64plus core headers were not found\n";
        return run;
    }
    std::vector<std::string> args{image_path, hex(marker_address), std::to_string(timeout_ms)};
    for (uint32_t a : addresses) args.push_back(hex(a));
    ToolResult r = run_tool(program, args);
    run.log = r.output;

    std::vector<uint32_t> words;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        unsigned address = 0, value = 0;
        if (line == "ran 1") run.ran = true;
        else if (line == "marker 1") run.marker_seen = true;
        else if (sscanf(line.c_str(), "word %x %x", &address, &value) == 2) words.push_back(value);
    }
    if (run.ran && words.size() == addresses.size()) run.words = words;
    else run.ran = false;  // a run that could not report its words is no run
    return run;
}
