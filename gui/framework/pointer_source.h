// Where the application reads the pointer once a pass: the front end wraps the board's pointer
// device in one of these and installs it.
#pragma once

#include <cstdint>

#include "uefi/base.h"
#include "uefi/pointer_device.h"

// The pointer as a source reports it: a position in screen pixels and five flags, each non-zero
// while pressed or turned.
struct POINTER_STATE {
  int32_t x;
  int32_t y;
  uint8_t left;
  uint8_t right;
  uint8_t third;
  uint8_t wheel_up;
  uint8_t wheel_down;
};

class CPointerSource {
 public:
  // EFI_SUCCESS with a new state; EFI_NOT_READY when neither position nor buttons changed since
  // the last call; another failure without a device.
  virtual EFI_STATUS GetPointerState(POINTER_STATE* state) = 0;
  // The device whose per-pass member the main loop calls, or null.
  virtual POINTER_DEVICE_PROTOCOL* GetDevice() = 0;

 protected:
  virtual ~CPointerSource() = default;
};
