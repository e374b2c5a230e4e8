// What the boot launch asks of the POST screen around an image start: the boot-logo table, the
// graphics mode that POST drew in, and the text console that the next option's messages need.
// The POST screen and logo code defines these; until it draws a logo there is no table or
// recorded mode, and each call does only what holds without them.
#pragma once

#include "uefi/base.h"

// Clears the boot-logo table's displayed bit, since something now draws over the logo.
void InvalidateBootLogo();
// Removes the boot-logo table before a legacy boot.
void RemoveBgrtTable();
// Sets the graphics mode back to the resolution the POST logo was drawn in, when it differs.
void RestorePostGraphicsMode();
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
