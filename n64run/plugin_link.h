// What n64run and its three plugins share. The core loads the plugins as
// shared objects; n64run opens the same objects first and connects to them
// through these extra entry points, so the core's plugin interface stays
// untouched.
#pragma once
#include <cstdint>

extern "C" {

// Video plugin: called once per vertical interrupt, on the core's thread,
// with the RDRAM and video interface registers the core handed the plugin.
struct N64RunFrame {
    const uint8_t* rdram;        // host-order 32-bit words, as the core keeps them
    uint32_t rdram_size;         // bytes
    const uint32_t* vi;          // the 14 video interface registers, 0xA4400000 on
};
typedef void (*n64run_frame_hook)(const N64RunFrame* frame, void* context);
typedef void (*ptr_n64run_video_connect)(n64run_frame_hook hook, void* context);

// Input plugin: the buttons controller 1 holds from now on, in the
// controller's own bit order (A 0x8000 ... CRIGHT 0x0001).
typedef void (*ptr_n64run_input_hold)(uint16_t buttons);
// And where its analog stick stands from now on (right and up positive).
typedef void (*ptr_n64run_input_stick)(int8_t x, int8_t y);

// Audio plugin: called on the core's thread as each buffer the program
// queued begins to play. Its samples are words of RDRAM (host order, as the
// core keeps them), left channel in the upper half.
struct N64RunSound {
    const uint8_t* rdram;
    uint32_t address;      // physical, a multiple of 8
    uint32_t bytes;        // a multiple of 8
    uint32_t dacrate;      // the AI_DACRATE register: the clock divided by it plus one
    int system_type;       // SYSTEM_NTSC, SYSTEM_PAL or SYSTEM_MPAL: which video clock
};
typedef void (*n64run_sound_hook)(const N64RunSound* sound, void* context);
typedef void (*ptr_n64run_audio_connect)(n64run_sound_hook hook, void* context);
}
