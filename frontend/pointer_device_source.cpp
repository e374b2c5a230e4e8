#include "frontend/pointer_device_source.h"

#include "gui/framework/application.h"

void CPointerDeviceSource::ReadFirstState() {
  if (device_ == nullptr) return;
  device_->refresh(device_);
  int32_t z = 0;
  device_->get_position(device_, &last_x_, &last_y_, &z);
  last_event_ = device_->get_event_code(device_);
}

EFI_STATUS CPointerDeviceSource::GetPointerState(POINTER_STATE* state) {
  if (device_ == nullptr) return kNoDevice;
  device_->refresh(device_);
  int32_t x = 0, y = 0, z = 0;
  device_->get_position(device_, &x, &y, &z);
  *state = POINTER_STATE{.x = x, .y = y};
  if (in_cursor_box_ != nullptr && in_cursor_box_(x, y)) {
    // The input panel takes the buttons itself.
    last_event_ = 0;
    return EFI_SUCCESS;
  }
  const uint32_t event = device_->get_event_code(device_);
  if (x == last_x_ && y == last_y_ && event == last_event_) return EFI_NOT_READY;
  last_x_ = x;
  last_y_ = y;
  last_event_ = event;
  switch (event) {
    case kPointerEventLeftButton:
      state->left = 1;
      break;
    case kPointerEventRightButton:
      state->right = 1;
      break;
    case kPointerEventThirdButton:
      state->third = 1;
      break;
    case kPointerEventWheelUp:
      state->wheel_up = 1;
      break;
    case kPointerEventWheelDown:
      state->wheel_down = 1;
      break;
    default:
      break;
  }
  return EFI_SUCCESS;
}

bool IsPointerDeviceBusy() {
  CPointerSource* source = CApplication::GetInstance()->GetPointerSource();
  POINTER_DEVICE_PROTOCOL* device = source != nullptr ? source->GetDevice() : nullptr;
  return device != nullptr && device->is_busy != nullptr && device->is_busy(device) != 0;
}
