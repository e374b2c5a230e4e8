#include "post/boot/legacy_groups.h"

// No board of this firmware has a compatibility module: the Legacy BIOS protocol is never found,
// so no group is built and every priority operation and legacy boot reports EFI_NOT_FOUND.

EFI_STATUS BuildLegacyGroups() { return EFI_NOT_FOUND; }
EFI_STATUS SetBbsPriorities(const BOOT_OPTION&, const uint16_t*, UINTN) { return EFI_NOT_FOUND; }
EFI_STATUS PromoteLegacyDevice(const BOOT_OPTION&, UINTN) { return EFI_NOT_FOUND; }
const CHAR16* GetLegacyGroupName(const BOOT_OPTION&) { return nullptr; }
EFI_STATUS LegacyBootPath(const EFI_DEVICE_PATH_PROTOCOL*) { return EFI_NOT_FOUND; }
