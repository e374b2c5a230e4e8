#include "post/flow/post_services_table.h"

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/submenu_action_services.h"
#include "browser/variables/boot_options.h"
#include "browser/variables/drive_security.h"
#include "post/boot/boot_launch.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_groups.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_status.h"
#include "post/health/driver_health.h"
#include "post/security/hdd_security.h"

namespace {

void EnterDriverLoaded() { SetPostState(kPostDriverLoaded); }

const POST_SERVICES kPostServices = {
    .get_colours = GetPostColours,
    .init_text_geometry = InitPostTextGeometry,
    .register_console_notifications = RegisterConsoleNotifications,
    .release = ReleasePostServices,
    .prepare_for_send_form = PreparePostForSendForm,
    .close_key_timer = ClosePostKeyTimer,
    .enter_driver_loaded = EnterDriverLoaded,
    .keep_setup_request = SetEnterSetup,
    .status = PostStatus,
    .post_manager = &gPostManagerInterface,
    .boot_logo_status = &gBootLogoStatusInterface,
};

const SUBMENU_ACTION_SERVICES kSubmenuActionServices = {
    .boot_boot_list_entry = BootBootListEntry,
    .boot_firmware_volume_file = BootFirmwareVolumeFile,
    .boot_file_path_on_all_volumes = BootFilePathOnAllVolumes,
    .setup_is_entered_again = SetupIsEnteredAgain,
    .select_legacy_device_by_index = SelectLegacyDeviceByIndex,
    .read_hdd_security_status = ReadHddSecurityStatus,
    .count_driver_health_controllers = CountDriverHealthControllers,
    .handle_driver_health_entry = HandleDriverHealthEntry,
};

const BOOT_OPTION_SERVICES kBootOptionServices = {
    .find_boot_option = FindBootOption,
    .is_legacy_boot_option = IsLegacyBootOption,
    .boot_option_name = GetBootOptionName,
};

const LEGACY_ORDER_SERVICES kLegacyOrderServices = {
    .build_value = BuildLegacyDevOrderValue,
    .adjacent_device = GetAdjacentLegacyDevice,
    .reorder = ReorderLegacyDevOrder,
    .bbs_entry_device_path = GetBbsEntryDevicePath,
    .is_bbs_entry_on_usb = IsBbsEntryOnUsb,
};

const DRIVE_SECURITY_SERVICES kDriveSecurityServices = {
    .submit_password = SubmitHddPasswordControl,
    .refresh_status = RefreshHddSecurityStatus,
};

}  // namespace

void InstallPostServices() {
  gPostServices = &kPostServices;
  gSubmenuActionServices = &kSubmenuActionServices;
  gBootOptionServices = &kBootOptionServices;
  gLegacyOrderServices = &kLegacyOrderServices;
  gDriveSecurityServices = &kDriveSecurityServices;
}
