// The video plugin of n64run: it renders nothing. The core calls
// UpdateScreen once per vertical interrupt, which makes it the frame clock
// that n64run counts and stops the run by; each call hands n64run the RDRAM
// and the video interface registers.
#include <cstring>

#define M64P_PLUGIN_PROTOTYPES 1
#include <mupen64plus/m64p_common.h>
#include <mupen64plus/m64p_plugin.h>
#include <mupen64plus/m64p_types.h>

#include "plugin_entry.h"
#include "plugin_link.h"

namespace {

GFX_INFO gfx;
bool have_gfx = false;
n64run_frame_hook frame_hook = nullptr;
void* frame_context = nullptr;

}  // namespace

const PluginIdentity PLUGIN_IDENTITY{M64PLUGIN_GFX, 0x020200, "n64run frame counter"};

extern "C" {

EXPORT void CALL n64run_video_connect(n64run_frame_hook hook, void* context) {
    frame_hook = hook;
    frame_context = context;
}

EXPORT int CALL InitiateGFX(GFX_INFO info) {
    gfx = info;
    have_gfx = true;
    return 1;
}

EXPORT void CALL UpdateScreen(void) {
    if (!frame_hook || !have_gfx) return;
    unsigned int* const regs[14] = {gfx.VI_STATUS_REG,  gfx.VI_ORIGIN_REG,  gfx.VI_WIDTH_REG,
                                    gfx.VI_INTR_REG,    gfx.VI_V_CURRENT_LINE_REG, gfx.VI_TIMING_REG,
                                    gfx.VI_V_SYNC_REG,  gfx.VI_H_SYNC_REG,  gfx.VI_LEAP_REG,
                                    gfx.VI_H_START_REG, gfx.VI_V_START_REG, gfx.VI_V_BURST_REG,
                                    gfx.VI_X_SCALE_REG, gfx.VI_Y_SCALE_REG};
    uint32_t vi[14];
    for (int i = 0; i < 14; i++) vi[i] = regs[i] ? *regs[i] : 0;
    // RDRAM_SIZE exists from version 2 of the structure on; before it the
    // core always had the 8 MiB of the expansion pak.
    uint32_t size = 0x800000;
    if (gfx.version >= 2 && gfx.RDRAM_SIZE) size = *gfx.RDRAM_SIZE;
    N64RunFrame frame{gfx.RDRAM, size, vi};
    frame_hook(&frame, frame_context);
}

EXPORT void CALL ChangeWindow(void) {}
EXPORT void CALL MoveScreen(int, int) {}
EXPORT void CALL ProcessDList(void) {}
EXPORT void CALL ProcessRDPList(void) {}
EXPORT void CALL ShowCFB(void) {}
EXPORT void CALL ViStatusChanged(void) {}
EXPORT void CALL ViWidthChanged(void) {}
EXPORT void CALL ReadScreen2(void*, int* width, int* height, int) {
    if (width) *width = 0;
    if (height) *height = 0;
}
EXPORT void CALL SetRenderingCallback(void (*)(int)) {}
EXPORT void CALL ResizeVideoOutput(int, int) {}
EXPORT void CALL FBRead(unsigned int) {}
EXPORT void CALL FBWrite(unsigned int, unsigned int) {}
EXPORT void CALL FBGetFrameBufferInfo(void*) {}
}
