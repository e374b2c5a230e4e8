// The driver behind an HII handle and its device path, as text: references and expressions that
// name a form set by its owner's device path compare these texts.
#pragma once

#include "uefi/device_path.h"
#include "uefi/hii_package.h"

// The driver handle on which the package list was registered, or null.
EFI_HANDLE GetPackageListHandle(EFI_HII_HANDLE hii_handle);
// The device path of that driver handle; an error when it has none.
EFI_STATUS GetHandleDevicePath(EFI_HII_HANDLE hii_handle, EFI_DEVICE_PATH_PROTOCOL** path);
// A new pool text of the owner's device path, not shortened: by the firmware's device-path-to-
// text protocol, else by the engine's own converter; null when the owner has no path.
CHAR16* GetOwnerDevicePathText(EFI_HII_HANDLE hii_handle);
