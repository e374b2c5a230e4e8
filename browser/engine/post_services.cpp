#include "browser/engine/post_services.h"

namespace {

EFI_STATUS NoColours(POST_COLOUR_REQUEST*) { return EFI_SUCCESS; }
void NoPostStep() {}
EFI_STATUS NoNotifications() { return EFI_SUCCESS; }
void NoSetupRequest(bool) {}

const POST_STATUS& NoPostStatus() {
  static constexpr POST_STATUS kNoPostStatus = {};
  return kNoPostStatus;
}

}  // namespace

const POST_SERVICES kDefaultPostServices = {
    .get_colours = NoColours,
    .init_text_geometry = NoPostStep,
    .register_console_notifications = NoNotifications,
    .release = NoPostStep,
    .prepare_for_send_form = NoPostStep,
    .close_key_timer = NoPostStep,
    .enter_driver_loaded = NoPostStep,
    .keep_setup_request = NoSetupRequest,
    .status = NoPostStatus,
    .post_manager = nullptr,
    .boot_logo_status = nullptr,
};

const POST_SERVICES* gPostServices = &kDefaultPostServices;
