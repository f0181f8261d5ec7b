#include "runtime.h"

#include <cmath>
#include <cstring>

#include "page_store.h"

uint16_t countdown_timers[128];
uint8_t key_down[128];
uint8_t scan_to_char[89];
float angle_cos[32];
float angle_sin[32];
uint8_t device_flags;
uint16_t joystick_rest[4];
uint16_t timer_divisor;
uint16_t sound_base_port;
uint8_t sound_dma_channel;
InterruptHandler interrupt_vectors[256];

namespace {

// Keyboard ring and history.
uint8_t key_ring[32];
uint8_t key_ring_head, key_ring_count;
uint8_t key_history[128];
uint8_t key_history_head;

InterruptHandler saved_keyboard_vector;
InterruptHandler saved_tick_vector;
uint16_t joystick_read_limit;
uint16_t mouse_scale;
uint8_t sound_command, sound_state;
bool sound_enabled;
float graphics_scale;
bool palette_fading, music_playing;
uint8_t back_buffers[3];

// Timer channel 0 takes its divisor as two bytes after a control byte.
int timer_byte_phase;
uint8_t timer_low_byte;

// The handlers poll hardware this platform does not have; they do nothing.
void keyboard_handler() {}
void tick_handler() {}

void fill_scan_to_char() {
    // Index = scan code, from 0x00 (no entry) to 0x53.
    static const char s[] =
        "\x00\x1b" "1234567890-=\x08\x09" "qwertyuiop[]\x0d\xcb" "asdfghjkl;'`\xc8#"
        "zxcvbnm,./\xc9*\xca \xd3" "1234567890\xd2\xd4"
        "\xab\xac\xad-\xaf\xb0\xb1+\xb3\xb4\xb5\xb6\xb7";
    std::memset(scan_to_char, 0, sizeof scan_to_char);
    // Codes 0x01 to 0x53 in order (code 0 has no entry), then 0x56 to 0x58.
    for (int code = 1; code <= 0x53; code++) scan_to_char[code] = static_cast<uint8_t>(s[code]);
    scan_to_char[0x56] = 92;
    scan_to_char[0x57] = 130;
    scan_to_char[0x58] = 131;
}

}  // namespace

void port_write(uint16_t port, uint8_t value) {
    if (port == 0x43) {
        timer_byte_phase = 0;
    } else if (port == 0x40) {
        if (timer_byte_phase == 0) {
            timer_low_byte = value;
            timer_byte_phase = 1;
        } else {
            timer_divisor = static_cast<uint16_t>(timer_low_byte | (value << 8));
            timer_byte_phase = 0;
        }
    }
}

// No game port: every axis bit stays 1, so no rest position is measured.
uint8_t port_read(uint16_t port) { return port == 0x201 ? 0xFF : 0x00; }

void support_startup() {
    std::memset(countdown_timers, 0, sizeof countdown_timers);
    std::memset(key_down, 0, sizeof key_down);

    saved_keyboard_vector = interrupt_vectors[0x09];
    interrupt_vectors[0x09] = keyboard_handler;
    saved_tick_vector = interrupt_vectors[0x1C];
    interrupt_vectors[0x1C] = tick_handler;

    for (int i = 0; i < 32; i++) {
        angle_cos[i] = static_cast<float>(std::cos(i / 5.092958));
        angle_sin[i] = static_cast<float>(std::sin(i / 5.092958));
    }

    joystick_read_limit = 512;
    std::memset(joystick_rest, 0, sizeof joystick_rest);
    port_write(0x201, 0);
    uint8_t seen = 0;
    for (uint16_t n = 0; n < joystick_read_limit && seen != 0x0F; n++) {
        uint8_t bits = port_read(0x201);
        for (int axis = 0; axis < 4; axis++)
            if (!(seen & (1 << axis)) && !(bits & (1 << axis))) {
                joystick_rest[axis] = n;
                seen |= static_cast<uint8_t>(1 << axis);
            }
    }

    mouse_scale = 1;  // the mouse driver calls have no counterpart here

    device_flags = 0x7A;
    sound_enabled = true;
    graphics_scale = 1.0f;
    palette_fading = false;
    music_playing = false;
    back_buffers[0] = 1;
    back_buffers[1] = 0;
    back_buffers[2] = 19;

    ems_runtime_handle = ems_alloc(64);
    PageWindow frame = ems_frame();
    ems_window0 = frame;
    ems_window1 = frame + 0x4000;
    ems_window2 = frame + 0x8000;
    ems_window3 = frame + 0xC000;
    PageWindow sine_window = ems_window1;
    ems_borrow(1, SINE_TABLE_PAGE);

    for (float k = 0.0f; k < 640.0f; k += 1.0f) {
        float v = static_cast<float>(std::sin(k / 40.743665));
        std::memcpy(sine_window + 4 * static_cast<int>(k), &v, sizeof v);
    }

    fill_scan_to_char();

    std::memset(key_ring, 0, sizeof key_ring);
    key_ring_head = key_ring_count = 0;
    std::memset(key_history, 0, sizeof key_history);
    key_history_head = 0;
    sound_base_port = 0x220;
    sound_dma_channel = 1;
    sound_command = 0;
    sound_state = 0;
}

void support_shutdown() {
    interrupt_vectors[0x1C] = saved_tick_vector;
    interrupt_vectors[0x09] = saved_keyboard_vector;
    ems_free(ems_runtime_handle);
}

void set_timer_rate(uint32_t rate) {
    uint32_t divisor = rate == 0 ? 65535 : 1193180u / rate;
    port_write(0x43, 0x3C);
    port_write(0x40, static_cast<uint8_t>(divisor & 0xFF));
    port_write(0x40, static_cast<uint8_t>((divisor >> 8) & 0xFF));
}
