#include "post/flow/boot_flow_table.h"

#include <cstring>

#include "browser/engine/form_tables.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/password_encoding.h"
#include "browser/engine/password_record.h"
#include "browser/engine/post_services.h"
#include "browser/engine/protocol_event.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/owned_event.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/text/message_box_control.h"
#include "browser/text/screen_buffer.h"
#include "post/boot/boot_hot_keys.h"
#include "post/boot/boot_launch.h"
#include "post/flow/boot_flow.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "post/security/password_check.h"
#include "uefi/global_variable.h"
#include "uefi/simple_text.h"

uint32_t gBootFlowPageIndex = 0;

namespace {

constexpr uint32_t kBootServiceAccess = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t kStoredAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr uint64_t kOsIndicationsBootToFirmwareUi = 0x1;
constexpr uint64_t kOsIndicationsSupportedValue = 1;
constexpr uint16_t kForcedSetupPageKey = 0xF00C;
constexpr uint16_t kSetupPage2Key = 0x40;
constexpr uint16_t kSetupPage9Key = 0x79;
constexpr uint16_t kFlashUpdatePageKey = 1;
constexpr uint16_t kFlashUpdateFormId = 10004;
constexpr uint16_t kFirstSetupFormId = 1;
constexpr uint64_t kHundredNanosecondsPerSecond = 10'000'000;

EFI_STATUS SetFirstOptionFlow(const BOOT_FLOW_ENTRY&) {
  gBootFlow = FIRST_OPTION_BOOT_FLOW;
  return EFI_SUCCESS;
}
EFI_STATUS BootHotKeyRow(const BOOT_FLOW_ENTRY&) { return BootHotKeyOption(); }
EFI_STATUS ProtocolLogoRow(const BOOT_FLOW_ENTRY& row) { return DrawProtocolLogo(&row); }

// The table as built. Only the external-key row's function changes at run time.
BOOT_FLOW_ENTRY gBootFlowTable[] = {
    {.value = kBootFlowNormal, .keep_result = true},
    {.value = kBootFlowFlashUpdate,
     .form_set_key1 = kFlashUpdatePageKey,
     .form_id = kFlashUpdateFormId,
     .open_page = true,
     .keep_result = true},
    {.value = kBootFlowFlashUpdate2,
     .form_set_key1 = kFlashUpdatePageKey,
     .form_id = kFlashUpdateFormId,
     .open_page = true,
     .keep_result = true},
    {.value = kBootFlowForcedSetup,
     .form_set_key1 = kForcedSetupPageKey,
     .form_id = kFirstSetupFormId,
     .open_page = true,
     .try_default_files = true},
    {.value = kBootFlowSetupPage2,
     .form_set_key1 = kSetupPage2Key,
     .form_id = kFirstSetupFormId,
     .open_page = true,
     .keep_result = true,
     .try_default_files = true},
    {.value = kBootFlowSetupPage9,
     .form_set_key1 = kSetupPage9Key,
     .form_id = kFirstSetupFormId,
     .open_page = true,
     .keep_result = true,
     .try_default_files = true},
    {.value = kBootFlowFirmwareUi,
     .form_set_key1 = kFlashUpdatePageKey,
     .form_id = kFlashUpdateFormId,
     .open_page = true,
     .keep_result = true,
     .try_default_files = true},
    {.value = kBootFlowProtocolLogo, .keep_result = true, .function = ProtocolLogoRow},
    {.value = kBootFlowHotKey, .keep_result = true, .function = BootHotKeyRow},
    {.value = kBootFlowBootMenu, .keep_result = true, .function = RequestBootMenu},
    {.value = kBootFlowExternalKey, .keep_result = true},
    {.value = kBootFlowRetryBootList,
     .keep_result = true,
     .fallback_not_started = true,
     .stop = true},
    {.value = FIRST_OPTION_BOOT_FLOW,
     .keep_result = true,
     .try_default_files = true,
     .stop = true,
     .function = SetFirstOptionFlow},
    {.value = kBootFlowTableEnd},
};

uint32_t ReadU32Variable(const CHAR16* name, const EFI_GUID& guid, bool* found) {
  uint32_t value = 0;
  UINTN size = sizeof(value);
  const EFI_STATUS status = gRuntimeServices->get_variable(name, &guid, nullptr, &size, &value);
  *found = !EFI_ERROR(status) && size == sizeof(value);
  return *found ? value : 0;
}

BOOT_FLOW_ENTRY* FindBootFlowRow() {
  const uint32_t value = ReadStoredBootFlow();
  for (BOOT_FLOW_ENTRY& row : gBootFlowTable) {
    if (row.value == kBootFlowTableEnd) return nullptr;
    if (row.value == value) return &row;
  }
  return nullptr;
}

const FORMSET_GUID_ENTRY* FormSetEntry(UINTN index) {
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || index >= list->count) return nullptr;
  return reinterpret_cast<const FORMSET_GUID_ENTRY*>(reinterpret_cast<const uint8_t*>(list) +
                                                     list->Offsets()[index]);
}

