// The board's key-code protocol over the firmware's Simple Text Input Ex. Reading Input Ex is
// allowed at TPL_APPLICATION only, but the product polls keys at TPL_CALLBACK as well. So keys
// reach a small queue of our own through keystroke notifications, which the firmware runs at
// TPL_CALLBACK for every registered key, and the protocol reads that queue at any level up to
// TPL_NOTIFY.
#pragma once

#include "uefi/simple_text.h"
#include "uefi/system_table.h"

// Watches every key of the console input and installs the protocol on the console input and
// output handles.
EFI_STATUS StartKeyCode(EFI_SYSTEM_TABLE* system_table);

// Types a key as if it came from the console keyboard: it joins the queue, or the locked
// console's pass phrase.
void TypeKey(const EFI_INPUT_KEY& key);
