// The boot-option tables and their look-ups. The enumeration of Boot#### and Driver#### fills
// them at POST; until it has run they are empty and the placeholders are the highest numbers.
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/boot_options.h"
#include "uefi/device_path.h"

BOOT_OPTION* gBootOptions = nullptr;
UINTN gBootOptionCount = 0;
BOOT_OPTION* gDriverOptions = nullptr;
UINTN gDriverOptionCount = 0;
uint16_t gBootOrderPlaceholder = 0xFFFF;
uint16_t gDriverOrderPlaceholder = 0xFFFF;

namespace {

constexpr uint8_t kDevicePathTypeMask = 0x7F;

BOOT_OPTION* FindIn(BOOT_OPTION* options, UINTN count, uint16_t number) {
  for (UINTN i = 0; i < count; ++i) {
    if (options[i].number == number) return &options[i];
  }
  return nullptr;
}

}  // namespace

BOOT_OPTION* FindBootOption(uint16_t number) {
  return FindIn(gBootOptions, gBootOptionCount, number);
}

BOOT_OPTION* FindDriverOption(uint16_t number) {
  return FindIn(gDriverOptions, gDriverOptionCount, number);
}

bool IsLegacyBootOption(const BOOT_OPTION* option) {
  if (option == nullptr || option->device_path == nullptr) return false;
  return (option->device_path[0] & kDevicePathTypeMask) == BBS_DEVICE_PATH &&
         option->device_path[1] == BBS_BBS_DP;
}

// The option's description; the size texts of disk options join with the display names.
CHAR16* GetBootOptionName(const BOOT_OPTION* option) {
  return DuplicateWide(option == nullptr || option->description == nullptr ? u""
                                                                           : option->description);
}

// This firmware's platform has no compatibility module: no BBS table, so no device of one.
uint8_t* GetBbsEntryDevicePath(uint16_t, UINTN* size) {
  *size = 0;
  return nullptr;
}

bool IsBbsEntryOnUsb(uint16_t) { return false; }
