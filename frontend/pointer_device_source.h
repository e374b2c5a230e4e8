// The front end's pointer source: the board's absolute pointer device, read once a main-loop
// pass and reported to the application only when the position or the event changed. While the
// pointer sits in the cursor protocol's own box (its input panel), no button reaches the setup.
#pragma once

#include <cstdint>

#include "gui/framework/pointer_source.h"
#include "uefi/pointer_device.h"

class CPointerDeviceSource final : public CPointerSource {
 public:
  // Whether a screen point lies in the cursor protocol's box.
  using CursorBoxTest = bool (*)(int32_t x, int32_t y);

  CPointerDeviceSource(POINTER_DEVICE_PROTOCOL* device, int32_t screen_width, int32_t screen_height)
      : device_(device), screen_width_(screen_width), screen_height_(screen_height) {}
  ~CPointerDeviceSource() override = default;

  // Reads the device's first state (position and event) as the last one reported.
  void ReadFirstState();
  void SetCursorBoxTest(CursorBoxTest test) { in_cursor_box_ = test; }

  // EFI_SUCCESS with a new state, EFI_NOT_READY when nothing changed, kNoDevice without one.
  EFI_STATUS GetPointerState(POINTER_STATE* state) override;
  POINTER_DEVICE_PROTOCOL* GetDevice() override { return device_; }
  int32_t GetScreenWidth() const { return screen_width_; }
  int32_t GetScreenHeight() const { return screen_height_; }

  static constexpr EFI_STATUS kNoDevice = static_cast<EFI_STATUS>(-1);

 private:
  POINTER_DEVICE_PROTOCOL* device_;
  CursorBoxTest in_cursor_box_ = nullptr;
  uint32_t last_event_ = 0;
  int32_t last_x_ = 0;
  int32_t last_y_ = 0;
  int32_t screen_width_;
  int32_t screen_height_;
};

// Whether the application's pointer device says it is busy; the timed refreshes skip a tick then.
bool IsPointerDeviceBusy();
