// The board's absolute pointer device: a pointer over a screen-sized range, read once a loop pass
// by the graphical front end. This is our declaration of a firmware protocol that the standard
// does not define; the members at the unnamed positions are not called.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kPointerDeviceProtocolGuid = {
    0xC7A7030C, 0xC3D8, 0x45EE, {0xBE, 0xD9, 0x5D, 0x9E, 0x76, 0x76, 0x29, 0x53}};

// Event codes of GetEventCode; any other code means nothing is pressed.
inline constexpr uint32_t kPointerEventRightButton = 1;
inline constexpr uint32_t kPointerEventThirdButton = 4;
inline constexpr uint32_t kPointerEventLeftButton = 6;
inline constexpr uint32_t kPointerEventWheelUp = 7;
inline constexpr uint32_t kPointerEventWheelDown = 10;

// Modes of SetMode and SetInputMode that the front end uses.
inline constexpr UINTN kPointerDeviceModeFrontEnd = 3;
inline constexpr UINTN kPointerInputModeOff = 0;
inline constexpr UINTN kPointerInputModeOn = 2;

struct POINTER_DEVICE_PROTOCOL;

using POINTER_DEVICE_CALL = EFI_STATUS(EFIAPI*)(POINTER_DEVICE_PROTOCOL* self);
using POINTER_DEVICE_SET_RANGE = EFI_STATUS(EFIAPI*)(POINTER_DEVICE_PROTOCOL* self, int32_t left,
                                                     int32_t top, int32_t right, int32_t bottom);
using POINTER_DEVICE_GET_POSITION = EFI_STATUS(EFIAPI*)(POINTER_DEVICE_PROTOCOL* self, int32_t* x,
                                                        int32_t* y, int32_t* z);
using POINTER_DEVICE_SET_MODE = EFI_STATUS(EFIAPI*)(POINTER_DEVICE_PROTOCOL* self, UINTN mode);
using POINTER_DEVICE_GET_EVENT_CODE = uint32_t(EFIAPI*)(POINTER_DEVICE_PROTOCOL* self);
using POINTER_DEVICE_IS_BUSY = BOOLEAN(EFIAPI*)(POINTER_DEVICE_PROTOCOL* self);
using POINTER_DEVICE_UNUSED = void*;

struct POINTER_DEVICE_PROTOCOL {
  POINTER_DEVICE_UNUSED member0;
  POINTER_DEVICE_CALL refresh;  // the position and event read next are current
  POINTER_DEVICE_SET_RANGE set_range;
  POINTER_DEVICE_CALL enable;
  POINTER_DEVICE_CALL disable;
  POINTER_DEVICE_UNUSED member5;
  POINTER_DEVICE_GET_POSITION get_position;
  POINTER_DEVICE_UNUSED member7;
  POINTER_DEVICE_SET_MODE set_mode;
  POINTER_DEVICE_GET_EVENT_CODE get_event_code;
  POINTER_DEVICE_UNUSED member10;
  POINTER_DEVICE_UNUSED member11;
  POINTER_DEVICE_CALL stop;
  POINTER_DEVICE_UNUSED member13;
  POINTER_DEVICE_UNUSED member14;
  POINTER_DEVICE_UNUSED member15;
  POINTER_DEVICE_SET_MODE set_input_mode;
  POINTER_DEVICE_UNUSED member17;
  POINTER_DEVICE_UNUSED member18;
  POINTER_DEVICE_IS_BUSY is_busy;
  POINTER_DEVICE_CALL poll;  // once per loop pass
};
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, get_position) == 6 * sizeof(void*));
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, get_event_code) == 9 * sizeof(void*));
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, set_input_mode) == 16 * sizeof(void*));
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, poll) == 20 * sizeof(void*));
