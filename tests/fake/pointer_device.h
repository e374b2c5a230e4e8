// The board's absolute pointer device in the fake firmware: a position and an event code that a
// test sets, and a count of the calls the driver makes.
#pragma once

#include <cstdint>

#include "tests/fake/bound_protocol.h"
#include "uefi/pointer_device.h"

class FakePointerDevice {
 public:
  FakePointerDevice();
  FakePointerDevice(const FakePointerDevice&) = delete;
  FakePointerDevice& operator=(const FakePointerDevice&) = delete;

  POINTER_DEVICE_PROTOCOL* Protocol() { return &device_.protocol; }
  void Set(int32_t x, int32_t y, uint32_t event_code) {
    x_ = x;
    y_ = y;
    event_code_ = event_code;
  }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  uint32_t EventCode() const { return event_code_; }
  uint32_t Polls() const { return polls_; }
  uint32_t Refreshes() const { return refreshes_; }

  // Services (public for the protocol functions).
  void CountPoll() { ++polls_; }
  void CountRefresh() { ++refreshes_; }
  UINTN mode = 0;
  UINTN input_mode = 0;
  bool enabled = true;
  bool busy = false;  // what IsBusy answers

 private:
  BOUND_PROTOCOL<POINTER_DEVICE_PROTOCOL, FakePointerDevice> device_;
  int32_t x_ = 0;
  int32_t y_ = 0;
  uint32_t event_code_ = 0;
  uint32_t polls_ = 0;
  uint32_t refreshes_ = 0;
};
