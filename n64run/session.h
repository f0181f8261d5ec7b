// One run of an image: what happens at each frame (scripted buttons, the
// stop conditions) and what the run found when it ended. All of it lives
// in one structure, filled by run_image and read by the report.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "options.h"
#include "plugin_link.h"
#include "screenshot.h"
#include "sound.h"

// Words of the runtime library's area (physical RDRAM addresses): test_exit
// leaves its code at 0x000FFFFC, then the word "EXIT" at 0x000FFFF8; the
// debug text procedures keep 0x000FFFF0 nonzero while the last line they
// sent has no line end yet.
constexpr uint32_t OPEN_LINE_ADDRESS = 0x000FFFF0;
constexpr uint32_t EXIT_MARK_ADDRESS = 0x000FFFF8;
constexpr uint32_t EXIT_CODE_ADDRESS = 0x000FFFFC;
constexpr uint32_t EXIT_MARK = 0x45584954;
// The runtime's exception handler ends the run the same way with the word
// "CRSH" and the exception's code, and leaves its record at 0x00000A00:
// registers 0 to 31, then Cause, EPC, BadVAddr and Status.
constexpr uint32_t CRASH_MARK = 0x43525348;
constexpr uint32_t CRASH_RECORD_ADDRESS = 0x00000A00;

// A screen --screenshot or --compare-screen looks at, or why there is none.
struct ScreenTaken {
    bool taken = false;
    Picture picture;
    std::string error;
};

enum class Ending { NONE, FRAMES, UNTIL, UNTIL_MISSED, TEST_EXIT, TIMEOUT, INTERRUPTED, KILLED, CRASHED };

struct Session {
    const Options* options = nullptr;
    // Hooks into the core and the input plugin.
    void (*hold)(uint16_t buttons) = nullptr;
    void (*stick)(int8_t x, int8_t y) = nullptr;
    uint32_t (*read_device)(uint32_t address) = nullptr;  // a word outside RDRAM
    void (*stop)() = nullptr;
    void (*end_line)() = nullptr;  // ends the debug channel's open line
    void (*frame_started)() = nullptr;  // once, at the first frame
    int64_t (*held_nanoseconds)() = nullptr;  // time a debugger has held the run, which the limit leaves out

    std::chrono::steady_clock::time_point deadline;
    size_t next_press = 0;
    size_t next_stick = 0;
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t>* shown_frames = nullptr;  // a copy the supervising process reads
    std::atomic<bool> timed_out{false};
    std::atomic<bool> running{false};  // the core is running the image: its memory can be read
    std::atomic<bool> ended{false};
    // Held while a frame is handled and while the run is ended, on whichever
    // thread that happens (the core's, the watcher's, gdb's).
    std::mutex end_lock;

    // Filled when the run ends.
    Ending ending = Ending::NONE;
    uint32_t crash_cause = 0, crash_epc = 0, crash_bad_address = 0, crash_ra = 0;  // for CRASHED
    // An instruction the core does not emulate stopped it (it says so).
    std::atomic<bool> unemulated{false};
    uint32_t unemulated_pc = 0, unemulated_word = 0;
    uint32_t exit_code = 0;
    std::vector<uint32_t> expect_found;            // one per --expect
    std::vector<std::vector<uint32_t>> dump_words;  // one list per --dump
    ScreenTaken end_screen;  // as the run ended
    std::vector<ScreenTaken> screens;  // one per --compare-screen
    Recording recording;  // what the program played, for --audio
    std::string save_error;  // a save file the core could not write, "" if none
};

// Applies the --press and --stick entries due by the given frame (frame 0:
// before the run).
void apply_presses(Session* s, uint64_t frame);

// The video plugin's hook: counts the frame and ends the run when a stop
// condition holds.
void on_frame(const N64RunFrame* frame, void* session);

// The audio plugin's hook: keeps the buffer's samples for --audio while
// the run has not ended.
void on_sound(const N64RunSound* sound, void* session);

// Where no frames come: checks test_exit and --until through read_device
// and ends the run (with no picture) when one holds, or when the time is up.
void check_without_frame(Session* s);

// Ends the run at a request from outside the program: a signal
// (INTERRUPTED) or gdb's kill (KILLED). Its words are taken as at any
// ending, if the core is running.
void end_on_request(Session* s, Ending ending);

// Whether the time limit has passed, not counting time a debugger held the run.
bool past_deadline(const Session* s, std::chrono::steady_clock::time_point now);