// Setup at the row's page, when a page of the page list matches it.
void OpenBootFlowPage(const BOOT_FLOW_ENTRY& row) {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  if (pages == nullptr) return;
  for (UINTN index = 0; index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page))) continue;
    const FORMSET_GUID_ENTRY* formset = FormSetEntry(page->formset_index);
    if (formset == nullptr || formset->form_class != row.form_set_key1 ||
        formset->form_subclass != row.form_set_key2 || page->form_id != row.form_id) {
      continue;
    }
    SetEnterSetup(true);
    gBootFlowPageIndex = static_cast<uint32_t>(index);
    return;
  }
}

// The message of a row, shown on the text screen until its time-out closes it.
OBJECT_BASE* gBootFlowMessage = nullptr;
OwnedEvent gBootFlowMessageTimer;

void CloseBootFlowMessage() {
  if (gBootFlowMessage != nullptr) gBootFlowMessage->methods->destroy(gBootFlowMessage, true);
  gBootFlowMessage = nullptr;
}

void EFIAPI OnBootFlowMessageTimeout(EFI_EVENT, void*) {
  CloseBootFlowMessage();
  gBootFlowMessageTimer.Reset();
}

void ShowBootFlowMessage(const BOOT_FLOW_ENTRY& row) {
  SetConsoleScreenMode(EfiConsoleControlScreenText);
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gSystemTable->con_out;
  if (out == nullptr) return;
  out->reset(out, false);
  ClearTextScreen();
  CloseBootFlowMessage();
  static MESSAGE_RECORD record = {};
  record.hii_handle = reinterpret_cast<uint64_t>(kEngineOwnPackage);
  record.text_token = row.message_token;
  if (EFI_ERROR(MessageBoxCreate(&gBootFlowMessage))) return;
  const CONTROL_RECORD header = MessageRecordHeader(&record);
  if (EFI_ERROR(gBootFlowMessage->methods->initialize(gBootFlowMessage, &header))) {
    CloseBootFlowMessage();
    return;
  }
  SetType(gBootFlowMessage, kMessageBoxNoButtons);
  gBootFlowMessage->methods->draw(gBootFlowMessage);
  FlushScreenBuffer();
  if (row.message_seconds == 0) return;
  if (EFI_ERROR(gBootFlowMessageTimer.Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                                             OnBootFlowMessageTimeout, nullptr))) {
    return;
  }
  gBootServices->set_timer(gBootFlowMessageTimer.Get(), TimerRelative,
                           row.message_seconds * kHundredNanosecondsPerSecond);
}

}  // namespace

uint32_t ReadStoredBootFlow() {
  bool found = false;
  const uint32_t stored = ReadU32Variable(kBootFlowVariable, kBootFlowVariableGuid, &found);
  const uint32_t tpm = ReadU32Variable(u"TPMBootFlow", kTpmBootFlowVariableGuid, &found);
  return found && tpm != 0 ? tpm : stored;
}

void WriteStoredBootFlow(uint32_t value) {
  gRuntimeServices->set_variable(kBootFlowVariable, &kBootFlowVariableGuid, kBootServiceAccess,
                                 sizeof(value), &value);
}

EFI_STATUS ApplyBootFlow() {
  const BOOT_FLOW_ENTRY* row = FindBootFlowRow();
  if (row == nullptr) return EFI_SUCCESS;
  EFI_STATUS status = row->function != nullptr ? row->function(*row) : EFI_SUCCESS;
  if (!row->keep_result) status = EFI_UNSUPPORTED;
  if (row->message_token != 0) ShowBootFlowMessage(*row);
  if (row->open_page && row->form_set_key1 != 0) OpenBootFlowPage(*row);
  if (row->stop) {
    SetEnterSetup(false);
    return EFI_NOT_STARTED;
  }
  return status;
}

EFI_STATUS RunBootFlowFallback() {
  const BOOT_FLOW_ENTRY* row = FindBootFlowRow();
  if (row == nullptr) return EFI_SUCCESS;
  if (row->form_set_key1 != 0) {
    OpenBootFlowPage(*row);
    return EFI_NOT_STARTED;
  }
  const EFI_STATUS result = row->fallback_not_started ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
  if (row->try_default_files) {
    BootFilePathOnAllVolumes(kRemovableMediaBootPath);
    SignalProtocolEvent(BOOT_FALLBACK_EVENT);
    BootFirmwareVolumeFile(kShellFileGuid);
  }
  return result;
}

EFI_STATUS RequestBootMenu(const BOOT_FLOW_ENTRY&) {
  const uint32_t passwords = GetPasswordState();
  const uint32_t both = kUserPasswordInstalled | kAdministratorPasswordInstalled;
  if ((passwords & both) == kUserPasswordInstalled ||
      ((passwords & both) == both && PostStatus().access_level == kAccessUser)) {
    return EFI_SUCCESS;
  }
  uint8_t setup[kSetupVariableSize] = {};
  UINTN size = sizeof(setup);
  const EFI_STATUS status =
      gRuntimeServices->get_variable(u"Setup", &kSetupVariableGuid, nullptr, &size, setup);
  if (EFI_ERROR(status)) return status;
  if (size > kSetupBootMenuDisabledOffset && setup[kSetupBootMenuDisabledOffset] == 1) {
    return EFI_SUCCESS;
  }
  SetPostState(kPostBootMenuRequested);
  SetEnterSetup(true);
  return EFI_SUCCESS;
}

