// Shift-state patterns of the key tables (key map, boot-option hot keys, POST boxes).
#pragma once

#include <cstdint>

// True when a key's shift state satisfies a pattern. The valid bit of both is ignored. When the
// pattern holds both keys of a left/right pair, either key of the pair satisfies it; a pattern
// with one key of a pair asks for exactly that key.
bool MatchShiftState(uint32_t state, uint32_t pattern);
