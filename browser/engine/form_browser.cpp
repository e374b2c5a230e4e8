#include "browser/engine/form_browser.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_config_strings.h"
#include "browser/engine/package_notifications.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/text/version_strings.h"
#include "browser/variables/page_value_services.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "uefi/simple_text.h"

const EFI_FORM_BROWSER2_PROTOCOL gFormBrowser2Interface = {SendForm, BrowserCallback};

namespace {

constexpr uint8_t kMessageBoxOk = 1;
constexpr CHAR16 kNestedTitle[] = u"SendForm Unsupported";
constexpr CHAR16 kNestedText[] = u"SendForm Not suppored Nestedly or from Valid Setup Context!";

// No operation sets it yet; SendForm reports and clears it.
bool gResetNeeded = false;

void ShowNestedRefusal() {
  POST_MANAGER_PROTOCOL* post = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kPostManagerProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&post)))) {
    return;
  }
  uint8_t chosen = 0;
  post->show_post_message_box(kNestedTitle, kNestedText, kMessageBoxOk, &chosen);
}

void ForceApplicationTpl() {
  gBootServices->raise_tpl(TPL_HIGH_LEVEL);
  gBootServices->restore_tpl(TPL_APPLICATION);
}

EFI_STATUS RunForms(EFI_HII_HANDLE* handles, UINTN count, const EFI_GUID* formset) {
  PoolPtr<EFI_HII_HANDLE> kept(
      static_cast<EFI_HII_HANDLE*>(AllocZeroedBuffer(count * sizeof(EFI_HII_HANDLE))));
  if (kept == nullptr) return EFI_OUT_OF_RESOURCES;
  UINTN kept_count = 0;
  for (UINTN i = 0; i < count; ++i) {
    UINTN size = 0;
    uint8_t* package = FindFormSetInPackageList(handles[i], &size);
    if (package == nullptr) continue;
    FreeFormsPackageCopy(&package);
    kept.get()[kept_count++] = handles[i];
  }
  if (kept_count == 0) return EFI_NOT_FOUND;
  if (gVariableCache == nullptr) {
    FreeStoredValueSnapshot();
    BuildVariableCache(nullptr);
  }
  ForceApplicationTpl();
  FixVersionStrings();
  if (gSystemTable->con_in != nullptr) gSystemTable->con_in->reset(gSystemTable->con_in, false);
  gSendFormHandles = kept.get();
  gSendFormHandleCount = kept_count;
  gSendFormRequest = {true, formset != nullptr, formset != nullptr ? *formset : EFI_GUID{}};
  const bool enter_setup = gPostServices->status().enter_setup;
  gPostServices->close_key_timer();
  const EFI_STATUS status = gFrontEndServices->run_graphical_setup();
  gPostServices->keep_setup_request(enter_setup);
  gSendFormRequest = {};
  gSendFormHandles = nullptr;
  gSendFormHandleCount = 0;
  return status;
}

// The variable that BrowserCallback names: by GUID and name, the current owner's first; else the
// variable under configuration.
EFI_STATUS FindBrowserVariable(const EFI_GUID* guid, const CHAR16* name, UINTN* slot) {
  const CONFIG_CONTEXT context = CurrentConfigContext();
  if (guid == nullptr) {
    if (!context.active) return EFI_NOT_FOUND;
    *slot = context.slot;
    return EFI_SUCCESS;
  }
  if (name == nullptr) return EFI_NOT_FOUND;
  bool found = false;
  for (UINTN i = 0; i < VariableCount(); ++i) {
    const VARIABLE_RECORD* record = GetVariableRecord(i);
    if (!(record->guid == *guid) ||
        (record->flags & (kVariablePlainNvram | kVariableNameValueStore)) != 0 ||
        CompareStringN(record->name, name, kVariableNameCharacters) != 0) {
      continue;
    }
    *slot = i;
    found = true;
    if (record->hii_handle == reinterpret_cast<uint64_t>(context.handle)) break;
  }
  return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace

EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL*, EFI_HII_HANDLE* handles,
                           UINTN handle_count, EFI_GUID* form_set_guid, EFI_FORM_ID,
                           const EFI_SCREEN_DESCRIPTOR*,
                           EFI_BROWSER_ACTION_REQUEST* action_request) {
  if (gPostServices->status().in_setup) {
    ShowNestedRefusal();
    return EFI_UNSUPPORTED;
  }
  EFI_STATUS status = EFI_INVALID_PARAMETER;
  if (handles != nullptr && handle_count != 0) {
    gPostServices->prepare_for_send_form();
    status = RunForms(handles, handle_count, form_set_guid);
  }
  if (gResetNeeded) {
    if (action_request != nullptr) *action_request = EFI_BROWSER_ACTION_REQUEST_RESET;
    gResetNeeded = false;
  }
  DiscardPackageNotifications();
  FreeStoredValueSnapshot();
  return status;
}

EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL*, UINTN* results_data_size,
                                  CHAR16* results_data, BOOLEAN retrieve_data,
                                  const EFI_GUID* variable_guid, const CHAR16* variable_name) {
  if (!gInDriverCallback && !gBrowserCallbackAllowed) return EFI_UNSUPPORTED;
  if (results_data_size == nullptr || (*results_data_size != 0 && results_data == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN slot = 0;
  EFI_STATUS status = FindBrowserVariable(variable_guid, variable_name, &slot);
  if (EFI_ERROR(status)) return status;
  const VARIABLE_RECORD* variable = GetVariableRecord(slot);
  if (variable == nullptr) return EFI_SUCCESS;
  if ((variable->flags & kVariablePlainNvram) != 0) return EFI_INVALID_PARAMETER;
  if (slot >= gVariableCacheCount || gVariableCache[slot].buffer == nullptr) return EFI_SUCCESS;
  // The cache may hold less than the store (only the bytes written so far of a store that could
  // not be read, or a store that grew since): the copy covers the whole store, the bytes not held
  // reading as zeros as they do from the cache.
  const UINTN held = gVariableCache[slot].size;
  const UINTN size = held > variable->size ? held : variable->size;
  const PoolPtr<uint8_t> copy(static_cast<uint8_t*>(AllocZeroedBuffer(size)));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(copy.get(), gVariableCache[slot].buffer, held);
  CHAR16* header_text = nullptr;
  UINTN header_size = 0;
  status = GetConfigHeader(variable, &header_text, &header_size);
  if (EFI_ERROR(status)) return status;
  const PoolPtr<CHAR16> header(header_text);
  const UINTN header_length = WideLength(header.get());

  if (retrieve_data) {
    CHAR16* config_text = nullptr;
    status = BlockToConfigString(variable, copy.get(), header.get(), &config_text);
    if (EFI_ERROR(status)) return status;
    const PoolPtr<CHAR16> config(config_text);
    const UINTN length = WideLength(config.get());
    // The results are what follows the header and its '&'.
    const CHAR16* results = length > header_length ? config.get() + header_length + 1 : u"";
    const UINTN needed = (WideLength(results) + 1) * sizeof(CHAR16);
    if (*results_data_size < needed) {
      *results_data_size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    *results_data_size = needed;
    std::memcpy(results_data, results, needed);
    return EFI_SUCCESS;
  }
  if ((variable->flags & kVariableNameValueStore) != 0) return EFI_UNSUPPORTED;
  const UINTN request_size = (header_length + 1 + WideLength(results_data) + 1) * sizeof(CHAR16);
  const PoolPtr<CHAR16> request(static_cast<CHAR16*>(AllocZeroedBuffer(request_size)));
  if (request == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINTN characters = request_size / sizeof(CHAR16);
  AppendString(request.get(), characters, header.get());
  AppendString(request.get(), characters, u"&");
  AppendString(request.get(), characters, results_data);
  status = ParseConfigValue(copy.get(), size, request.get());
  if (EFI_ERROR(status)) return status;
  // The legacy order is the devices of the group shown; without that group it has no place.
  if (slot == kLegacyDevOrderSlot && RefindCurrentBbsGroup() == nullptr) return EFI_SUCCESS;
  return SetSetupValue(slot, 0, size, copy.get());
}
