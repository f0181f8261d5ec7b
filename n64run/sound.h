// The sound a program played, as the audio plugin hands it over, and the
// WAV file --audio writes of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugin_link.h"

struct Recording {
    uint32_t rate = 0;            // Hz, set by the first buffer; 0 while none came
    uint32_t changed_to = 0;      // a later buffer's other rate, 0 if none
    std::vector<int16_t> samples;  // left, right, left, right, ...
};

// The sample rate of a buffer: the video clock of its region divided by
// DACRATE + 1 (NTSC 48,681,812 Hz, PAL 49,656,530 Hz, MPAL 48,628,316 Hz).
uint32_t sample_rate(uint32_t dacrate, int system_type);

// Appends the buffer's samples; a buffer at a rate other than the first
// one's ends the recording (see changed_to).
void record_sound(const N64RunSound& sound, uint32_t rdram_size, Recording* recording);

// Writes the recording as a WAV file of 16-bit stereo PCM; false with the
// reason (one line) when it cannot, or when the rate changed.
bool write_wav(const std::string& path, const Recording& recording, std::string* error);
