// The board's firmware volume, built into the loader: the board's drivers, then the product.
// Handing it to the firmware's dispatcher runs them in that order, since the product's file
// depends on a protocol that a board driver installs.
#pragma once

#include "uefi/system_table.h"

// The volume's bytes, placed into the loader by the build.
extern const uint8_t gBoardVolume[];
extern const size_t gBoardVolumeSize;

EFI_STATUS DispatchBoardVolume(EFI_SYSTEM_TABLE* system_table);
