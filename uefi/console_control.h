// The console-control protocol of the platform: whether the console shows its text screen or the
// graphics screen, and the lock of console input. This is our declaration of a protocol that the
// UEFI standard does not define.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kConsoleControlProtocolGuid = {
    0xF42F7782, 0x012E, 0x4C12, {0x99, 0x56, 0x49, 0xF9, 0x43, 0x04, 0xF7, 0x21}};

enum EFI_CONSOLE_CONTROL_SCREEN_MODE : uint32_t {
  EfiConsoleControlScreenText = 0,
  EfiConsoleControlScreenGraphics = 1,
};

struct EFI_CONSOLE_CONTROL_PROTOCOL;

using EFI_CONSOLE_CONTROL_GET_MODE = EFI_STATUS(EFIAPI*)(EFI_CONSOLE_CONTROL_PROTOCOL* self,
                                                         EFI_CONSOLE_CONTROL_SCREEN_MODE* mode,
                                                         BOOLEAN* graphics_exists,
                                                         BOOLEAN* std_in_locked);
using EFI_CONSOLE_CONTROL_SET_MODE = EFI_STATUS(EFIAPI*)(EFI_CONSOLE_CONTROL_PROTOCOL* self,
                                                         EFI_CONSOLE_CONTROL_SCREEN_MODE mode);
using EFI_CONSOLE_CONTROL_LOCK_STD_IN = EFI_STATUS(EFIAPI*)(EFI_CONSOLE_CONTROL_PROTOCOL* self,
                                                            CHAR16* password);

struct EFI_CONSOLE_CONTROL_PROTOCOL {
  EFI_CONSOLE_CONTROL_GET_MODE get_mode;
  EFI_CONSOLE_CONTROL_SET_MODE set_mode;
  EFI_CONSOLE_CONTROL_LOCK_STD_IN lock_std_in;
};
static_assert(sizeof(EFI_CONSOLE_CONTROL_PROTOCOL) == 3 * sizeof(void*));
