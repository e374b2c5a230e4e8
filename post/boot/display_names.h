// Boot-option display names: on the way into setup every option on a hard-disk partition gets the
// board's label of the port its drive hangs on and the drive's model, or " (Drive not present)"
// when its partition is gone. The names change in the option table only, never in NVRAM.
#pragma once

#include "uefi/device_path.h"

inline constexpr uint8_t kNoPortLabel = 0xFF;
inline constexpr uint8_t kM2SocketPort = 4;
inline constexpr UINTN kDriveModelChars = 100;

// Handler of the hook before setup entry: decorates every short-form hard-drive option.
void DecorateBootOptionNamesHook();

// The decorated name of an option (a new string), or null to keep the old one.
CHAR16* DecorateBootOptionName(const EFI_DEVICE_PATH_PROTOCOL* short_path, const CHAR16* name);

// The handle of the whole disk that a partition's handle lies on; the handle itself otherwise.
EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE handle);

// The drive's model into `out` (kDriveModelChars characters and a terminator); its length, 0 for
// none.
UINTN GetDriveModelName(EFI_HANDLE disk, CHAR16 out[kDriveModelChars + 1]);

// The 0-based connector the disk hangs on, kM2SocketPort for the M.2 socket, kNoPortLabel when the
// board has no label for it.
uint8_t GetDrivePortIndex(EFI_HANDLE disk);
