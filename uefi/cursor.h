// The board's cursor protocol: a firmware picture with its own box on the screen that takes
// pointer input inside the box. The front end hands it a substitute graphics output and a
// filtered pointer device. This is our declaration of a firmware protocol that the standard does
// not define.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"
#include "uefi/graphics_output.h"
#include "uefi/pointer_device.h"

inline constexpr EFI_GUID kCursorProtocolGuid = {
    0x96FD60F3, 0x0BC8, 0x4A11, {0x84, 0xF1, 0x2E, 0xB1, 0xCB, 0x5B, 0xA5, 0xA3}};

struct CURSOR_PROTOCOL;

using CURSOR_CALL = EFI_STATUS(EFIAPI*)(CURSOR_PROTOCOL* self);
using CURSOR_SET_MODE = EFI_STATUS(EFIAPI*)(CURSOR_PROTOCOL* self, UINTN mode);
// Width and height of the box, or its left and top edge.
using CURSOR_GET_PAIR = EFI_STATUS(EFIAPI*)(CURSOR_PROTOCOL* self, int32_t* first, int32_t* second);
// Moves the box so that its left and top edge are at (left, top).
using CURSOR_SET_POSITION = EFI_STATUS(EFIAPI*)(CURSOR_PROTOCOL* self, int32_t left, int32_t top);
using CURSOR_SET_POINTER = EFI_STATUS(EFIAPI*)(CURSOR_PROTOCOL* self,
                                               POINTER_DEVICE_PROTOCOL* pointer);
using CURSOR_SET_GRAPHICS_OUTPUT = EFI_STATUS(EFIAPI*)(CURSOR_PROTOCOL* self,
                                                       EFI_GRAPHICS_OUTPUT_PROTOCOL* output,
                                                       BOOLEAN use);
// Input modes of set_mode: none, digits, the full panel.
inline constexpr UINTN kCursorModeOff = 0;
inline constexpr UINTN kCursorModeDigits = 1;
inline constexpr UINTN kCursorModeFull = 3;

// Fills a buffer of box width x box height pixels with the cursor's picture.
using CURSOR_GET_IMAGE = EFI_STATUS(EFIAPI*)(CURSOR_PROTOCOL* self,
                                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels);

// The member order is the board's binary layout: the visible flag sits between the pointer
// hand-over and stop, and set_position, which moves the box after its window was dragged, comes
// last.
struct CURSOR_PROTOCOL {
  CURSOR_CALL start;
  CURSOR_CALL show;
  CURSOR_CALL hide;
  CURSOR_SET_MODE set_mode;
  CURSOR_GET_PAIR get_size;
  CURSOR_GET_PAIR get_position;
  CURSOR_SET_POINTER set_pointer_interface;
  BOOLEAN visible;  // read only by callers; show and hide set it
  CURSOR_CALL stop;
  CURSOR_SET_GRAPHICS_OUTPUT set_graphics_output;
  CURSOR_GET_IMAGE get_image;
  CURSOR_SET_POSITION set_position;
};
static_assert(offsetof(CURSOR_PROTOCOL, set_pointer_interface) == 6 * sizeof(void*));
static_assert(offsetof(CURSOR_PROTOCOL, visible) == 7 * sizeof(void*));
static_assert(offsetof(CURSOR_PROTOCOL, stop) == 8 * sizeof(void*));
static_assert(offsetof(CURSOR_PROTOCOL, get_image) == 10 * sizeof(void*));
static_assert(offsetof(CURSOR_PROTOCOL, set_position) == 11 * sizeof(void*));
static_assert(sizeof(CURSOR_PROTOCOL) == 12 * sizeof(void*));
