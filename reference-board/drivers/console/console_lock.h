// The console-control protocol of the board: the screen mode the product asks for, and the lock on
// console input. While locked, typed keys go to the lock instead of the key-code queue; the pass
// phrase followed by Enter unlocks.
#pragma once

#include "uefi/simple_text.h"
#include "uefi/system_table.h"

// Installs the protocol on a handle of its own.
EFI_STATUS StartConsoleControl(EFI_SYSTEM_TABLE* system_table);

// True while console input is locked. Read at TPL_CALLBACK by the keystroke notification.
bool ConsoleInputLocked();

// Takes one key typed while console input is locked.
void TypeWhileLocked(const EFI_KEY_DATA& key);
