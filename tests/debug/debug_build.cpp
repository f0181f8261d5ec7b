/*
 * Runs the four build tools in sequence inside one scratch folder and hands back the result with a
 * log, leaving callers to check ok before they use the outputs.
 */
#include "debug_build.h"

#include <filesystem>

DebugBuild build_debug_program(const std::string& name, bool line_tables) {
    DebugBuild b;
    b.dir = scratch_dir(name);
    for (const char* file : {"game.c", "bonus.asm"})
        std::filesystem::copy_file(std::string(DEBUG_PROGRAMS) + "/" + file, b.path(file));
    std::vector<std::string> g = line_tables ? std::vector<std::string>{"-g"} : std::vector<std::string>{};
    auto step = [&b](const std::string& tool, std::vector<std::string> args) {
        // Tools run inside b.dir, so the bare file names in their arguments resolve there.
        ToolResult r = run_tool(tool_path(tool), args, b.dir);
        if (r.status != 0) b.log += tool + " failed:\n" + r.output;
        return r.status == 0;
    };
    std::vector<std::string> cc = g, as = g;
    cc.insert(cc.end(), {"game.c", "GAME.OBJ"});
    as.insert(as.end(), {"bonus.asm", "BONUS.OBJ"});
    std::vector<std::string> link = {"--elf", "GAME.ELF", "--map", "GAME.map", "GAME.OBJ", "BONUS.OBJ"};
    for (const std::string& o : runtime_objects()) link.push_back(o);
    // The && chain stops at the first failing step, so no tool runs on missing inputs and the log
    // holds one failure at most.
    b.ok = step("karvel", cc) && step("mixor", as) && step("vantor", link) && step("sumtik", {"GAME.V64"});
    return b;
}

std::vector<uint8_t> cartridge_bytes(const std::vector<uint8_t>& v64) {
    std::vector<uint8_t> bytes = v64;
    // Testing i + 1 leaves an odd last byte in place and makes empty input harmless: 1 2 3 4 5
    // becomes 2 1 4 3 5.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}
