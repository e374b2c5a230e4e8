#include "tests/vm/skia_probe/probe_scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "include/codec/SkCodec.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkFont.h"
#include "include/core/SkImage.h"
#include "include/core/SkPaint.h"
#include "include/core/SkStream.h"
#include "include/core/SkTypeface.h"

extern const uint8_t kProbeFont[];
extern const size_t kProbeFontSize;
extern const uint8_t kProbePicture[];
extern const size_t kProbePictureSize;
extern const uint8_t kProbeText[];
extern const size_t kProbeTextSize;

namespace {

constexpr SkColor kBackground = 0xFF0B1220;
constexpr SkColor kPanel = 0xFF16213A;
constexpr SkColor kHairline = 0xFF2A3A5C;
constexpr SkColor kAccent = 0xFF1CECFE;
constexpr SkColor kValue = 0xFFFFFFFF;
constexpr SkColor kHint = 0xFF9FA0A0;

constexpr SkScalar kMargin = 40;
constexpr SkScalar kPanelRadius = 8;
constexpr SkScalar kTextLeft = 72;
constexpr SkScalar kPictureLeft = 72;
constexpr SkScalar kPictureTop = 360;

struct TEXT_LINE_STYLE {
  SkScalar size;
  SkScalar baseline;
  SkColor colour;
};
constexpr TEXT_LINE_STYLE kLineStyles[] = {
    {.size = 40, .baseline = 130, .colour = kAccent},
    {.size = 42, .baseline = 215, .colour = kValue},
    {.size = 24, .baseline = 290, .colour = kHint},
};

int CountMissingGlyphs(const SkFont& font, std::string_view text) {
  std::vector<SkGlyphID> glyphs(text.size());
  const int count = font.textToGlyphs(text.data(), text.size(), SkTextEncoding::kUTF8,
                                      glyphs.data(), static_cast<int>(glyphs.size()));
  int missing = 0;
  for (int i = 0; i < count; ++i) missing += glyphs[i] == 0 ? 1 : 0;
  return missing;
}

void DrawPanel(SkCanvas& canvas, int width, int height) {
  canvas.clear(kBackground);
  const SkRect bounds = SkRect::MakeLTRB(kMargin, kMargin, width - kMargin, height - kMargin);
  SkPaint fill;
  fill.setColor(kPanel);
  canvas.drawRoundRect(bounds, kPanelRadius, kPanelRadius, fill);
  SkPaint edge;
  edge.setColor(kHairline);
  edge.setStyle(SkPaint::kStroke_Style);
  edge.setAntiAlias(true);
  canvas.drawRoundRect(bounds.makeInset(0.5f, 0.5f), kPanelRadius, kPanelRadius, edge);
}

int DrawText(SkCanvas& canvas, const sk_sp<SkTypeface>& face) {
  std::string_view text(reinterpret_cast<const char*>(kProbeText), kProbeTextSize);
  int missing = 0;
  for (const TEXT_LINE_STYLE& style : kLineStyles) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    SkFont font(face, style.size);
    font.setEdging(SkFont::Edging::kAntiAlias);
    SkPaint paint;
    paint.setColor(style.colour);
    paint.setAntiAlias(true);
    missing += CountMissingGlyphs(font, line);
    canvas.drawSimpleText(line.data(), line.size(), SkTextEncoding::kUTF8, kTextLeft,
                          style.baseline, font, paint);
  }
  return missing;
}

// Returns the picture's size, or an empty size when it did not decode.
SkISize DrawPicture(SkCanvas& canvas) {
  std::unique_ptr<SkCodec> codec =
      SkCodec::MakeFromStream(SkMemoryStream::MakeDirect(kProbePicture, kProbePictureSize));
  if (codec == nullptr) return SkISize::MakeEmpty();
  const SkImageInfo info =
      codec->getInfo().makeColorType(kN32_SkColorType).makeAlphaType(kPremul_SkAlphaType);
  SkBitmap picture;
  if (!picture.tryAllocPixels(info) ||
      codec->getPixels(info, picture.getPixels(), picture.rowBytes()) != SkCodec::kSuccess) {
    return SkISize::MakeEmpty();
  }
  canvas.drawImage(picture.asImage(), kPictureLeft, kPictureTop);
  return info.dimensions();
}

}  // namespace

PROBE_SCENE_RESULT DrawProbeScene(SkCanvas& canvas, int width, int height) {
  PROBE_SCENE_RESULT result;
  DrawPanel(canvas, width, height);
  sk_sp<SkTypeface> face =
      SkTypeface::MakeFromStream(SkMemoryStream::MakeDirect(kProbeFont, kProbeFontSize));
  result.face_loaded = face != nullptr;
  if (result.face_loaded) result.missing_glyphs = DrawText(canvas, face);
  const SkISize picture = DrawPicture(canvas);
  result.picture_width = picture.width();
  result.picture_height = picture.height();
  return result;
}
