// The audio plugin of n64run: it plays nothing and opens no sound device.
// The core calls AiLenChanged as each buffer the program queued begins to
// play, with AI_DRAM_ADDR and AI_LEN set to that buffer, and AiDacrateChanged
// before the first buffer of a new rate; both are handed to n64run, which
// keeps the samples for --audio.
#define M64P_PLUGIN_PROTOTYPES 1
#include <mupen64plus/m64p_common.h>
#include <mupen64plus/m64p_plugin.h>
#include <mupen64plus/m64p_types.h>

#include "plugin_entry.h"
#include "plugin_link.h"

namespace {

AUDIO_INFO audio;
bool have_audio = false;
int system_type = SYSTEM_NTSC;
n64run_sound_hook sound_hook = nullptr;
void* sound_context = nullptr;

}  // namespace

const PluginIdentity PLUGIN_IDENTITY{M64PLUGIN_AUDIO, 0x020000, "n64run sound recorder"};

extern "C" {

EXPORT void CALL n64run_audio_connect(n64run_sound_hook hook, void* context) {
    sound_hook = hook;
    sound_context = context;
}

EXPORT int CALL InitiateAudio(AUDIO_INFO info) {
    audio = info;
    have_audio = true;
    return 1;
}

EXPORT void CALL AiDacrateChanged(int type) { system_type = type; }

EXPORT void CALL AiLenChanged(void) {
    if (!sound_hook || !have_audio) return;
    // AI_DRAM_ADDR holds 24 bits, AI_LEN 18, both in whole 8-byte units.
    N64RunSound sound{audio.RDRAM, *audio.AI_DRAM_ADDR_REG & 0xFFFFF8u, *audio.AI_LEN_REG & 0x3FFF8u,
                      *audio.AI_DACRATE_REG & 0x3FFFu, system_type};
    sound_hook(&sound, sound_context);
}

EXPORT void CALL ProcessAList(void) {}
EXPORT void CALL SetSpeedFactor(int) {}
EXPORT void CALL VolumeUp(void) {}
EXPORT void CALL VolumeDown(void) {}
EXPORT int CALL VolumeGetLevel(void) { return 100; }
EXPORT void CALL VolumeSetLevel(int) {}
EXPORT void CALL VolumeMute(void) {}
EXPORT const char* CALL VolumeGetString(void) { return "100%"; }
}
