// The entry points the three plugins have alike (plugin_entry.cpp, built
// into each): start-up, shut-down, the version the core asks for, and the
// image's opening and closing, which none of them needs. Each plugin says
// what it is in PLUGIN_IDENTITY.
#pragma once
#include <mupen64plus/m64p_types.h>

struct PluginIdentity {
    m64p_plugin_type type;
    int api_version;   // the core's plugin interface the plugin is written for
    const char* name;
};
extern const PluginIdentity PLUGIN_IDENTITY;
