#include "browser/engine/special_submenu_actions.h"

#include "browser/engine/condition_lookup.h"
#include "browser/engine/config_actions.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/submenu_action_services.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "browser/text/message_box_control.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_page_layout.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kBootConsoleAttribute = 0x0F;
constexpr UINTN kFilePathCharacters = kVariableNameCharacters;

// The text screen as the action found it; restored when a boot it started comes back.
class SavedTextScreen {
 public:
  SavedTextScreen() : saved_(SaveScreenBuffer()) {}
  SavedTextScreen(const SavedTextScreen&) = delete;
  SavedTextScreen& operator=(const SavedTextScreen&) = delete;
  ~SavedTextScreen() { FreePoolBuffer(saved_); }
  void Restore() {
    if (saved_ != nullptr) RestoreScreenBuffer(saved_);  // frees it
    saved_ = nullptr;
  }

 private:
  SCREEN_BUFFER* saved_;
};

void ClearConsoleForBoot() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->con_out;
  if (console == nullptr) return;
  console->enable_cursor(console, false);
  console->set_attribute(console, kBootConsoleAttribute);
  console->clear_screen(console);
}

void ShowSecureBootWarning() {
  MESSAGE_RECORD record = {};
  record.title_token = kStrWarningTitle;
  record.text_token = kStrSecureBootShellText;
  record.hii_handle = reinterpret_cast<uint64_t>(gEngineHiiHandle);
  RunMessageBox(&record, kMessageBoxOk);
}

void RunExitAction(uint16_t id) {
  const EXIT_ACTION_ROW* table = gFrontEndServices->exit_actions;
  for (UINTN row = 0; row < kMaxExitActionRows; ++row) {
    const uint8_t code = static_cast<uint8_t>(table[row].code);
    if (code == kExitActionTableEnd) return;
    if (code == static_cast<uint8_t>(id)) {
      table[row].handler(table);
      return;
    }
  }
}

void ShowDriveSecurity(uint16_t drive) {
  if (VariableCount() <= kDriveSecuritySlot) return;
  UINTN size = 0;
  const PoolPtr<uint8_t> record(GetCachedVariable(kDriveSecuritySlot, &size));
  if (record.get() == nullptr || size == 0) return;
  gSubmenuActionServices->read_hdd_security_status(record.get(), size, drive);
  SetSetupValue(kDriveSecuritySlot, 0, size, record.get());
}

void SelectBbsGroup(uint16_t index) {
  uint16_t device_count = 0;
  if (gSubmenuActionServices->select_legacy_device_by_index(index, &device_count)) {
    SetSetupValue(kBbsDeviceCountSlot, 0, sizeof(device_count), &device_count);
  }
}

// An action of the list kind: true when the submenu is replaced by it.
bool RunListAction(const CONTROL_RECORD* control, const VARIABLE_KEYED_RECORD& entry, uint16_t id) {
  switch (entry.code) {
    case kKeyedBootList:
      if (SetupChanges().reset_required) {
        SaveChangesWithPrompt();
      } else if (!gSubmenuActionServices->setup_is_entered_again()) {
        ClearConsoleForBoot();
        gSubmenuActionServices->boot_boot_list_entry(id);
        // The boot came back, perhaps in another console mode: lay the text pages out again.
        SetupScreenGeometry();
      }
      return true;
    case kKeyedExitActions:
      RunExitAction(id);
      return true;
    case kKeyedDriverCallback:
      CallConfigAccessChanged(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle), id, id);
      return false;
    case kKeyedBbsGroups:
      SelectBbsGroup(id);
      return false;
    case kKeyedDrives:
      ShowDriveSecurity(id);
      return false;
    case kKeyedDriverHealth:
      gSubmenuActionServices->count_driver_health_controllers(id);
      return false;
    case kKeyedDriverHealthEntry:
      gSubmenuActionServices->handle_driver_health_entry(control, id);
      return false;
    default:
      return false;
  }
}

// A boot of a file (from a firmware volume, or by path): true when it started or a pending
// reset made it a save instead.
bool BootFile(const VARIABLE_KEYED_RECORD& entry, bool by_path, SavedTextScreen& screen) {
  if (SetupChanges().reset_required) return SaveChangesWithPrompt();
  if (gSubmenuActionServices->setup_is_entered_again()) return false;
  ClearConsoleForBoot();
  const bool started =
      by_path ? BootKeyedFilePaths(entry)
              : !EFI_ERROR(gSubmenuActionServices->boot_firmware_volume_file(entry.guid));
  // The file may have left the console in another mode: lay the text pages out again.
  SetupScreenGeometry();
  if (!started) {
    // A file that secure boot refused is the usual cause: say how to launch it.
    screen.Restore();
    ShowSecureBootWarning();
  }
  return started;
}

}  // namespace

bool BootKeyedFilePaths(const VARIABLE_KEYED_RECORD& entry) {
  CHAR16 path[kFilePathCharacters + 1] = {};
  UINTN length = 0;
  for (UINTN i = 0; i <= kFilePathCharacters; ++i) {
    const CHAR16 c = i < kFilePathCharacters ? entry.names[i] : u'\0';
    if (c != kKeyedPathSeparator && c != u'\0') {
      path[length++] = c;
      continue;
    }
    path[length] = u'\0';
    if (length != 0 && !EFI_ERROR(gSubmenuActionServices->boot_file_path_on_all_volumes(path)))
      return true;
    length = 0;
    if (c == u'\0') break;
  }
  return false;
}

bool HandleSpecialSubmenuAction(const CONTROL_RECORD* control) {
  if (control == nullptr) return false;
  const VARIABLE_KEYED_RECORD* entry = nullptr;
  const uint16_t id = GetConditionVariable(control, &entry);
  if (id == kNoConditionValue || entry == nullptr) return false;
  SavedTextScreen screen;
  if ((entry->flags & kKeyedActionList) != 0) return RunListAction(control, *entry, id);
  if ((entry->flags & kKeyedFirmwareFile) != 0 && BootFile(*entry, false, screen)) return true;
  if ((entry->flags & kKeyedFilePaths) != 0) return BootFile(*entry, true, screen);
  return false;
}
