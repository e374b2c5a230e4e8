// The reference board's flash chip, in the virtual machine: a scratch disk whose first sector
// carries a label. An update writes the image from the second sector on and then records its
// length beside the label, so that a test reads back what was flashed.
#pragma once

#include <cstdint>
#include <span>

#include "uefi/system_table.h"

inline constexpr char kFlashTargetLabel[] = "FOYER FLASH TARGET";

// Writes `image`, calling `progress` after each chunk with the chunks left. False when there is
// no flash target, the image does not fit it, or a write fails.
bool WriteFlashTarget(EFI_BOOT_SERVICES* boot_services, std::span<const uint8_t> image,
                      void (*progress)(uint32_t chunks_left));
// The number of chunks WriteFlashTarget writes for `size` bytes.
uint32_t FlashTargetChunks(size_t size);
