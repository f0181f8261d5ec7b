// The one stderr line of a run the program's exception handler ended: what
// happened, where, by name and source line where the map (and the line
// tables of objects translated with -g) say.
#pragma once
#include <string>

#include "session.h"
#include "symbols.h"

// "address error on load at 0x80200124 (main+0x30 in game.c:17), bad
// address 0x00000003", for a session that ended CRASHED; map may be empty.
std::string crash_text(const Session& s, const SymbolMap& map);
// "break at 0x802000C8 (stop_here in helpers.asm:6), an instruction the
// emulator core does not emulate", for a run the core stopped there.
std::string unemulated_text(const Session& s, const SymbolMap& map);
