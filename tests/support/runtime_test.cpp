/*
 * Runs the runtime through startup and shutdown and checks the global state in between. Two tests
 * share that bracket with a page store reset at both ends; their checks are EXPECTs, so a failure
 * still reaches the shutdown. The timer test needs no startup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "page_store.h"
#include "runtime.h"

namespace {

TEST(Runtime, StartupStateAndCleanShutdown) {
    ems_reset();
    // Saved before startup, so the end of the test can prove shutdown puts the same handlers back.
    InterruptHandler before09 = interrupt_vectors[0x09];
    InterruptHandler before1C = interrupt_vectors[0x1C];
    support_startup();
    EXPECT_EQ(device_flags, 0x7A);
    EXPECT_EQ(sound_base_port, 0x220);
    EXPECT_EQ(sound_dma_channel, 1);
    EXPECT_NE(interrupt_vectors[0x09], before09);
    EXPECT_EQ(ems_live_allocations(), 1u);

    // Sine table: entry k is sin(k / 40.743665) in single precision.
    ems_map(1, SINE_TABLE_PAGE, ems_runtime_handle);
    // A full turn is about 256 entries, so 64 and 320 both land near the peak of 1.
    for (int k : {0, 1, 64, 320, 639}) {
        float v;
        std::memcpy(&v, ems_window1 + 4 * k, sizeof v);
        EXPECT_EQ(v, static_cast<float>(std::sin(k / 40.743665))) << k;
    }
    float first;
    std::memcpy(&first, ems_window1, sizeof first);
    EXPECT_EQ(first, 0.0f);

    support_shutdown();
    EXPECT_EQ(interrupt_vectors[0x09], before09);
    EXPECT_EQ(interrupt_vectors[0x1C], before1C);
    EXPECT_EQ(ems_live_allocations(), 0u);
    ems_reset();
}

TEST(Runtime, ScanCodeTable) {
    ems_reset();
    support_startup();
    struct {
        // Codes may share a character: 0x02 and 0x3B both give '1'.
        int code;
        int ch;
    } cases[] = {{0x00, 0},   {0x01, 27},  {0x02, '1'}, {0x0B, '0'}, {0x0C, '-'}, {0x0F, 9},
                 {0x10, 'q'}, {0x1C, 13},  {0x1D, 203}, {0x1E, 'a'}, {0x29, '`'}, {0x2B, '#'},
                 {0x2C, 'z'}, {0x39, ' '}, {0x3A, 211}, {0x3B, '1'}, {0x44, '0'}, {0x46, 212},
                 {0x47, 171}, {0x4A, '-'}, {0x4E, '+'}, {0x53, 183}, {0x54, 0},   {0x55, 0},
                 {0x56, '\\'}, {0x58, 131}};
    for (auto c : cases) EXPECT_EQ(scan_to_char[c.code], c.ch) << std::hex << c.code;
    support_shutdown();
    ems_reset();
}

TEST(Runtime, TimerDivisor) {
    set_timer_rate(480);
    // The quotient is cut, not rounded: 1193180 / 480 is about 2485.8.
    EXPECT_EQ(timer_divisor, 2485);
    set_timer_rate(0);
    EXPECT_EQ(timer_divisor, 65535);
    set_timer_rate(1193180);
    EXPECT_EQ(timer_divisor, 1);
}

}  // namespace
