// The entry points every n64run plugin shares; plugin_entry.h says why.
#define M64P_PLUGIN_PROTOTYPES 1
#include <mupen64plus/m64p_common.h>
#include <mupen64plus/m64p_plugin.h>

#include "plugin_entry.h"

extern "C" {

EXPORT m64p_error CALL PluginStartup(m64p_dynlib_handle, void*, void (*)(void*, int, const char*)) {
    return M64ERR_SUCCESS;
}
EXPORT m64p_error CALL PluginShutdown(void) { return M64ERR_SUCCESS; }

EXPORT m64p_error CALL PluginGetVersion(m64p_plugin_type* type, int* version, int* api_version,
                                        const char** name, int* capabilities) {
    if (type) *type = PLUGIN_IDENTITY.type;
    if (version) *version = 0x010000;
    if (api_version) *api_version = PLUGIN_IDENTITY.api_version;
    if (name) *name = PLUGIN_IDENTITY.name;
    if (capabilities) *capabilities = 0;
    return M64ERR_SUCCESS;
}

EXPORT int CALL RomOpen(void) { return 1; }
EXPORT void CALL RomClosed(void) {}
}
