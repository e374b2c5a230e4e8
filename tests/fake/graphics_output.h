// The screen of the fake firmware: a graphics output protocol with one mode whose blits land in a
// pixel array that tests read, and a record of every blit so a test can see what was copied.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "uefi/graphics_output.h"

class FakeGraphicsOutput {
 public:
  struct BLIT {
    EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation;
    uint32_t x;  // on the screen
    uint32_t y;
    uint32_t width;
    uint32_t height;
  };

  FakeGraphicsOutput(uint32_t width, uint32_t height);
  FakeGraphicsOutput(const FakeGraphicsOutput&) = delete;
  FakeGraphicsOutput& operator=(const FakeGraphicsOutput&) = delete;

  EFI_GRAPHICS_OUTPUT_PROTOCOL* Protocol() { return &gop_.protocol; }
  uint32_t Width() const { return info_.horizontal_resolution; }
  uint32_t Height() const { return info_.vertical_resolution; }

  // 0x00RRGGBB at (x, y).
  uint32_t Pixel(uint32_t x, uint32_t y) const { return screen_[y * Width() + x] & kRgbMask; }
  const std::vector<uint32_t>& Screen() const { return screen_; }
  const std::vector<BLIT>& Blits() const { return blits_; }
  void ClearBlits() { blits_.clear(); }

  EFI_STATUS Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation,
                 UINTN source_x, UINTN source_y, UINTN destination_x, UINTN destination_y,
                 UINTN width, UINTN height, UINTN delta);

 private:
  static constexpr uint32_t kRgbMask = 0x00FFFFFF;

  bool Fits(UINTN x, UINTN y, UINTN width, UINTN height) const;

  BOUND_PROTOCOL<EFI_GRAPHICS_OUTPUT_PROTOCOL, FakeGraphicsOutput> gop_;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_ = {};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_ = {};
  std::vector<uint32_t> screen_;
  std::vector<BLIT> blits_;
};
