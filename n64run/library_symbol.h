// Finding an entry point of a library opened with dlopen, for the core's
// functions and the plugins' own.
#pragma once
#include <dlfcn.h>

// Sets *fn to the entry point called name in lib; false when lib has none.
template <typename T>
bool look_up(void* lib, T* fn, const char* name) {
    *fn = reinterpret_cast<T>(dlsym(lib, name));
    return *fn != nullptr;
}
