// Times the screens on the virtual machine for ./bench: when the loader's command line holds the
// word "board-stage-marks", the loader installs the stage-marks protocol and wraps the console's
// key reads and the graphics output's Blt, so that the product's key answers and a boot image's
// menu are timed alike, on the time-stamp counter. The records are kept in memory and written to
// the debug log when input is polled and none is there, that is, while the reader is idle:
//
//   board: mark CODE TICKS VALUE
//
// CODE is K, C or E (a key was read through the key-code protocol, Simple Text Input or its Ex
// form; VALUE its scan code and character), I (the first poll that found no
// key after one), B (a Blt to the screen returned; VALUE its pixels), S (the moment the line is
// written, to match the counter with the host's clock), P (written with each S: the most pool
// bytes that were live since the last P, see pool_watch.h), or the product's stage as a number.
#pragma once

#include "uefi/system_table.h"

bool StageTimingRequested(EFI_HANDLE image, EFI_BOOT_SERVICES* boot_services);

// Installs the protocol and the wrappers; the console's input and output must be up.
void StartStageTiming(EFI_SYSTEM_TABLE* system_table);
