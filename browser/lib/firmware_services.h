// The library's copies of the firmware's tables: the image handle, the system table and the boot
// and runtime services. The setup code reaches the firmware only through these.
#pragma once

#include "uefi/system_table.h"

extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE* gSystemTable;
extern EFI_BOOT_SERVICES* gBootServices;
extern EFI_RUNTIME_SERVICES* gRuntimeServices;

// Keeps the tables unless an earlier caller (a library constructor) already kept them.
void KeepFirmwareServices(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table);
