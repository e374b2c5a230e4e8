#include "gui/render/layer.h"

#include <cstdlib>
#include <new>

#include "gui/render/pixel_buffer_size.h"

uint64_t gLayerMemoryBytes = 0;

std::unique_ptr<CLayer> CLayer::Create(int32_t width, int32_t height, bool opaque) {
  const size_t bytes = PixelBufferSize(width, height);
  if (bytes == 0) return nullptr;
  auto* pixels = static_cast<uint32_t*>(std::malloc(bytes));
  if (pixels == nullptr) return nullptr;
  std::unique_ptr<CLayer> layer(new (std::nothrow) CLayer(pixels, bytes, width, height, opaque));
  if (layer == nullptr) std::free(pixels);
  return layer;
}

CLayer::CLayer(uint32_t* pixels, size_t bytes, int32_t width, int32_t height, bool opaque)
    : pixels_(pixels), bytes_(bytes), width_(width), height_(height) {
  gLayerMemoryBytes += bytes_;
  const SkImageInfo info =
      SkImageInfo::MakeN32(width, height, opaque ? kOpaque_SkAlphaType : kPremul_SkAlphaType);
  bitmap_.installPixels(info, pixels_, info.minRowBytes());
  bitmap_.eraseColor(SK_ColorTRANSPARENT);
  canvas_ = std::make_unique<SkCanvas>(bitmap_);
}

void CLayer::SetOpaque(bool opaque) {
  if (IsOpaque() == opaque) return;
  // The canvas keeps the alpha type it was made with: it is made again over the same pixels.
  canvas_.reset();
  bitmap_.setAlphaType(opaque ? kOpaque_SkAlphaType : kPremul_SkAlphaType);
  canvas_ = std::make_unique<SkCanvas>(bitmap_);
}

bool CLayer::IsBlank() const {
  // Most layers asked are blank containers, read to the end: whole blocks are OR-ed together
  // without a branch, which the compiler turns into vector code.
  constexpr size_t kBlockPixels = 64;
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  size_t i = 0;
  for (; i + kBlockPixels <= count; i += kBlockPixels) {
    uint32_t any = 0;
    for (size_t j = 0; j < kBlockPixels; ++j) any |= pixels_[i + j];
    if (any != 0) return false;
  }
  for (; i < count; ++i) {
    if (pixels_[i] != 0) return false;
  }
  return true;
}

CLayer::~CLayer() {
  gLayerMemoryBytes -= bytes_;
  canvas_.reset();
  bitmap_.reset();
  std::free(pixels_);
}
