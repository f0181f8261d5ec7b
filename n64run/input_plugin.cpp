// The input plugin of n64run: controller 1 is always plugged in and holds
// the buttons n64run sets (none until told) and has a Controller Pak in
// its slot; the other ports are empty.
#include <atomic>

#define M64P_PLUGIN_PROTOTYPES 1
#include <mupen64plus/m64p_common.h>
#include <mupen64plus/m64p_plugin.h>
#include <mupen64plus/m64p_types.h>

#include "plugin_entry.h"
#include "plugin_link.h"

namespace {

std::atomic<uint16_t> held{0};
std::atomic<int8_t> stick_x{0}, stick_y{0};

}  // namespace

const PluginIdentity PLUGIN_IDENTITY{M64PLUGIN_INPUT, 0x020100, "n64run controller"};

extern "C" {

EXPORT void CALL n64run_input_hold(uint16_t buttons) { held = buttons; }
EXPORT void CALL n64run_input_stick(int8_t x, int8_t y) {
    stick_x = x;
    stick_y = y;
}

EXPORT void CALL InitiateControllers(CONTROL_INFO info) {
    for (int i = 0; i < 4; i++) {
        info.Controls[i].Present = i == 0;
        info.Controls[i].RawData = 0;
        info.Controls[i].Plugin = i == 0 ? PLUGIN_MEMPAK : PLUGIN_NONE;
        info.Controls[i].Type = CONT_TYPE_STANDARD;
    }
}

// The core's button layout is a bit-field structure; each button is set by
// name so its position in the word is the header's business.
EXPORT void CALL GetKeys(int control, BUTTONS* keys) {
    keys->Value = 0;
    if (control != 0) return;
    uint16_t b = held;
    keys->A_BUTTON = (b >> 15) & 1;
    keys->B_BUTTON = (b >> 14) & 1;
    keys->Z_TRIG = (b >> 13) & 1;
    keys->START_BUTTON = (b >> 12) & 1;
    keys->U_DPAD = (b >> 11) & 1;
    keys->D_DPAD = (b >> 10) & 1;
    keys->L_DPAD = (b >> 9) & 1;
    keys->R_DPAD = (b >> 8) & 1;
    keys->L_TRIG = (b >> 5) & 1;
    keys->R_TRIG = (b >> 4) & 1;
    keys->U_CBUTTON = (b >> 3) & 1;
    keys->D_CBUTTON = (b >> 2) & 1;
    keys->L_CBUTTON = (b >> 1) & 1;
    keys->R_CBUTTON = b & 1;
    keys->X_AXIS = stick_x;
    keys->Y_AXIS = stick_y;
}

EXPORT void CALL ControllerCommand(int, unsigned char*) {}
EXPORT void CALL ReadController(int, unsigned char*) {}
EXPORT void CALL SDL_KeyDown(int, int) {}
EXPORT void CALL SDL_KeyUp(int, int) {}
EXPORT void CALL RenderCallback(void) {}
}
