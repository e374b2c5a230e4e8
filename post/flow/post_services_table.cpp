#include "post/flow/post_services_table.h"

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

}  // namespace

void InstallPostServices() { gPostServices = &kPostServices; }
