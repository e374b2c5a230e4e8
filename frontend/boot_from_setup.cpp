#include "frontend/boot_from_setup.h"

#include "frontend/front_end_state.h"
#include "gui/framework/application.h"
#include "gui/framework/pointer_source.h"
#include "gui/render/screen_surface.h"
#include "post/flow/logo_drawing.h"
#include "uefi/graphics_output.h"
#include "uefi/pointer_device.h"

namespace {

POINTER_DEVICE_PROTOCOL* PointerDevice() {
  CPointerSource* source = CApplication::GetInstance()->GetPointerSource();
  return source != nullptr ? source->GetDevice() : nullptr;
}

}  // namespace

BootFromSetup::BootFromSetup()
    : width_(gGop != nullptr ? gGop->mode->info->horizontal_resolution : 0),
      height_(gGop != nullptr ? gGop->mode->info->vertical_resolution : 0),
      pointer_(PointerDevice()) {
  CScreenSurface::GetInstance()->SaveScreen();
  if (pointer_ != nullptr) {
    pointer_->disable(pointer_);
    pointer_->stop(pointer_);
  }
}

BootFromSetup::~BootFromSetup() {
  if (pointer_ != nullptr) {
    pointer_->set_mode(pointer_, kPointerDeviceModeFrontEnd);
    pointer_->enable(pointer_);
  }
  // The booted program may have left another mode behind.
  if (width_ != 0 && height_ != 0) SetClosestGopMode(width_, height_);
  CScreenSurface::GetInstance()->RestoreScreen();
}
