#include "browser/engine/boot_option_tables.h"

BOOT_OPTION* gBootOptions = nullptr;
UINTN gBootOptionCount = 0;
BOOT_OPTION* gDriverOptions = nullptr;
UINTN gDriverOptionCount = 0;
uint16_t gBootOrderPlaceholder = kHighestOptionNumber;
uint16_t gDriverOrderPlaceholder = kHighestOptionNumber;

namespace {

BOOT_OPTION* NoBootOption(uint16_t) { return nullptr; }
bool NotLegacy(const BOOT_OPTION&) { return false; }
const CHAR16* DescriptionOf(const BOOT_OPTION& option) { return option.description; }

}  // namespace

const BOOT_OPTION_SERVICES kDefaultBootOptionServices = {
    .find_boot_option = NoBootOption,
    .is_legacy_boot_option = NotLegacy,
    .boot_option_name = DescriptionOf,
};

const BOOT_OPTION_SERVICES* gBootOptionServices = &kDefaultBootOptionServices;

void SetOrderPlaceholders(uint16_t boot, uint16_t driver) {
  gBootOrderPlaceholder = boot;
  gDriverOrderPlaceholder = driver;
}
