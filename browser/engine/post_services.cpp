#include "browser/engine/post_services.h"

POST_STATE gPostState = kPostDriverLoaded;
uint32_t gSystemAccessLevel = 0;
bool gInSetup = false;
bool gEnterSetup = false;

namespace {

EFI_STATUS NoColours(POST_COLOUR_REQUEST*) { return EFI_SUCCESS; }
void NoPostStep() {}
EFI_STATUS NoNotifications() { return EFI_SUCCESS; }

}  // namespace

const POST_SERVICES kDefaultPostServices = {
    .get_colours = NoColours,
    .init_text_geometry = NoPostStep,
    .register_console_notifications = NoNotifications,
    .release = NoPostStep,
    .prepare_for_send_form = NoPostStep,
    .close_key_timer = NoPostStep,
    .post_manager = nullptr,
    .boot_logo_status = nullptr,
};

const POST_SERVICES* gPostServices = &kDefaultPostServices;
