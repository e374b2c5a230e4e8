#include "frontend/service/setup_service.h"

#include <cstring>
#include <string>

#include "browser/engine/hii_string.h"
#include "browser/engine/protocol_event.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/hii_language.h"
#include "browser/lib/pool.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/variable_store.h"
#include "frontend/edit_box_window.h"
#include "frontend/front_end_state.h"
#include "frontend/tools/oc_profile_window.h"
#include "gui/widgets/edit_box.h"
#include "uefi/platform_type.h"
#include "uefi/post_manager.h"

// The front end's message record and the protocol's are one layout.
static_assert(sizeof(SETUP_MESSAGE) == sizeof(MESSAGE_RECORD));
static_assert(offsetof(SETUP_MESSAGE, text_token) == offsetof(MESSAGE_RECORD, text_token));

namespace {

constexpr uint8_t kMessageBoxFailed = 255;
constexpr uint8_t kPlatformTypeMask = 0x0F;

EFI_STATUS EFIAPI GetVariableTables(void** cache, void** variables) {
  if (cache != nullptr) *cache = gVariableCache;
  if (variables != nullptr) *variables = gSetupTables.variable_list;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteVariable(UINTN slot, const void* data, UINTN size) {
  return WriteSetupVariable(slot, data, size);
}

uint8_t* EFIAPI ReadVariable(UINTN slot, UINTN* size) { return ReadSetupVariable(slot, size); }

uint64_t EFIAPI GetSetupContext() { return gStepKeyFlags; }

EFI_STATUS EFIAPI Reserved() { return EFI_SUCCESS; }

EFI_STATUS EFIAPI ShowTextInput(uint16_t title_token, uint16_t prompt_token, CHAR16* buffer,
                                UINTN max_length) {
  // The edit box window needs the front end's screen.
  if (gSetupPagesEntered == 0) return EFI_NOT_READY;
  ShowEditBox(gEngineHiiHandle, title_token, prompt_token, buffer, max_length);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LoadSetupDefaults() {
  if (gVariableCache == nullptr) return EFI_NOT_READY;
  LoadOptimalDefaults(gStandardDefaultsCache, nullptr);
  return EFI_SUCCESS;
}

// A new string of the record's package, or an empty one.
CHAR16* MessageString(EFI_HII_HANDLE handle, uint16_t token) {
  CHAR16* text = nullptr;
  UINTN size = 0;
  if (GetStringIntoBuffer(handle, token, &size, &text) != EFI_SUCCESS) FreeAndNull(&text);
  if (text == nullptr) text = static_cast<CHAR16*>(AllocZeroedBuffer(sizeof(CHAR16)));
  return text;
}

}  // namespace

SETUP_SERVICE_PROTOCOL gSetupServiceInterface = {
    GetVariableTables, WriteVariable, ReadVariable,  ShowMessageByToken, FindVariableByName,
    GetSetupContext,   Reserved,      ShowTextInput, LaunchOcProfile,    LoadSetupDefaults,
};

UINTN InstallSetupServiceProtocol(UINTN, UINTN) {
  EFI_HANDLE handle = gImageHandle;
  gBootServices->install_protocol_interface(&handle, &kSetupServiceProtocolGuid,
                                            EFI_NATIVE_INTERFACE, &gSetupServiceInterface);
  return static_cast<UINTN>(SignalProtocolEvent(kSetupServiceReadyGuid));
}

EFI_STATUS EFIAPI FindVariableByName(const CHAR16* name, const EFI_GUID* guid, void** buffer,
                                     UINTN* size) {
  if (name == nullptr || guid == nullptr || gVariableCache == nullptr) return EFI_NOT_FOUND;
  const UINTN count = VariableCount();
  for (UINTN slot = 0; slot < count && slot < gVariableCacheCount; ++slot) {
    const VARIABLE_RECORD* record = GetVariableRecord(slot);
    if (record == nullptr || std::u16string_view(record->name) != std::u16string_view(name) ||
        std::memcmp(&record->guid, guid, sizeof(EFI_GUID)) != 0) {
      continue;
    }
    if (buffer != nullptr) *buffer = gVariableCache[slot].buffer;
    if (size != nullptr) *size = gVariableCache[slot].size;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

uint8_t EFIAPI ShowMessageByToken(const SETUP_MESSAGE* record, uint8_t type) {
  static POST_MANAGER_PROTOCOL* post = nullptr;
  if (record == nullptr) return kMessageBoxFailed;
  if (post == nullptr) {
    void* interface = nullptr;
    gBootServices->locate_protocol(&kPostManagerProtocolGuid, nullptr, &interface);
    post = static_cast<POST_MANAGER_PROTOCOL*>(interface);
  }
  if (post == nullptr) return kMessageBoxFailed;
  const auto handle = reinterpret_cast<EFI_HII_HANDLE>(static_cast<uintptr_t>(record->hii_handle));
  CHAR16* title = MessageString(handle, record->title_token);
  CHAR16* text = MessageString(handle, record->text_token);
  uint8_t chosen = 0;
  const EFI_STATUS status = post->show_post_message_box(title, text, type, &chosen);
  FreePoolBuffer(title);
  FreePoolBuffer(text);
  return EFI_ERROR(status) ? kMessageBoxFailed : chosen;
}

EFI_STATUS GetStringIntoBuffer(EFI_HII_HANDLE handle, uint16_t token, UINTN* size,
                               CHAR16** buffer) {
  if (size == nullptr || buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (*buffer == nullptr) *size = 0;
  EFI_STATUS status = GetStringForPlatformLanguage(handle, token, size, *buffer);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  FreeAndNull(buffer);
  *buffer = static_cast<CHAR16*>(AllocZeroedBuffer(*size));
  if (*buffer == nullptr) return EFI_OUT_OF_RESOURCES;
  return GetStringForPlatformLanguage(handle, token, size, *buffer);
}

EFI_STATUS QueryPlatformType(uint8_t* type) {
  if (type != nullptr) *type = 0;
  void* interface = nullptr;
  const EFI_STATUS status =
      gBootServices->locate_protocol(&kPlatformTypeProtocolGuid, nullptr, &interface);
  if (status != EFI_SUCCESS || interface == nullptr) return status;
  uint8_t value = 0;
  auto* platform = static_cast<PLATFORM_TYPE_PROTOCOL*>(interface);
  platform->query(platform, kPlatformTypeSelector, &value);
  if (type != nullptr) *type = value & kPlatformTypeMask;
  return status;
}
