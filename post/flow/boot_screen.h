// What the boot launch asks of the POST screen around an image start: the boot-logo table and
// graphics mode (from the logo code), and the text console that the next option's messages need.
#pragma once

#include "post/flow/logo_table.h"
#include "uefi/base.h"

// Switches the console to text when console control shows the graphics screen; true when it did.
bool SwitchConsoleToText();
// Limits the POST message window, in rows and columns.
void SetPostMessageLimits(UINTN rows, UINTN columns);
// Blanks the graphics screen.
void ClearBootGraphicsScreen();
// After an image returned an error: a cleared text console, the cursor hidden, attribute 0x0F,
// and the POST message cursor on the last row.
void ResetConsoleAfterFailedBoot();
// Before a secure-boot box: the console's text mode, the text screen cleared with attribute 7.
void PrepareTextScreenForBox();
