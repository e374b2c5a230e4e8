// Reads the raw section of a firmware-volume file, whichever volume holds it. The board keeps its
// data files (images, fonts) in its own volume, next to its drivers.
#pragma once

#include "uefi/system_table.h"

// The first raw section of `file`, in a pool buffer that the caller owns; EFI_NOT_FOUND when no
// volume holds the file.
EFI_STATUS ReadVolumeRawSection(EFI_BOOT_SERVICES* boot_services, const EFI_GUID& file,
                                void** buffer, UINTN* size);
