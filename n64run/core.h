// The mupen64plus core, opened at run time, with n64run's own video and
// input plugins attached.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "session.h"

// Loads the core library, finds its data files and n64run's plugins; on a
// problem returns false with the reason (one line).
bool open_core(const char* argv0, std::string* error);

// The core's R4300 emulator for a run (its Core/R4300Emulator setting: 0
// the pure interpreter, 1 the cached interpreter, 2 the dynamic
// recompiler); the one place the choice is made. N64RUN_CPU (interpreter,
// cached, recompiler) overrides it, to compare them; --gdb always takes the
// pure interpreter.
int r4300_emulator(const Options& options);

// True when N64RUN_CPU is unset or names one of the three emulators; else
// error says what it holds and what it may hold.
bool r4300_emulator_setting_known(std::string* error);

// Runs the cartridge (Z64 order) until the session ends it; program text
// (the IS-Viewer channel) goes to stdout as it arrives. False with the
// reason when the core could not run the image at all.
bool run_image(const std::vector<uint8_t>& cartridge, Session* session, std::string* error);
