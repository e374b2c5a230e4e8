#include "post/flow/post_services_table.h"

#include "browser/engine/submenu_action_services.h"
#include "post/boot/boot_launch.h"
#include "post/boot/legacy_groups.h"
#include "post/flow/post_flow.h"
#include "post/health/driver_health.h"
#include "post/security/hdd_security.h"

namespace {

const POST_SERVICES kPostServices = {
    .get_colours = GetPostColours,
    .init_text_geometry = InitPostTextGeometry,
    .register_console_notifications = RegisterConsoleNotifications,
    .release = ReleasePostServices,
    .prepare_for_send_form = PreparePostForSendForm,
    .close_key_timer = ClosePostKeyTimer,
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

}  // namespace

void InstallPostServices() {
  gPostServices = &kPostServices;
  gSubmenuActionServices = &kSubmenuActionServices;
}
