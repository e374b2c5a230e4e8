#include "browser/engine/submenu_action_services.h"

namespace {

EFI_STATUS NoBootListEntry(UINTN) { return EFI_NOT_FOUND; }
EFI_STATUS NoFirmwareVolumeFile(const EFI_GUID&) { return EFI_NOT_FOUND; }
EFI_STATUS NoFilePath(const CHAR16*) { return EFI_NOT_FOUND; }
bool SetupIsNotEnteredAgain() { return false; }
bool NoLegacyGroup(UINTN, uint16_t*) { return false; }
void NoDriveSecurity(uint8_t*, UINTN, UINTN) {}
EFI_STATUS NoHealthControllers(UINTN) { return EFI_NOT_FOUND; }
void NoHealthEntry(const CONTROL_RECORD*, UINTN) {}

}  // namespace

const SUBMENU_ACTION_SERVICES kDefaultSubmenuActionServices = {
    .boot_boot_list_entry = NoBootListEntry,
    .boot_firmware_volume_file = NoFirmwareVolumeFile,
    .boot_file_path_on_all_volumes = NoFilePath,
    .setup_is_entered_again = SetupIsNotEnteredAgain,
    .select_legacy_device_by_index = NoLegacyGroup,
    .read_hdd_security_status = NoDriveSecurity,
    .count_driver_health_controllers = NoHealthControllers,
    .handle_driver_health_entry = NoHealthEntry,
};

const SUBMENU_ACTION_SERVICES* gSubmenuActionServices = &kDefaultSubmenuActionServices;
