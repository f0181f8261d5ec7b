#include "core.h"
#include "debugger.h"
#include "gdb_stub.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "child_process.h"
#include "library_symbol.h"
#include "signals.h"

#include <mupen64plus/m64p_common.h>
#include <mupen64plus/m64p_config.h>
#include <mupen64plus/m64p_debugger.h>
#include <mupen64plus/m64p_frontend.h>
#include <mupen64plus/m64p_types.h>

namespace {

struct Core {
    void* lib = nullptr;
    void* video = nullptr;
    void* input = nullptr;
    void* audio = nullptr;
    std::string data_dir;
    ptr_CoreStartup startup = nullptr;
    ptr_CoreShutdown shutdown = nullptr;
    ptr_CoreDoCommand command = nullptr;
    ptr_CoreAttachPlugin attach = nullptr;
    ptr_CoreDetachPlugin detach = nullptr;
    ptr_ConfigOpenSection open_section = nullptr;
    ptr_ConfigSetParameter set_parameter = nullptr;
    ptr_DebugMemRead32 read32 = nullptr;
    ptr_DebugMemWrite32 write32 = nullptr;
    ptr_n64run_video_connect video_connect = nullptr;
    ptr_n64run_input_hold input_hold = nullptr;
    ptr_n64run_input_stick input_stick = nullptr;
    ptr_n64run_audio_connect audio_connect = nullptr;
    std::string last_error;  // the core's last error message, for the report
};
Core core;

const char* const LIBRARY_NAMES[] = {"libmupen64plus.so.2", "libmupen64plus.so"};
const char* const DATA_DIRS[] = {"/usr/share/games/mupen64plus", "/usr/share/mupen64plus",
                                 "/usr/local/share/games/mupen64plus", "/usr/local/share/mupen64plus"};
const char IS_VIEWER_PREFIX[] = "IS64: ";
constexpr size_t IS_VIEWER_OFFSET = 0x3FF0000;

std::string find_data_dir() {
    if (const char* env = getenv("N64RUN_DATA_DIR"))
        if (std::filesystem::exists(std::string(env) + "/mupen64plus.ini")) return env;
    for (const char* dir : DATA_DIRS)
        if (std::filesystem::exists(std::string(dir) + "/mupen64plus.ini")) return dir;
    return "";
}

// The plugins live in N64RUN_PLUGIN_DIR, a path relative to the folder of
// n64run's own executable (the same in the build tree and where installed).
std::string plugin_dir(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return (self.parent_path() / N64RUN_PLUGIN_DIR).lexically_normal().string();
}

// One line of program text; a CR LF line end (what a line break in a string
// literal of the C-like language gives) is printed as LF.
void print_text(const char* text) {
    size_t n = strlen(text);
    if (n > 0 && text[n - 1] == '\r') n--;
    fwrite(text, 1, n, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// The core's words when it cannot write a save file (EEPROM, SRAM, pak).
const char* const SAVE_FAILURES[] = {"couldn't open storage file '", "failed to write storage file '"};

// The debug callback's context is the session.
void on_message(void* context, int level, const char* message) {
    if (strncmp(message, IS_VIEWER_PREFIX, sizeof IS_VIEWER_PREFIX - 1) == 0) {
        // The program's text ends with the run, however long the core
        // takes to stop.
        const Session* session = static_cast<const Session*>(context);
        if (!session || !session->ended) print_text(message + sizeof IS_VIEWER_PREFIX - 1);
        return;
    }
    if (level == M64MSG_ERROR) core.last_error = message;
    Session* s = static_cast<Session*>(context);
    for (const char* failure : SAVE_FAILURES)
        if (s && s->save_error.empty() && strncmp(message, failure, strlen(failure)) == 0) {
            // The file's name stands between the quotes.
            std::string name = message + strlen(failure);
            s->save_error = name.substr(0, name.rfind('\''));
        }
    // The core stops at an instruction it does not emulate (BREAK among
    // them) instead of raising the exception: a crash of the program too.
    unsigned pc, word;
    if (level == M64MSG_ERROR && s && !s->unemulated &&
        sscanf(message, "opcode not implemented: %X:%X", &pc, &word) == 2) {
        s->unemulated_pc = pc;
        s->unemulated_word = word;
        s->unemulated = true;
    }
}

void on_state(void* context, m64p_core_param param, int value) {
    if (param == M64CORE_EMU_STATE) static_cast<Session*>(context)->running = value == M64EMU_RUNNING;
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

uint32_t read_device(uint32_t address) { return core.read32(address); }

// The IS-Viewer channel prints a line when its line end arrives; a line
// left open at the end of the run is ended here so its text is not lost.
void end_line() {
    core.write32(0xB3FF0020, 0x0A000000);
    core.write32(0xB3FF0014, 1);
}
// With the debugger on, the core's stop also lets its debugger go, which
// must not happen once the run is over (the core's debugger is gone then,
// and the stop would post to its freed semaphore): the debugger has the
// core's own thread send it, once.
bool send_stop() { return core.command(M64CMD_STOP, 0, nullptr) == M64ERR_SUCCESS; }
void stop_core() {
    if (gdb_session_on()) debugger_stop(send_stop);
    else send_stop();
}
void limiter_off() {
    int off = 0;
    core.command(M64CMD_CORE_STATE_SET, M64CORE_SPEED_LIMITER, &off);
}

// The core puts its save files in this folder: --save-dir's (absolute, so
// the core's own working folder does not matter, without a '/' at its end),
// else the run's own, removed at the end.
std::string save_folder(const std::string& save_dir, const std::string& run_dir) {
    if (save_dir.empty()) return run_dir;
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(save_dir, ec).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();  // the core puts a '/' behind it
    return path.string();
}

// The core's save types, as its ROM settings number them.
constexpr unsigned char CORE_EEPROM_4KB = 0, CORE_EEPROM_16KB = 1, CORE_SRAM = 2, CORE_NO_SAVE = 5;

// --save-type overrides the core's guess between opening the image and
// running it.
bool set_save_type(SaveType type) {
    if (type == SaveType::GUESS) return true;
    m64p_rom_settings settings{};
    if (core.command(M64CMD_ROM_GET_SETTINGS, sizeof settings, &settings) != M64ERR_SUCCESS) return false;
    settings.savetype = type == SaveType::EEPROM4K    ? CORE_EEPROM_4KB
                        : type == SaveType::EEPROM16K ? CORE_EEPROM_16KB
                        : type == SaveType::SRAM      ? CORE_SRAM
                                                      : CORE_NO_SAVE;
    return core.command(M64CMD_ROM_SET_SETTINGS, sizeof settings, &settings) == M64ERR_SUCCESS;
}

bool attach_plugin(m64p_plugin_type type, void* lib) {
    ptr_PluginStartup startup = nullptr;
    if (!look_up(lib, &startup, "PluginStartup")) return false;
    if (startup(core.lib, nullptr, nullptr) != M64ERR_SUCCESS) return false;
    return core.attach(type, lib) == M64ERR_SUCCESS;
}

// The processor time this process has used, the core's thread with it.
std::chrono::nanoseconds processor_time() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Watches the run from beside the core, every 10 ms. While no frame has
// come (a program that has not set up the video interface has no vertical
// interrupts), or none while the core used a second of processor time, it
// checks test_exit and --until itself and ends the run at the time limit;
// otherwise the frames do that, with the picture. A gap between frames is
// measured in processor time, not on the clock: a loaded machine that holds
// the core back for a second must not move a check from a frame's end to
// an arbitrary instruction. Past the time limit, a gap of a second on the
// clock is enough. Once the run has ended it asks the core to stop until
// the blocking execute call has returned (a stop can come before the core
// has begun running).
void watch(Session* s, std::mutex* lock, std::condition_variable* done, bool* finished) {
    std::unique_lock<std::mutex> guard(*lock);
    uint64_t seen = 0;
    int ticks_ended = 0;
    auto last_frame = std::chrono::steady_clock::now();
    std::chrono::nanoseconds busy_at_last_frame = processor_time();
    while (!done->wait_for(guard, std::chrono::milliseconds(10), [&] { return *finished; })) {
        if (s->ended) {
            stop_core();
            // The recompiler looks at a stop only when an interrupt is due:
            // a busy program without video may have none for seconds. A soft
            // reset is an interrupt due at once; the core stops before it
            // would reset anything, and the run's results are taken already.
            // Asked at the 2nd look after the end, then the 4th, the 8th and
            // so on: a request that meets the core thread in the middle of
            // its own bookkeeping can be lost.
            ticks_ended++;
            if (ticks_ended >= 2 && (ticks_ended & (ticks_ended - 1)) == 0 && !gdb_session_on())
                core.command(M64CMD_RESET, 0, nullptr);
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        if (interrupting_signal() != 0) {
            guard.unlock();
            end_on_request(s, Ending::INTERRUPTED);
            guard.lock();
            continue;
        }
        uint64_t frames = s->frames;
        std::chrono::nanoseconds busy = processor_time();
        if (frames != seen) {
            last_frame = now;
            busy_at_last_frame = busy;
        }
        seen = frames;
        guard.unlock();
        if (past_deadline(s, now)) s->timed_out = true;
        bool quiet = frames == 0 || busy - busy_at_last_frame >= std::chrono::seconds(1) ||
                     (s->timed_out && now - last_frame >= std::chrono::seconds(1));
        if (quiet) check_without_frame(s);
        guard.lock();
    }
}

// Runs the image until the core returns, with the watcher beside it; the
// time limit counts from here.
void execute_watched(Session* s) {
    limiter_off();
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::chrono::duration<double> limit(s->options->timeout_seconds);
    s->deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
    std::thread watcher(watch, s, &lock, &done, &finished);
    core.command(M64CMD_EXECUTE, 0, nullptr);
    {
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
    }
    done.notify_all();
    watcher.join();
}

// Removes the run's folder; the supervising process, which removes it after
// a crash, then no longer names it (another run may have taken the name).
void remove_run_folder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (ChildState* state = child_state()) state->folder_made = false;
}

// The core maps the IS-Viewer's debug channel at cartridge offset
// 0x3FF0000 only when the image ends before it; over a larger image it
// maps the cartridge instead, and the program's text is lost. Such an image
// is given to the core without its last 64 KiB, which the program then
// cannot read; a note says so when they hold anything but one fill byte.
std::vector<uint8_t> cartridge_for_core(const std::vector<uint8_t>& cartridge) {
    if (cartridge.size() <= IS_VIEWER_OFFSET) return cartridge;
    bool fill = true;
    for (size_t i = IS_VIEWER_OFFSET; i < cartridge.size() && fill; i++) fill = cartridge[i] == cartridge.back();
    if (!fill)
        fprintf(stderr, "n64run: note: the image's bytes from 0x3FF0000 on are not seen by the program: "
                        "the debug text channel lies there\n");
    return std::vector<uint8_t>(cartridge.begin(), cartridge.begin() + IS_VIEWER_OFFSET);
}

}  // namespace

// The dynamic recompiler runs a CPU-bound program about ten times as fast
// as the cached interpreter, with the same results: interrupts come at the
// same instruction, so frame counts, --until, --press timing, screenshots,
// dumps, sound and test_exit are equal (tests/n64run/cpu_modes_test.cpp
// holds all three emulators to it).
const char* const R4300_EMULATORS[] = {"interpreter", "cached", "recompiler"};  // by their setting's number

namespace {

// The setting's number of the emulator N64RUN_CPU names, -1 when it is unset
// or names none.
int emulator_asked_for() {
    const char* cpu = getenv("N64RUN_CPU");
    for (int i = 0; cpu && i < 3; i++)
        if (strcmp(cpu, R4300_EMULATORS[i]) == 0) return i;
    return -1;
}

}  // namespace

int r4300_emulator(const Options& options) {
    // The pure interpreter under gdb: the only one that writes the PC and
    // stops at every breakpoint.
    if (options.gdb_port >= 0) return 0;
    int asked = emulator_asked_for();
    return asked >= 0 ? asked : 2;
}

bool r4300_emulator_setting_known(std::string* error) {
    const char* cpu = getenv("N64RUN_CPU");
    if (!cpu || emulator_asked_for() >= 0) return true;
    // A misspelt name would otherwise run the default emulator unnoticed.
    *error = std::string("N64RUN_CPU='") + cpu + "' is not one of the core's emulators (interpreter, cached, recompiler)";
    return false;
}

bool open_core(const char* argv0, std::string* error) {
    if (core.video_connect && core.input_hold && core.audio_connect) return true;  // opened already (by a batch, for all its runs)
    // N64RUN_CORE names a core library of its own (one outside the
    // system's library path, or none, to try a machine without it).
    if (const char* path = getenv("N64RUN_CORE")) {
        core.lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!core.lib) {
            *error = std::string("no emulator core: ") + path + " cannot be loaded";
            return false;
        }
    }
    for (const char* name : LIBRARY_NAMES)
        if (!core.lib) core.lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!core.lib) {
        *error = "no emulator core: the mupen64plus core library (libmupen64plus.so.2) cannot be loaded";
        return false;
    }
    bool ok = look_up(core.lib, &core.startup, "CoreStartup") && look_up(core.lib, &core.shutdown, "CoreShutdown") &&
              look_up(core.lib, &core.command, "CoreDoCommand") &&
              look_up(core.lib, &core.attach, "CoreAttachPlugin") &&
              look_up(core.lib, &core.detach, "CoreDetachPlugin") &&
              look_up(core.lib, &core.open_section, "ConfigOpenSection") &&
              look_up(core.lib, &core.set_parameter, "ConfigSetParameter") &&
              look_up(core.lib, &core.read32, "DebugMemRead32") && look_up(core.lib, &core.write32, "DebugMemWrite32");
    if (!ok) {
        *error = "no emulator core: the mupen64plus core library lacks an entry point n64run needs";
        return false;
    }
    core.data_dir = find_data_dir();
    if (core.data_dir.empty()) {
        *error = "no emulator core: the mupen64plus data files (mupen64plus.ini) are missing";
        return false;
    }
    std::string dir = plugin_dir(argv0);
    core.video = dlopen((dir + "/n64run-video.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    core.input = dlopen((dir + "/n64run-input.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    core.audio = dlopen((dir + "/n64run-audio.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!core.video || !core.input || !core.audio ||
        !look_up(core.video, &core.video_connect, "n64run_video_connect") ||
        !look_up(core.input, &core.input_hold, "n64run_input_hold") ||
        !look_up(core.input, &core.input_stick, "n64run_input_stick") ||
        !look_up(core.audio, &core.audio_connect, "n64run_audio_connect")) {
        *error = "n64run's plugins (n64run-video.so, n64run-input.so, n64run-audio.so) are missing from " + dir;
        return false;
    }
    return true;
}

bool run_image(const std::vector<uint8_t>& cartridge, Session* s, std::string* error) {
    // A fresh folder for configuration, saves and caches, so no run sees
    // another's settings or files and nothing lands in the user's home.
    const char* tmp = getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string folder_template = base + "/n64run.XXXXXX";
    if (!mkdtemp(folder_template.data())) {
        *error = "cannot create a configuration folder in " + base;
        return false;
    }
    std::string dir = folder_template;
    // The supervising process removes the folder if this one crashes.
    if (ChildState* state = child_state(); state && dir.size() < sizeof state->folder) {
        memcpy(state->folder, dir.c_str(), dir.size() + 1);
        state->folder_made = true;
    }
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);

    s->hold = core.input_hold;
    s->stick = core.input_stick;
    s->read_device = read_device;
    s->stop = stop_core;
    s->end_line = end_line;
    s->frame_started = limiter_off;
    core.video_connect(on_frame, s);
    core.audio_connect(on_sound, s);
    s->hold(0);
    s->stick(0, 0);
    apply_presses(s, 0);

    bool ran = false;
    const bool debugging = s->options->gdb_port >= 0;
    if (debugging && !gdb_session_open(core.lib, s->options->gdb_port, error)) {
        remove_run_folder(dir);
        return false;
    }
    if (core.startup(0x020001, dir.c_str(), core.data_dir.c_str(), s, on_message, s, on_state) !=
        M64ERR_SUCCESS) {
        *error = "the emulator core cannot start";
    } else {
        m64p_handle section = nullptr;
        bool configured = core.open_section("Core", &section) == M64ERR_SUCCESS &&
                          set_int(section, "R4300Emulator", r4300_emulator(*s->options)) &&
                          set_bool(section, "EnableDebugger", debugging) &&
                          set_bool(section, "OnScreenDisplay", false) &&
                          set_string(section, "GbCameraVideoCaptureBackend1", "dummy") &&
                          set_string(section, "SaveStatePath", dir) &&
                          set_string(section, "SaveSRAMPath", save_folder(s->options->save_dir, dir)) &&
                          set_string(section, "ScreenshotPath", dir);
        std::vector<uint8_t> rom = cartridge_for_core(cartridge);
        if (!configured) {
            *error = "the emulator core's configuration cannot be set";
        } else if (core.command(M64CMD_ROM_OPEN, static_cast<int>(rom.size()), rom.data()) != M64ERR_SUCCESS) {
            *error = "the emulator core cannot open the image" + (core.last_error.empty() ? "" : ": " + core.last_error);
        } else if (!set_save_type(s->options->save_type)) {
            *error = "the emulator core does not take the save type";
            core.command(M64CMD_ROM_CLOSE, 0, nullptr);
        } else {
            // Plugins go in the core's order; the RSP slot keeps the core's
            // dummy (the CPU draws, nothing needs the RSP).
            bool attached = attach_plugin(M64PLUGIN_GFX, core.video);
            attached = attached && attach_plugin(M64PLUGIN_AUDIO, core.audio);
            attached = attached && attach_plugin(M64PLUGIN_INPUT, core.input);
            core.detach(M64PLUGIN_RSP);
            if (!attached) {
                *error = "the emulator core does not take n64run's plugins";
            } else if (!debugging || gdb_session_start(s, error)) {
                execute_watched(s);
                gdb_session_end(s);
                ran = true;
                for (m64p_plugin_type t : {M64PLUGIN_GFX, M64PLUGIN_AUDIO, M64PLUGIN_INPUT, M64PLUGIN_RSP})
                    core.detach(t);
            }
            core.command(M64CMD_ROM_CLOSE, 0, nullptr);
        }
        core.shutdown();
    }
    remove_run_folder(dir);
    return ran;
}
