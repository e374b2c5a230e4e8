#include "post/boot/legacy_groups.h"

#include "browser/engine/submenu_action_services.h"
#include "browser/variables/save_changes.h"
#include "uefi/global_variable.h"

// No board of this firmware has a compatibility module: the Legacy BIOS protocol is never found,
// so no group is built and every priority operation and legacy boot reports EFI_NOT_FOUND.

EFI_STATUS BuildLegacyGroups() { return EFI_NOT_FOUND; }
EFI_STATUS SetBbsPriorities(const BOOT_OPTION&, const uint16_t*, UINTN) { return EFI_NOT_FOUND; }
EFI_STATUS PromoteLegacyDevice(const BOOT_OPTION&, UINTN) { return EFI_NOT_FOUND; }
const CHAR16* GetLegacyGroupName(const BOOT_OPTION&) { return nullptr; }
EFI_STATUS LegacyBootPath(const EFI_DEVICE_PATH_PROTOCOL*) { return EFI_NOT_FOUND; }

bool SelectLegacyDeviceByIndex(UINTN index, uint16_t* device_count) {
  UINTN visible = 0;
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    BOOT_OPTION& option = gBootOptions[i];
    if ((option.attributes & LOAD_OPTION_HIDDEN) != 0 || !IsLegacyBootOption(option)) continue;
    if (visible++ != index) continue;
    gCurrentBbsGroup = &option;
    *device_count = option.device_count;
    return true;
  }
  return false;
}
