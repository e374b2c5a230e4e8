// The firmware's cursor protocol inside the graphical setup. The protocol draws its picture and
// takes pointer input in its own box of the screen, which carries the pointer-operated input panel
// of text entry. We hand it a graphics output whose blits land in the CMouseCursor window, so the
// redraw manager composes the picture with the rest of the screen, and a copy of the pointer
// device that reports the pointer only inside the box; the pointer source, in turn, drops the
// buttons there (HitTestMouseCursor), so presses in the box never reach the page.
//
// Everything is set up on first use and stays for the run. Without the protocol every call fails
// or does nothing, and the pointer works normally everywhere.
#pragma once

#include <cstdint>

#include "uefi/base.h"
#include "uefi/graphics_output.h"

class CMouseCursor;

// Locates the protocol and makes the window, once each. EFI_NOT_FOUND when the window cannot be
// made; the locate failure when there is no protocol.
EFI_STATUS SetUpCursorProtocol();
// Whether (x, y) lies strictly inside the protocol's shown box while its window is not being
// dragged. The protocol gets the pointer exactly while this holds.
bool HitTestMouseCursor(int32_t x, int32_t y);
// Shows the window with the protocol's box and picture.
void ShowCursorWindow();
// The hot key: hides a shown window, shows a hidden one, and remembers that it did.
EFI_STATUS ToggleMouseCursor();
// Text entry got the focus: mode 1 digits, 2 and 3 the full panel, others leave the mode. A
// window the hot key showed only comes to the front.
EFI_STATUS ShowCursorWindowForText(uint32_t mode);
// Text entry lost the focus: hides the window when text entry showed it, and turns input off.
void HideCursorWindowForText();
// Setup is left: a shown window is hidden, whoever showed it.
void HideCursorWindow();
// Whether a press on the window is held (text entry then keeps the panel on a focus change).
bool IsPointerHeldOnCursorWindow();
// The front end ends: the protocol gives the filtered pointer back.
void WithdrawCursorPointer();

// The window, once made.
CMouseCursor* GetMouseCursor();

// The Blt of the graphics output handed to the protocol, and what it does with the window.
EFI_STATUS EFIAPI CursorWindowBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL* self,
                                  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                                  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN source_x,
                                  UINTN source_y, UINTN destination_x, UINTN destination_y,
                                  UINTN width, UINTN height, UINTN delta);
// Writes or reads `width` x `height` pixels at screen (x, y), clipped to the box and the picture.
void WriteCursorWindowPixels(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, int64_t x, int64_t y,
                             int64_t width, int64_t height);
void ReadCursorWindowPixels(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, int64_t x, int64_t y,
                            int64_t width, int64_t height);
