// The board's cursor protocol for widget tests: a box of a set size and place with a picture of one
// colour, which records the calls the framework makes and can draw through the graphics output it
// was handed. Installed while the object lives.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "tests/fake/fake_firmware.h"
#include "uefi/cursor.h"

class FakeCursor {
 public:
  explicit FakeCursor(FakeFirmware& firmware);
  FakeCursor(const FakeCursor&) = delete;
  FakeCursor& operator=(const FakeCursor&) = delete;

  CURSOR_PROTOCOL* Protocol() { return &cursor_.protocol; }
  bool Visible() const { return cursor_.protocol.visible != 0; }

  // Draws `width` x `height` pixels of `colour` at screen (x, y) through the handed output.
  EFI_STATUS Draw(uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height);
  // Reads them back the same way.
  std::vector<uint32_t> Read(int32_t x, int32_t y, int32_t width, int32_t height);

  int32_t left = 300;
  int32_t top = 200;
  int32_t width = 20;
  int32_t height = 30;
  uint32_t picture_colour = 0x00204080;
  UINTN mode = 0;
  int starts = 0;
  std::vector<UINTN> modes;  // every set_mode call
  POINTER_DEVICE_PROTOCOL* pointer = nullptr;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output = nullptr;

 private:
  BOUND_PROTOCOL<CURSOR_PROTOCOL, FakeCursor> cursor_;
};
