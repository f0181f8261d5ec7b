// n64run: boots a cartridge image in the mupen64plus core, runs it until a
// marker word in RDRAM turns nonzero or a time limit passes, and prints the
// RDRAM words asked for.
//
//   n64run --check
//   n64run IMAGE MARKER TIMEOUT_MS [ADDRESS...]
//
// TIMEOUT_MS counts from the moment the image starts running.
// Addresses are numbers as strtoul reads them (0x prefix for hexadecimal),
// normally KSEG0 addresses such as 0x80300000. Output, one item per line:
//   log LEVEL TEXT      a message of the core
//   ran 0|1             whether the core started running the image
//   marker 0|1          whether the marker word turned nonzero in time
//   word ADDRESS VALUE  each word asked for, both in 8-digit hexadecimal
// --check prints "available" and exits 0 when the core library and its data
// files can be found, else prints the reason and exits 1.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <mupen64plus/m64p_common.h>
#include <mupen64plus/m64p_config.h>
#include <mupen64plus/m64p_debugger.h>
#include <mupen64plus/m64p_frontend.h>
#include <mupen64plus/m64p_types.h>

namespace {

// The core's entry points, looked up once.
struct Core {
    void* lib = nullptr;
    ptr_CoreStartup startup = nullptr;
    ptr_CoreShutdown shutdown = nullptr;
    ptr_CoreDoCommand command = nullptr;
    ptr_CoreDetachPlugin detach = nullptr;
    ptr_ConfigOpenSection open_section = nullptr;
    ptr_ConfigSetParameter set_parameter = nullptr;
    ptr_DebugMemRead32 read32 = nullptr;
};
Core core;

std::mutex print_lock;
std::atomic<bool> running{false};
std::atomic<bool> finished{false};

void print_line(const std::string& line) {
    std::lock_guard<std::mutex> guard(print_lock);
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

const char* const LIBRARY_NAMES[] = {"libmupen64plus.so.2", "libmupen64plus.so"};
const char* const DATA_DIRS[] = {"/usr/share/games/mupen64plus", "/usr/share/mupen64plus",
                                 "/usr/local/share/games/mupen64plus", "/usr/local/share/mupen64plus"};

std::string find_data_dir() {
    if (const char* env = getenv("N64RUN_DATA_DIR"))
        if (std::filesystem::exists(std::string(env) + "/mupen64plus.ini")) return env;
    for (const char* dir : DATA_DIRS)
        if (std::filesystem::exists(std::string(dir) + "/mupen64plus.ini")) return dir;
    return "";
}

template <typename T>
bool look_up(T* fn, const char* name) {
    *fn = reinterpret_cast<T>(dlsym(core.lib, name));
    return *fn != nullptr;
}

// Loads the core library; on failure returns the reason.
std::string load_core() {
    for (const char* name : LIBRARY_NAMES) {
        core.lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (core.lib) break;
    }
    if (!core.lib) return "the mupen64plus core library (libmupen64plus.so.2) cannot be loaded";
    bool ok = look_up(&core.startup, "CoreStartup") && look_up(&core.shutdown, "CoreShutdown") &&
              look_up(&core.command, "CoreDoCommand") && look_up(&core.detach, "CoreDetachPlugin") &&
              look_up(&core.open_section, "ConfigOpenSection") &&
              look_up(&core.set_parameter, "ConfigSetParameter") && look_up(&core.read32, "DebugMemRead32");
    if (!ok) return "the mupen64plus core library lacks an entry point this program needs";
    return "";
}

void on_message(void*, int level, const char* message) {
    print_line("log " + std::to_string(level) + " " + message);
}

void on_state(void*, m64p_core_param param, int value) {
    if (param == M64CORE_EMU_STATE && value == M64EMU_RUNNING) running = true;
}

bool set_int(m64p_handle section, const char* name, int value) {
    return core.set_parameter(section, name, M64TYPE_INT, &value) == M64ERR_SUCCESS;
}
bool set_bool(m64p_handle section, const char* name, bool value) {
    int v = value ? 1 : 0;
    return core.set_parameter(section, name, M64TYPE_BOOL, &v) == M64ERR_SUCCESS;
}
bool set_string(m64p_handle section, const char* name, const std::string& value) {
    return core.set_parameter(section, name, M64TYPE_STRING, value.c_str()) == M64ERR_SUCCESS;
}

uint32_t parse_number(const char* text, bool* ok) {
    char* end = nullptr;
    errno = 0;
    unsigned long v = strtoul(text, &end, 0);
    *ok = end != text && *end == '\0' && errno == 0 && v <= 0xFFFFFFFFul;
    return static_cast<uint32_t>(v);
}

std::string hex8(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// Polls the marker while the image runs; reads the words and stops the
// core when the marker turns nonzero or the time is up.
void watch(uint32_t marker, int timeout_ms, const std::vector<uint32_t>& addresses, bool* marker_seen) {
    // The time limit counts from the moment the image starts running, so a
    // slow start-up on a busy machine does not eat into the program's time;
    // the start-up itself gets the same limit.
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!finished && !running && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!finished && running && std::chrono::steady_clock::now() < limit) {
        if (core.read32(marker) != 0) {
            *marker_seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (running && !finished)
        for (uint32_t a : addresses) print_line("word " + hex8(a) + " " + hex8(core.read32(a)));
    // The stop may come before the core has begun running; repeat until the
    // blocking execute call has returned.
    while (!finished) {
        core.command(M64CMD_STOP, 0, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--check") == 0) {
        std::string why = load_core();
        if (why.empty() && find_data_dir().empty()) why = "the mupen64plus data files (mupen64plus.ini) are missing";
        print_line(why.empty() ? "available" : why);
        return why.empty() ? 0 : 1;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: %s IMAGE MARKER TIMEOUT_MS [ADDRESS...]\n       %s --check\n", argv[0], argv[0]);
        return 1;
    }
    bool ok = true, one = true;
    uint32_t marker = parse_number(argv[2], &one);
    ok &= one;
    int timeout_ms = static_cast<int>(parse_number(argv[3], &one));
    ok &= one;
    std::vector<uint32_t> addresses;
    for (int i = 4; i < argc; i++) {
        addresses.push_back(parse_number(argv[i], &one));
        ok &= one;
    }
    if (!ok) {
        fprintf(stderr, "%s: a number cannot be read\n", argv[0]);
        return 1;
    }

    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) rom.clear();
    if (rom.empty()) {
        fprintf(stderr, "%s: cannot read image %s\n", argv[0], argv[1]);
        return 1;
    }

    std::string why = load_core();
    std::string data_dir = find_data_dir();
    if (why.empty() && data_dir.empty()) why = "the mupen64plus data files (mupen64plus.ini) are missing";
    if (!why.empty()) {
        print_line("log 1 " + why);
        print_line("ran 0");
        print_line("marker 0");
        return 1;
    }

    // A fresh folder for configuration, saves and caches, so no run sees
    // another's settings or files and nothing lands in the user's home.
    char folder_template[] = "/tmp/n64run.XXXXXX";
    char* folder = mkdtemp(folder_template);
    if (!folder) {
        fprintf(stderr, "%s: cannot create a configuration folder\n", argv[0]);
        return 1;
    }
    std::string dir = folder;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);

    bool ran = false, marker_seen = false;
    if (core.startup(0x020001, dir.c_str(), data_dir.c_str(), nullptr, on_message, nullptr, on_state) ==
        M64ERR_SUCCESS) {
        m64p_handle section = nullptr;
        bool configured = core.open_section("Core", &section) == M64ERR_SUCCESS &&
                          set_int(section, "R4300Emulator", 0) && set_bool(section, "OnScreenDisplay", false) &&
                          set_string(section, "GbCameraVideoCaptureBackend1", "dummy") &&
                          set_string(section, "SaveStatePath", dir) && set_string(section, "SaveSRAMPath", dir) &&
                          set_string(section, "ScreenshotPath", dir);
        if (!configured) print_line("log 1 the core's configuration cannot be set");
        if (configured && core.command(M64CMD_ROM_OPEN, static_cast<int>(rom.size()), rom.data()) == M64ERR_SUCCESS) {
            // Without a plugin attached the core uses its dummy plugins; detaching
            // every type makes sure each of them is set, so the core never calls
            // a missing function when it stops.
            for (m64p_plugin_type t : {M64PLUGIN_GFX, M64PLUGIN_AUDIO, M64PLUGIN_INPUT, M64PLUGIN_RSP})
                core.detach(t);
            std::thread watcher(watch, marker, timeout_ms, addresses, &marker_seen);
            core.command(M64CMD_EXECUTE, 0, nullptr);
            finished = true;
            watcher.join();
            ran = running;
            core.command(M64CMD_ROM_CLOSE, 0, nullptr);
        }
        core.shutdown();
    }
    std::filesystem::remove_all(dir);
    print_line(std::string("ran ") + (ran ? "1" : "0"));
    print_line(std::string("marker ") + (marker_seen ? "1" : "0"));
    return ran ? 0 : 1;
}
