// Starts the board in another boot mode for the virtual-machine tests, as a platform's early phase
// would after a flash request: when the loader's command line asks for it, the loader publishes a
// copy of the HOB list whose hand-off block carries that boot mode and, when a capsule is named,
// a capsule HOB that points at the file read into memory behind an update-capsule header, as the
// platform keeps a capsule handed to it for the next start.
//
// The command line's words: "board-boot-mode=0x12" (hexadecimal with 0x, else decimal) and
// "board-capsule=NAME", a file in the root folder of any file-system volume (the USB stick, the
// boot disk). The request holds for every start while the line does.
#pragma once

#include "uefi/system_table.h"

// Publishes the changed HOB list when the command line asks for one. A capsule that cannot be
// read leaves the list as it was, so that a test sees the fault in the log rather than a
// flash-update start without a capsule.
void PublishRequestedBootMode(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table);
