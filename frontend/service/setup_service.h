// The setup service that the driver publishes for other drivers of the platform (and for its own
// board, fan, flash and network code, which locate it like any other driver): the engine's
// variables, the front end's message box and text input, the overclocking-profile window with a
// caller's callback, and the optimal defaults. Beside it two small services of many windows: an
// HII string into a caller's buffer, and the board's platform type.
#pragma once

#include <cstdint>

#include "browser/variables/variable_cache.h"
#include "frontend/message_box.h"
#include "uefi/base.h"
#include "uefi/hii_package.h"

inline constexpr EFI_GUID kSetupServiceProtocolGuid = {
    0x451175CF, 0x377B, 0x4BBC, {0xB0, 0xC3, 0xF5, 0x92, 0xC4, 0x92, 0x08, 0x71}};
// Signalled once the service is installed.
inline constexpr EFI_GUID kSetupServiceReadyGuid = {
    0x56A12F31, 0x1AE8, 0x47E8, {0xAB, 0x28, 0x4A, 0xAF, 0x6B, 0xDA, 0xA8, 0x34}};

struct OFFSET_LIST;
using OC_PROFILE_CALLBACK = EFI_STATUS(EFIAPI*)(UINTN mode, void* buffer, UINTN size);

struct SETUP_SERVICE_PROTOCOL {
  EFI_STATUS(EFIAPI* get_variable_tables)(VARIABLE_CACHE_ENTRY** cache, OFFSET_LIST** variables);
  EFI_STATUS(EFIAPI* write_setup_variable)(UINTN slot, const void* data, UINTN size);
  uint8_t*(EFIAPI* read_setup_variable)(UINTN slot, UINTN* size);
  uint8_t(EFIAPI* show_message_by_token)(const MESSAGE_RECORD* record, uint8_t type);
  EFI_STATUS(EFIAPI* find_variable_by_name)
  (const CHAR16* name, const EFI_GUID* guid, void** buffer, UINTN* size);
  uint64_t(EFIAPI* get_setup_context)();
  EFI_STATUS(EFIAPI* reserved)();
  EFI_STATUS(EFIAPI* show_text_input)
  (uint16_t title_token, uint16_t prompt_token, CHAR16* buffer, UINTN max_length);
  EFI_STATUS(EFIAPI* launch_oc_profile)(OC_PROFILE_CALLBACK callback);
  EFI_STATUS(EFIAPI* load_setup_defaults)();
};
static_assert(sizeof(SETUP_SERVICE_PROTOCOL) == 10 * sizeof(void*));

extern SETUP_SERVICE_PROTOCOL gSetupServiceInterface;

// A handler of the setup-entered hook point: installs the service on the image handle (a second
// installation fails harmlessly) and signals that it is there.
UINTN InstallSetupServiceProtocol(UINTN unused_first, UINTN unused_second);

// The working cache's buffer and size of the first variable of that name and GUID (the cache
// itself); EFI_NOT_FOUND when none, or outside a run of the pages.
EFI_STATUS EFIAPI FindVariableByName(const CHAR16* name, const EFI_GUID* guid, void** buffer,
                                     UINTN* size);
// The chosen button, or 255 when the box failed. While the front end runs the box is the front
// end's; otherwise the POST manager's text-mode one.
uint8_t EFIAPI ShowMessageByToken(const MESSAGE_RECORD* record, uint8_t type);

// Reads a string of the platform language into *buffer, growing it when too small.
EFI_STATUS GetStringIntoBuffer(EFI_HII_HANDLE handle, uint16_t token, UINTN* size, CHAR16** buffer);
// The board's platform type (low four bits). The caller's byte starts at 0 and stays 0 when the
// board has no such protocol.
EFI_STATUS QueryPlatformType(uint8_t* type);

inline constexpr EFI_GUID kPlatformTypeProtocolGuid = {
    0x9851740C, 0x22E0, 0x440D, {0x90, 0x90, 0xEF, 0x2D, 0x71, 0xC2, 0x51, 0xC9}};
struct PLATFORM_TYPE_PROTOCOL {
  void* member0;
  EFI_STATUS(EFIAPI* query)(UINTN request, uint8_t* value);
};
