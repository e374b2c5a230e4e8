// The screen: the graphics output protocol that the back buffer is copied to, one blit per dirty
// rectangle, and a whole-screen copy that the front end saves and restores around screens it
// draws over for a while (the boot menu).
#pragma once

#include <cstdint>

#include "include/core/SkBitmap.h"
#include "include/core/SkRect.h"
#include "uefi/graphics_output.h"

class CScreenSurface {
 public:
  static CScreenSurface* GetInstance();

  // Set by the front end when it starts.
  void SetUp(EFI_GRAPHICS_OUTPUT_PROTOCOL* output, int32_t width, int32_t height);
  EFI_GRAPHICS_OUTPUT_PROTOCOL* GetOutput() const { return output_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }

  // Copies each non-empty rectangle of `pixels` (a screen-sized bitmap) to the same place on the
  // screen.
  void FlushRects(int32_t count, const SkRect* rects, const SkBitmap& pixels);
  // Keeps a copy of the whole screen, replacing an earlier one; nothing is kept when the memory
  // cannot be allocated.
  void SaveScreen();
  // Writes the kept copy back over the whole screen; it stays kept.
  void RestoreScreen();

 private:
  CScreenSurface() = default;
  bool ModeSize(uint32_t* width, uint32_t* height) const;

  EFI_GRAPHICS_OUTPUT_PROTOCOL* output_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  SkBitmap saved_;
};
