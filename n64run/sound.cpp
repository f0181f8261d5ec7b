#include "sound.h"

#include <cstring>

#include <mupen64plus/m64p_types.h>

#include "output_file.h"

uint32_t sample_rate(uint32_t dacrate, int system_type) {
    uint32_t clock = system_type == SYSTEM_PAL ? 49656530u : system_type == SYSTEM_MPAL ? 48628316u : 48681812u;
    return clock / (dacrate + 1);
}

void record_sound(const N64RunSound& sound, uint32_t rdram_size, Recording* r) {
    if (r->changed_to != 0 || sound.bytes == 0) return;
    uint32_t rate = sample_rate(sound.dacrate, sound.system_type);
    if (r->rate == 0) r->rate = rate;
    if (rate != r->rate) {
        r->changed_to = rate;
        return;
    }
    // The core wraps a buffer that runs off the end of RDRAM; so does this.
    for (uint32_t i = 0; i < sound.bytes; i += 4) {
        uint32_t address = (sound.address + i) % rdram_size;
        uint32_t word;
        memcpy(&word, sound.rdram + address, 4);
        r->samples.push_back(static_cast<int16_t>(word >> 16));
        r->samples.push_back(static_cast<int16_t>(word & 0xFFFF));
    }
}

namespace {

void put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool write_wav(const std::string& path, const Recording& r, std::string* error) {
    if (r.changed_to != 0) {
        *error = "the program changed the sample rate from " + std::to_string(r.rate) + " Hz to " +
                 std::to_string(r.changed_to) + " Hz; " + path + " was not written";
        return false;
    }
    // A WAV file's sizes are 32-bit: a longer recording (over six hours at
    // the usual rates) cannot be one, and a wrapped size would make a file
    // that players cut short.
    if (r.samples.size() * 2 > 0xFFFFFFFFu - 36) {
        *error = "the recording is longer than a WAV file can hold (4 GiB of samples); " + path + " was not written";
        return false;
    }
    // The canonical 44-byte header: RIFF, a 16-byte fmt chunk for PCM, the
    // data chunk; every number little-endian.
    uint32_t data_bytes = static_cast<uint32_t>(r.samples.size() * 2);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + data_bytes);
    for (char c : std::string("RIFF")) bytes.push_back(static_cast<uint8_t>(c));
    put32(&bytes, 36 + data_bytes);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
    put32(&bytes, 16);
    put16(&bytes, 1);           // PCM
    put16(&bytes, 2);           // stereo
    put32(&bytes, r.rate);
    put32(&bytes, r.rate * 4);  // bytes a second
    put16(&bytes, 4);           // bytes a sample frame
    put16(&bytes, 16);          // bits a sample
    for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
    put32(&bytes, data_bytes);
    for (int16_t s : r.samples) put16(&bytes, static_cast<uint16_t>(s));

    FILE* f = output_open(path.c_str());
    if (!f) {
        *error = "cannot create " + path;
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok) output_abandon();
    if (!ok || !output_commit()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
