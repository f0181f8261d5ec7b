// The switch that keeps a tool on its general path, every fast path off, so
// that a test can compare the two: N64CART_GENERAL_ONLY=1 in the
// environment, or the general_only field of the tool's state in-process.
#pragma once

// Whether the environment asks for the general path alone.
bool general_only_requested();
