// The little firmware a fuzz target or a benchmark runs on: pool memory from the C library, events that are
// only tokens, and no protocols (so strings of a package are never found).
#pragma once

#include "uefi/system_table.h"

// Points the setup code's boot services at this firmware; safe to call for every input.
void UseFuzzFirmware();
