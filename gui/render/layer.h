// A layer: the off-screen canvas in which a drawing view keeps its own pixels, a 32-bit bitmap in
// the screen's byte order. The framework keeps one running total of the bytes that layers hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"

// Bytes held by the pixels of every live layer.
extern uint64_t gLayerMemoryBytes;

class CLayer {
 public:
  // A cleared (fully transparent) layer, or null when the size is not positive, too large, or
  // its pixels cannot be allocated.
  static std::unique_ptr<CLayer> Create(int32_t width, int32_t height, bool opaque);
  ~CLayer();
  CLayer(const CLayer&) = delete;
  CLayer& operator=(const CLayer&) = delete;

  SkCanvas* GetCanvas() { return canvas_.get(); }
  const SkBitmap& GetBitmap() const { return bitmap_; }
  uint32_t* GetPixels() { return pixels_; }
  // True when every pixel is transparent black, as a cleared layer is.
  bool IsBlank() const;
  // Whether the layer was made opaque: composing it then copies its pixels instead of blending.
  bool IsOpaque() const { return bitmap_.alphaType() == kOpaque_SkAlphaType; }
  // Makes the layer opaque or not over the same pixels, which are left as they are: cheaper than
  // a new layer when a view's background changes between opaque and not.
  void SetOpaque(bool opaque);
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }

 private:
  CLayer(uint32_t* pixels, size_t bytes, int32_t width, int32_t height, bool opaque);

  uint32_t* pixels_;
  size_t bytes_;
  int32_t width_;
  int32_t height_;
  SkBitmap bitmap_;
  std::unique_ptr<SkCanvas> canvas_;
};
