#include "gui/render/image_decoder.h"

#include <algorithm>
#include <new>

#include "gui/framework/screen_scale.h"
#include "gui/render/jpeg_image_decoder.h"
#include "gui/render/screen_surface.h"
#include "include/codec/SkCodec.h"
#include "src/codec/SkBmpCodec.h"
#include "src/codec/SkPngCodec.h"

namespace {

constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr size_t kPngSignatureBytes = 8;

// The graphics library's PNG or BMP decoder.
class CCodecImageDecoder final : public CImageDecoder {
 public:
  explicit CCodecImageDecoder(ImageFormat format) : format_(format) {}
  ImageFormat GetFormat() const override { return format_; }

  bool Decode(std::unique_ptr<SkStream> stream, SkBitmap* bitmap) override {
    bitmap->reset();
    SkCodec::Result result = SkCodec::kInvalidInput;
    std::unique_ptr<SkCodec> codec = format_ == ImageFormat::kPng
                                         ? SkPngCodec::MakeFromStream(std::move(stream), &result)
                                         : SkBmpCodec::MakeFromStream(std::move(stream), &result);
    if (codec == nullptr || result != SkCodec::kSuccess) return false;
    const SkImageInfo& encoded = codec->getInfo();
    const uint64_t pixels =
        static_cast<uint64_t>(encoded.width()) * static_cast<uint64_t>(encoded.height());
    if (encoded.isEmpty() || pixels > kMaxDecodedPixels ||
        !IsDecodableSize(static_cast<uint64_t>(encoded.width()),
                         static_cast<uint64_t>(encoded.height()))) {
      return false;
    }
    // No colour-space conversion: pictures are drawn as their bytes say.
    const SkImageInfo info = encoded.makeColorType(kN32_SkColorType)
                                 .makeAlphaType(kPremul_SkAlphaType)
                                 .makeColorSpace(nullptr);
    if (!bitmap->tryAllocPixels(info)) return false;
    if (codec->getPixels(info, bitmap->getPixels(), bitmap->rowBytes()) != SkCodec::kSuccess) {
      bitmap->reset();
      return false;
    }
    bitmap->setImmutable();
    return true;
  }

 private:
  ImageFormat format_;
};

std::unique_ptr<CImageDecoder> MakeDecoder(ImageFormat format) {
  if (format == ImageFormat::kJpeg) {
    return std::unique_ptr<CImageDecoder>(new (std::nothrow) CJpegImageDecoder());
  }
  return std::unique_ptr<CImageDecoder>(new (std::nothrow) CCodecImageDecoder(format));
}

}  // namespace

bool IsDecodableSize(uint64_t width, uint64_t height) {
  if (width * height > kMaxDecodedPixels) return false;
  const CScreenSurface* screen = CScreenSurface::GetInstance();
  if (screen->GetWidth() <= 0 || screen->GetHeight() <= 0) return true;
  // The artwork is drawn for the design layout and scaled to the screen.
  const uint64_t widest = static_cast<uint64_t>(std::max(screen->GetWidth(), kDesignWidth));
  const uint64_t tallest = static_cast<uint64_t>(std::max(screen->GetHeight(), kDesignHeight));
  return width <= widest && height <= tallest;
}

std::unique_ptr<CImageDecoder> ImageDecoderSelect(SkStream* stream) {
  uint8_t head[kPngSignatureBytes] = {};
  const size_t read = stream->read(head, sizeof(head));
  if (!stream->rewind()) return nullptr;
  if (read >= sizeof(kJpegSignature) && head[0] == kJpegSignature[0] &&
      head[1] == kJpegSignature[1] && head[2] == kJpegSignature[2]) {
    return MakeDecoder(ImageFormat::kJpeg);
  }
  if (SkPngCodec::IsPng(head, read)) return MakeDecoder(ImageFormat::kPng);
  return MakeDecoder(ImageFormat::kBmp);
}
