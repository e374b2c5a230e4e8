#include "browser/variables/boot_options.h"

namespace {

EFI_STATUS NoLegacyOrderValue(uint16_t, UINTN*, UINTN* size, uint8_t** buffer) {
  *size = 0;
  *buffer = nullptr;
  return EFI_INVALID_PARAMETER;
}
EFI_STATUS NoAdjacentDevice(const CONTROL_RECORD*, bool, uint16_t*) { return EFI_NOT_FOUND; }
void NoReorder(VARIABLE_CACHE_ENTRY*, const VARIABLE_CACHE_ENTRY*) {}
uint8_t* NoBbsDevicePath(uint16_t, UINTN* size) {
  *size = 0;
  return nullptr;
}
bool NotOnUsb(uint16_t) { return false; }

}  // namespace

const LEGACY_ORDER_SERVICES kDefaultLegacyOrderServices = {
    .build_value = NoLegacyOrderValue,
    .adjacent_device = NoAdjacentDevice,
    .reorder = NoReorder,
    .bbs_entry_device_path = NoBbsDevicePath,
    .is_bbs_entry_on_usb = NotOnUsb,
};

const LEGACY_ORDER_SERVICES* gLegacyOrderServices = &kDefaultLegacyOrderServices;
