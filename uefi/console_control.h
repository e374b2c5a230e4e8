// The firmware's console-control protocol: whether the screen shows the text console or graphics,
// and a lock on console input that holds keys back until a pass phrase is typed. This is our
// declaration of a firmware protocol that the UEFI standard does not define.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kConsoleControlProtocolGuid = {
    0xF42F7782, 0x012E, 0x4C12, {0x99, 0x56, 0x49, 0xF9, 0x43, 0x04, 0xF7, 0x21}};

enum EFI_CONSOLE_CONTROL_SCREEN_MODE : uint32_t {
  EfiConsoleControlScreenText,
  EfiConsoleControlScreenGraphics,
  EfiConsoleControlScreenMaxValue,
};

struct EFI_CONSOLE_CONTROL_PROTOCOL;

// Any of the three outputs may be null.
using EFI_CONSOLE_CONTROL_PROTOCOL_GET_MODE =
    EFI_STATUS(EFIAPI*)(EFI_CONSOLE_CONTROL_PROTOCOL* self, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode,
                        BOOLEAN* graphics_exists, BOOLEAN* std_in_locked);
using EFI_CONSOLE_CONTROL_PROTOCOL_SET_MODE =
    EFI_STATUS(EFIAPI*)(EFI_CONSOLE_CONTROL_PROTOCOL* self, EFI_CONSOLE_CONTROL_SCREEN_MODE mode);
// Locks console input with `pass_phrase`; typing the phrase and Enter unlocks it again.
using EFI_CONSOLE_CONTROL_PROTOCOL_LOCK_STD_IN =
    EFI_STATUS(EFIAPI*)(EFI_CONSOLE_CONTROL_PROTOCOL* self, const CHAR16* pass_phrase);

struct EFI_CONSOLE_CONTROL_PROTOCOL {
  EFI_CONSOLE_CONTROL_PROTOCOL_GET_MODE get_mode;
  EFI_CONSOLE_CONTROL_PROTOCOL_SET_MODE set_mode;
  EFI_CONSOLE_CONTROL_PROTOCOL_LOCK_STD_IN lock_std_in;
};
static_assert(sizeof(EFI_CONSOLE_CONTROL_PROTOCOL) == 24);
