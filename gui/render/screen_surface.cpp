#include "gui/render/screen_surface.h"

#include "gui/render/pixel_buffer_size.h"

CScreenSurface* CScreenSurface::GetInstance() {
  static CScreenSurface* surface = new CScreenSurface();
  return surface;
}

void CScreenSurface::SetUp(EFI_GRAPHICS_OUTPUT_PROTOCOL* output, int32_t width, int32_t height) {
  output_ = output;
  width_ = width;
  height_ = height;
  saved_.reset();
}

void CScreenSurface::FlushRects(int32_t count, const SkRect* rects, const SkBitmap& pixels) {
  if (output_ == nullptr || pixels.drawsNothing()) return;
  auto* buffer = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels.getPixels());
  const SkIRect limit = SkIRect::MakeWH(pixels.width(), pixels.height());
  for (int32_t i = 0; i < count; ++i) {
    const int32_t left = static_cast<int32_t>(rects[i].left());
    const int32_t top = static_cast<int32_t>(rects[i].top());
    SkIRect area = SkIRect::MakeXYWH(left, top, static_cast<int32_t>(rects[i].width()),
                                     static_cast<int32_t>(rects[i].height()));
    // Emptied entries of the dirty list would be zero-sized blits; they are skipped.
    if (!area.intersect(limit) || area.isEmpty()) continue;
    output_->blt(output_, buffer, EfiBltBufferToVideo, area.left(), area.top(), area.left(),
                 area.top(), area.width(), area.height(), pixels.rowBytes());
  }
}

bool CScreenSurface::ModeSize(uint32_t* width, uint32_t* height) const {
  if (output_ == nullptr || output_->mode == nullptr || output_->mode->info == nullptr) {
    return false;
  }
  *width = output_->mode->info->horizontal_resolution;
  *height = output_->mode->info->vertical_resolution;
  return PixelBufferSize(static_cast<int32_t>(*width), static_cast<int32_t>(*height)) != 0;
}

void CScreenSurface::SaveScreen() {
  uint32_t width = 0;
  uint32_t height = 0;
  if (!ModeSize(&width, &height)) return;
  saved_.reset();
  if (!saved_.tryAllocN32Pixels(static_cast<int>(width), static_cast<int>(height), true)) {
    saved_.reset();
    return;
  }
  output_->blt(output_, static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(saved_.getPixels()),
               EfiBltVideoToBltBuffer, 0, 0, 0, 0, width, height, saved_.rowBytes());
}

void CScreenSurface::RestoreScreen() {
  uint32_t width = 0;
  uint32_t height = 0;
  if (saved_.drawsNothing() || !ModeSize(&width, &height)) return;
  if (width != static_cast<uint32_t>(saved_.width()) ||
      height != static_cast<uint32_t>(saved_.height())) {
    return;  // the mode changed since; the copy no longer fits
  }
  output_->blt(output_, static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(saved_.getPixels()),
               EfiBltBufferToVideo, 0, 0, 0, 0, width, height, saved_.rowBytes());
}
