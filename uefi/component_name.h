// The component name protocols, first and second version: a driver's name and the names of the
// controllers it manages, in one of its supported languages. Both share one layout; the second
// names its languages with RFC 4646 tags, the first with ISO 639-2 codes.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kComponentNameProtocolGuid = {
    0x107a772c, 0xd5e1, 0x11d4, {0x9a, 0x46, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};
inline constexpr EFI_GUID kComponentName2ProtocolGuid = {
    0x6a7a5cff, 0xe8d9, 0x4f70, {0xba, 0xda, 0x75, 0xab, 0x30, 0x25, 0xce, 0x14}};

struct EFI_COMPONENT_NAME_PROTOCOL;

// The returned names belong to the driver; the caller does not free them.
using EFI_COMPONENT_NAME_GET_DRIVER_NAME = EFI_STATUS(EFIAPI*)(EFI_COMPONENT_NAME_PROTOCOL* self,
                                                               const CHAR8* language,
                                                               CHAR16** driver_name);
using EFI_COMPONENT_NAME_GET_CONTROLLER_NAME =
    EFI_STATUS(EFIAPI*)(EFI_COMPONENT_NAME_PROTOCOL* self, EFI_HANDLE controller_handle,
                        EFI_HANDLE child_handle, const CHAR8* language, CHAR16** controller_name);

struct EFI_COMPONENT_NAME_PROTOCOL {
  EFI_COMPONENT_NAME_GET_DRIVER_NAME get_driver_name;
  EFI_COMPONENT_NAME_GET_CONTROLLER_NAME get_controller_name;
  CHAR8* supported_languages;
};
static_assert(sizeof(EFI_COMPONENT_NAME_PROTOCOL) == 24);

using EFI_COMPONENT_NAME2_PROTOCOL = EFI_COMPONENT_NAME_PROTOCOL;
