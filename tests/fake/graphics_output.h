// A graphics output device for the fake firmware: a set of modes, a frame buffer in host memory
// and Blt with every operation, strictly bounds-checked. A test installs one when its driver
// should find a screen, and reads the pixels back.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "uefi/graphics_output.h"

class FakeGraphicsOutput {
 public:
  struct RESOLUTION {
    uint32_t width;
    uint32_t height;
  };
  // The modes of the reference board's plain VGA device, in its order.
  static std::vector<RESOLUTION> DefaultModes();

  explicit FakeGraphicsOutput(std::vector<RESOLUTION> modes = DefaultModes());

  EFI_GRAPHICS_OUTPUT_PROTOCOL* Protocol() { return &protocol_.protocol; }

  // The pixel at (x, y) of the current mode as 0x00RRGGBB.
  uint32_t Pixel(uint32_t x, uint32_t y) const { return frame_[size_t{y} * Width() + x]; }
  uint32_t Width() const { return info_.horizontal_resolution; }
  uint32_t Height() const { return info_.vertical_resolution; }
  uint64_t BltCount() const { return blt_count_; }

  // Services (public for the protocol functions).
  EFI_STATUS QueryMode(uint32_t mode, UINTN* size, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info);
  EFI_STATUS SetMode(uint32_t mode);
  EFI_STATUS Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation,
                 UINTN source_x, UINTN source_y, UINTN destination_x, UINTN destination_y,
                 UINTN width, UINTN height, UINTN delta);

 private:
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION InfoOf(uint32_t mode) const;
  bool Fits(UINTN x, UINTN y, UINTN width, UINTN height) const;

  BOUND_PROTOCOL<EFI_GRAPHICS_OUTPUT_PROTOCOL, FakeGraphicsOutput> protocol_;
  std::vector<RESOLUTION> modes_;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  std::vector<uint32_t> frame_;
  uint64_t blt_count_ = 0;
};
