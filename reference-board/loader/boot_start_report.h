// The board's trace of a boot, for the benchmarks: how long the product took from the hand-over
// to the start of a boot image, without the firmware's own loading of that image. POST announces
// each image that it is about to start by installing and removing an interface of a published
// GUID; the loader logs each announcement and times each LoadImage in between.
#pragma once

#include "uefi/system_table.h"

// Logs "loading a boot image" and "boot image loaded" around each LoadImage, and "starting a boot
// image" at each announcement, from now on.
void ReportBootImageStarts(EFI_BOOT_SERVICES* boot_services);
// Puts the firmware's LoadImage back: before the loader returns, since the wrapper lives in it.
void StopBootImageReports();
