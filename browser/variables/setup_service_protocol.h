// The setup service protocol that the front end installs once setup has been entered: board code
// reaches the engine's working copies of the setup variables through it. Only the members that
// this firmware's board code calls are named; the others are the front end's.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kSetupServiceProtocolGuid = {
    0x451175cf, 0x377b, 0x4bbc, {0xb0, 0xc3, 0xf5, 0x92, 0xc4, 0x92, 0x08, 0x71}};

inline constexpr UINTN kSetupServiceMembers = 10;
inline constexpr UINTN kFindVariableByNameMember = 4;

using SETUP_SERVICE_FIND_VARIABLE = EFI_STATUS(EFIAPI*)(const CHAR16* name, const EFI_GUID* guid,
                                                        uint8_t** buffer, UINTN* size);

struct SETUP_SERVICE_PROTOCOL {
  void* reserved0[kFindVariableByNameMember];
  SETUP_SERVICE_FIND_VARIABLE find_variable_by_name;
  void* reserved1[kSetupServiceMembers - kFindVariableByNameMember - 1];
};
static_assert(sizeof(SETUP_SERVICE_PROTOCOL) == kSetupServiceMembers * sizeof(void*));
static_assert(offsetof(SETUP_SERVICE_PROTOCOL, find_variable_by_name) == 32);

// The working cache's own buffer of the first variable of that name and GUID, in slot order (a
// write through it changes the cached value), and its cached size. EFI_NOT_FOUND leaves the
// outputs untouched.
EFI_STATUS EFIAPI FindVariableByName(const CHAR16* name, const EFI_GUID* guid, uint8_t** buffer,
                                     UINTN* size);

// The cached buffer of a variable through the installed protocol; null when setup has not
// installed it or the variable is not cached.
uint8_t* FindCachedVariableThroughService(const CHAR16* name, const EFI_GUID* guid, UINTN* size);
