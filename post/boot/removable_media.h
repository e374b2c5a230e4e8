// Short-form boot paths: a hard-drive partition named by its signature alone, and a USB device
// named by its class or by its vendor, product and serial number, turned into the device that the
// firmware can load from.
#pragma once

#include "uefi/device_path.h"

// The full path of the partition that a short-form hard-drive path names, followed by the rest of
// the short path; null when no partition matches. The caller frees it.
EFI_DEVICE_PATH_PROTOCOL* ExpandHardDrivePath(const EFI_DEVICE_PATH_PROTOCOL* short_path);

// The file system of the USB disk that a short-form USB path names on which the removable-media
// default loads; null when none does. `image` receives the loaded image.
EFI_HANDLE ResolveRemovableMediaPath(const EFI_DEVICE_PATH_PROTOCOL* path, EFI_HANDLE* image);
