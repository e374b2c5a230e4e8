// The board's variables in NVRAM: on the first start the board writes "Setup" and the fan and
// memory-tuning variables with the values it ships with, and "StdDefaults", the image of those
// values from which setup loads the standard defaults. Variables that exist are left alone, so
// the user's settings survive every later start.
#pragma once

#include <cstdint>
#include <vector>

#include "uefi/system_table.h"

// Writes every missing variable; the first failure is returned, the rest are still tried.
EFI_STATUS CreateBoardVariables(EFI_RUNTIME_SERVICES* runtime);

// The "StdDefaults" image: one NVAR record, with its GUID and ASCII name inline, per variable.
std::vector<uint8_t> BuildStandardDefaultsImage();
