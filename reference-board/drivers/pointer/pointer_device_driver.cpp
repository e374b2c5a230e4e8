// The board's pointer device: an absolute pointer over the screen, fed by the USB tablet. Reports
// arrive at any time; Refresh takes the latest one, scaled to the caller's range, and turns
// buttons and wheel into the one event code that the product reads per pass.
#include <algorithm>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/common/raised_tpl.h"
#include "reference-board/drivers/pointer/usb_tablet.h"
#include "uefi/pointer_device.h"
#include "uefi/usb_io.h"

namespace {

constexpr uint32_t kNoEvent = 0;
constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 768;
// Wheel steps kept for later passes when the wheel turns faster than the product reads.
constexpr int32_t kMaxPendingWheelSteps = 16;

// What the tablet reported last; written at TPL_NOTIFY.
struct TABLET_INPUT {
  uint16_t x = kTabletAxisMaximum / 2;
  uint16_t y = kTabletAxisMaximum / 2;
  uint8_t buttons = 0;
  // Buttons pressed since the last Refresh: a click that ends before the product reads again
  // still shows as one pass with the button down.
  uint8_t pressed = 0;
  int32_t wheel_steps = 0;
};

struct RANGE {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct POINTER_STATE {
  TABLET_INPUT input;
  RANGE range = {0, 0, kDefaultWidth, kDefaultHeight};
  bool enabled = true;
  bool input_on = true;
  UINTN mode = 0;
  // Taken by Refresh.
  int32_t x = kDefaultWidth / 2;
  int32_t y = kDefaultHeight / 2;
  int32_t wheel_position = 0;
  uint32_t event_code = kNoEvent;
  uint8_t buttons = 0;
};

EFI_BOOT_SERVICES* gPointerBootServices = nullptr;
POINTER_STATE gPointer;

void OnTabletReport(const TABLET_REPORT& report) {
  TABLET_INPUT& input = gPointer.input;
  input.x = report.x;
  input.y = report.y;
  input.pressed |= report.buttons & ~input.buttons;
  input.buttons = report.buttons;
  input.wheel_steps =
      std::clamp(input.wheel_steps + report.wheel, -kMaxPendingWheelSteps, kMaxPendingWheelSteps);
}

// The host sets the tablet to pixel p of a w-pixel screen as p x 32767 / w, rounded down; rounding
// up here gives back that pixel.
int32_t Scale(uint16_t raw, int32_t low, int32_t high) {
  const int64_t span = high - low;
  const int64_t pixel = (raw * span + kTabletAxisMaximum - 1) / kTabletAxisMaximum;
  return low + static_cast<int32_t>(std::min(pixel, span - 1));
}

// One event a pass: a wheel step first, so that a turn during a press is not lost, then the
// buttons, the left one first.
uint32_t TakeEvent(TABLET_INPUT& input) {
  if (input.wheel_steps > 0) {
    --input.wheel_steps;
    ++gPointer.wheel_position;
    return kPointerEventWheelUp;
  }
  if (input.wheel_steps < 0) {
    ++input.wheel_steps;
    --gPointer.wheel_position;
    return kPointerEventWheelDown;
  }
  const uint8_t down = input.buttons | input.pressed;
  input.pressed = 0;
  if (down & kTabletLeftButton) return kPointerEventLeftButton;
  if (down & kTabletRightButton) return kPointerEventRightButton;
  if (down & kTabletMiddleButton) return kPointerEventThirdButton;
  return kNoEvent;
}

EFI_STATUS EFIAPI Refresh(POINTER_DEVICE_PROTOCOL* self) {
  RaisedTpl reports_held(gPointerBootServices, TPL_NOTIFY);
  TABLET_INPUT& input = gPointer.input;
  gPointer.x = Scale(input.x, gPointer.range.left, gPointer.range.right);
  gPointer.y = Scale(input.y, gPointer.range.top, gPointer.range.bottom);
  gPointer.buttons = input.buttons;
  if (gPointer.enabled && gPointer.input_on) {
    gPointer.event_code = TakeEvent(input);
  } else {
    // Whatever happened while switched off is not delivered later.
    input.wheel_steps = 0;
    input.pressed = 0;
    gPointer.event_code = kNoEvent;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetRange(POINTER_DEVICE_PROTOCOL* self, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
  if (right <= left || bottom <= top) return EFI_INVALID_PARAMETER;
  gPointer.range = {left, top, right, bottom};
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Enable(POINTER_DEVICE_PROTOCOL* self) {
  gPointer.enabled = true;
  return TabletBound() ? StartTablet() : EFI_SUCCESS;
}

EFI_STATUS EFIAPI Disable(POINTER_DEVICE_PROTOCOL* self) {
  gPointer.enabled = false;
  return EFI_SUCCESS;
}

// The third value is the wheel's position: steps turned away from the user, less those turned
// back.
EFI_STATUS EFIAPI GetPosition(POINTER_DEVICE_PROTOCOL* self, int32_t* x, int32_t* y, int32_t* z) {
  if (x == nullptr || y == nullptr) return EFI_INVALID_PARAMETER;
  *x = gPointer.x;
  *y = gPointer.y;
  if (z != nullptr) *z = gPointer.wheel_position;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(POINTER_DEVICE_PROTOCOL* self, UINTN mode) {
  gPointer.mode = mode;
  return EFI_SUCCESS;
}

uint32_t EFIAPI GetEventCode(POINTER_DEVICE_PROTOCOL* self) { return gPointer.event_code; }

// Ends the tablet's transfer, so that nothing of ours runs while another program owns the machine.
EFI_STATUS EFIAPI Stop(POINTER_DEVICE_PROTOCOL* self) {
  StopTablet();
  RaisedTpl reports_held(gPointerBootServices, TPL_NOTIFY);
  gPointer.input.buttons = 0;
  gPointer.input.pressed = 0;
  gPointer.input.wheel_steps = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetInputMode(POINTER_DEVICE_PROTOCOL* self, UINTN mode) {
  gPointer.input_on = mode != kPointerInputModeOff;
  return EFI_SUCCESS;
}

// Busy while a button is held: a drag is under way, and a timed redraw would disturb it.
BOOLEAN EFIAPI IsBusy(POINTER_DEVICE_PROTOCOL* self) { return gPointer.buttons != 0; }

// Picks up a tablet plugged in later, and restarts a transfer that the device ended in an error.
EFI_STATUS EFIAPI Poll(POINTER_DEVICE_PROTOCOL* self) {
  if (!TabletBound()) {
    BindTablet(gPointerBootServices, OnTabletReport);
  } else if (TabletFailed() && gPointer.enabled) {
    return StartTablet();
  }
  return EFI_SUCCESS;
}

POINTER_DEVICE_PROTOCOL gPointerDevice = {
    .refresh = Refresh,
    .set_range = SetRange,
    .enable = Enable,
    .disable = Disable,
    .get_position = GetPosition,
    .set_mode = SetMode,
    .get_event_code = GetEventCode,
    .stop = Stop,
    .set_input_mode = SetInputMode,
    .is_busy = IsBusy,
    .poll = Poll,
};

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  gPointerBootServices = system_table->boot_services;
  SetRuntimeBootServices(gPointerBootServices);
  RunLibraryConstructors();
  if (!BindTablet(gPointerBootServices, OnTabletReport)) {
    BoardLog("pointer: no USB tablet yet");
  }
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status = gPointerBootServices->install_protocol_interface(
      &handle, &kPointerDeviceProtocolGuid, EFI_NATIVE_INTERFACE, &gPointerDevice);
  if (!EFI_ERROR(status)) BoardLog("pointer device protocol installed");
  return status;
}
