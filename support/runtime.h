// Support runtime: start-up and shut-down shared by the compiler, the
// assembler and the linker. For the tools, start-up prepares the page store
// (the runtime's 64-page allocation, the window pointers, window 1 showing
// runtime page 63 with the sine table). The keyboard, tick, joystick, mouse
// and sound facilities keep their state here but do nothing on this platform.
#pragma once
#include <cstdint>

void support_startup();
void support_shutdown();
void set_timer_rate(uint32_t rate);

// Runtime state, visible so that tests can look at what start-up set.
extern uint16_t countdown_timers[128];
extern uint8_t key_down[128];
extern uint8_t scan_to_char[89];
extern float angle_cos[32];
extern float angle_sin[32];
extern uint8_t device_flags;
extern uint16_t joystick_rest[4];
extern uint16_t timer_divisor;  // last divisor loaded into timer channel 0
extern uint16_t sound_base_port;
extern uint8_t sound_dma_channel;

constexpr uint16_t SINE_TABLE_PAGE = 63;
constexpr uint16_t SINE_TABLE_ENTRIES = 640;

// The platform layer: an interrupt vector table and I/O ports of our own.
// Nothing outside the runtime drives them; handlers installed here never run.
using InterruptHandler = void (*)();
extern InterruptHandler interrupt_vectors[256];
void port_write(uint16_t port, uint8_t value);
uint8_t port_read(uint16_t port);