bool FindExternalKeyAction(uint16_t, CHAR16, uint32_t) {
  // The board is built without key-action providers.
  return false;
}

EFI_STATUS ApplyOsIndications() {
  uint64_t supported = kOsIndicationsSupportedValue;
  EFI_STATUS status = gRuntimeServices->set_variable(
      u"OsIndicationsSupported", &kGlobalVariableGuid,
      EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, sizeof(supported), &supported);
  if (EFI_ERROR(status)) return status;
  uint64_t indications = 0;
  uint32_t attributes = 0;
  UINTN size = sizeof(indications);
  status = gRuntimeServices->get_variable(u"OsIndications", &kGlobalVariableGuid, &attributes,
                                          &size, &indications);
  // Only a missing variable is created; one the firmware cannot read as 8 bytes is not ours to
  // overwrite.
  if (status == EFI_NOT_FOUND) {
    indications = 0;
    return gRuntimeServices->set_variable(u"OsIndications", &kGlobalVariableGuid, kStoredAttributes,
                                          sizeof(indications), &indications);
  }
  if (EFI_ERROR(status)) return status;
  if ((indications & kOsIndicationsBootToFirmwareUi) == 0) return EFI_SUCCESS;
  WriteStoredBootFlow(kBootFlowFirmwareUi);
  indications &= ~kOsIndicationsBootToFirmwareUi;
  return gRuntimeServices->set_variable(u"OsIndications", &kGlobalVariableGuid, attributes, size,
                                        &indications);
}

namespace {

// A page of a form set, by form id and HII handle (null: any handle).
struct PAGE_SELECTOR {
  EFI_GUID formset;
  uint16_t form_id;
  EFI_HII_HANDLE handle;
};

constexpr EFI_GUID kDriverListFormSetGuid = {
    0x941BC855, 0xBF7E, 0x4FCB, {0x88, 0x2F, 0x7A, 0xEA, 0xD1, 0x5C, 0x9D, 0x47}};

// The platform's pages that stand at the top of the page tree.
constexpr PAGE_SELECTOR kRootPages[] = {
    {kSetupFormSetGuid, 10003, nullptr}, {kSetupFormSetGuid, 10004, nullptr},
    {kSetupFormSetGuid, 10009, nullptr}, {kSetupFormSetGuid, 10010, nullptr},
    {kSetupFormSetGuid, 10013, nullptr}, {kSetupFormSetGuid, 10015, nullptr},
    {kSetupFormSetGuid, 10017, nullptr}, {kSetupFormSetGuid, 10018, nullptr},
};
// Pages that are reached from elsewhere and are not listed among the top-level pages.
constexpr PAGE_SELECTOR kUnlistedPages[] = {
    {kSetupFormSetGuid, 10001, nullptr},
    {kSetupFormSetGuid, 10019, nullptr},
    {kDriverListFormSetGuid, 0, nullptr},
};

bool Selects(const PAGE_SELECTOR& selector, const PAGE_RECORD& page) {
  if (page.form_id != selector.form_id) return false;
  if (selector.handle != nullptr &&
      page.hii_handle != reinterpret_cast<uint64_t>(selector.handle)) {
    return false;
  }
  const FORMSET_GUID_ENTRY* formset = FormSetEntry(page.formset_index);
  return formset != nullptr &&
         std::memcmp(&formset->guid, &selector.formset, sizeof(EFI_GUID)) == 0;
}

template <size_t kCount>
bool SelectedBy(const PAGE_SELECTOR (&list)[kCount], const PAGE_RECORD& page) {
  for (const PAGE_SELECTOR& selector : list) {
    if (Selects(selector, page)) return true;
  }
  return false;
}

}  // namespace

void FixUpSetupPageFlags() {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  if (pages == nullptr) return;
  for (UINTN index = 0; index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page))) continue;
    if (SelectedBy(kRootPages, *page)) page->parent_page = 0;
    if (SelectedBy(kUnlistedPages, *page)) {
      page->flags = (page->flags & ~kPageDynamic) | kPageNotListed;
    }
  }
  // The board orders no pages by boot flow, so the page bar keeps the pages' own order.
}

EFI_STATUS GetPageIdsForHandle(EFI_HII_HANDLE handle, uint16_t* form_class,
                               uint16_t* form_subclass) {
  const FORMSET_ENTRY* entry = FindFormSetEntry(handle);
  if (entry == nullptr || form_class == nullptr || form_subclass == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *form_class = entry->form_class;
  *form_subclass = entry->form_subclass;
  return EFI_SUCCESS;
}
