// Feeds arbitrary bytes to the decoder choice and the chosen decoder, as an image file on a USB
// drive or in a firmware volume would reach them while the front end shows its 1024 x 768 screen.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/render/image_decoder.h"
#include "gui/render/screen_surface.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkStream.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  static const bool kScreenSet =
      (CScreenSurface::GetInstance()->SetUp(nullptr, kScreenWidth, kScreenHeight), true);
  (void)kScreenSet;
  auto stream = std::make_unique<SkMemoryStream>(data, size, /*copyData=*/false);
  std::unique_ptr<CImageDecoder> decoder = ImageDecoderSelect(stream.get());
  SkBitmap bitmap;
  if (decoder != nullptr && decoder->Decode(std::move(stream), &bitmap)) {
    // Every pixel of a decoded picture is readable.
    volatile uint32_t sink = 0;
    for (int y = 0; y < bitmap.height(); ++y)
      sink = sink + *bitmap.getAddr32(bitmap.width() - 1, y);
  }
  return 0;
}
