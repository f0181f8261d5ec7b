#include "general_only.h"

#include <cstdlib>
#include <cstring>

bool general_only_requested() {
    const char* value = std::getenv("N64CART_GENERAL_ONLY");
    return value && std::strcmp(value, "1") == 0;
}
