// The board's trace of a boot: POST announces each boot image that it is about to start by
// installing and removing an interface of a published GUID; the loader logs each announcement, so
// that the benchmarks can tell how long the product took from the hand-over to the start.
#pragma once

#include "uefi/system_table.h"

// Logs "starting a boot image" at each announcement from now on.
void ReportBootImageStarts(EFI_BOOT_SERVICES* boot_services);
