// A UEFI application that proves the firmware build of the libraries: it starts the run time,
// draws anti-aliased Latin and CJK text from an embedded TrueType subset and a decoded PNG with
// Skia into an N32 bitmap, and copies it to the screen. It reports on the debug port (0xE9) what
// run_probe.py checks: the mode, any character the face lacks, the picture, and the end of drawing.
// Then it waits, so that the screen can be captured.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "include/codec/SkCodec.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkFont.h"
#include "include/core/SkImage.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"
#include "include/core/SkStream.h"
#include "include/core/SkTypeface.h"
#include "platform/runtime.h"
#include "tests/vm/skia_probe/probe_uefi.h"

extern const uint8_t kProbeFont[];
extern const size_t kProbeFontSize;
extern const uint8_t kProbePicture[];
extern const size_t kProbePictureSize;
extern const uint8_t kProbeText[];
extern const size_t kProbeTextSize;

namespace {

constexpr uint16_t kDebugPort = 0xE9;
constexpr UINTN kWaitStepMicroseconds = 100'000;
constexpr int kWaitSteps = 1200;  // two minutes: the launcher captures the screen long before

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
    {.size = 48, .baseline = 220, .colour = kValue},
    {.size = 24, .baseline = 290, .colour = kHint},
};

void DebugWrite(std::string_view text) {
  for (const char c : text) {
    __asm__ volatile("outb %0, %1" : : "a"(static_cast<uint8_t>(c)), "Nd"(kDebugPort));
  }
}

__attribute__((format(printf, 1, 2))) void Report(const char* format, ...) {
  char line[128];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);
  DebugWrite("skia-probe: ");
  DebugWrite(line);
  DebugWrite("\n");
}

int CountMissingGlyphs(const SkFont& font, std::string_view text) {
  std::vector<SkGlyphID> glyphs(text.size());
  const int count =
      font.textToGlyphs(text.data(), text.size(), SkTextEncoding::kUTF8, glyphs.data(),
                        static_cast<int>(glyphs.size()));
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

void DrawText(SkCanvas& canvas, const sk_sp<SkTypeface>& face) {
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
  Report("missing glyphs %d", missing);
}

void DrawPicture(SkCanvas& canvas) {
  std::unique_ptr<SkCodec> codec =
      SkCodec::MakeFromStream(SkMemoryStream::MakeDirect(kProbePicture, kProbePictureSize));
  if (codec == nullptr) {
    Report("picture not recognised");
    return;
  }
  const SkImageInfo info =
      codec->getInfo().makeColorType(kN32_SkColorType).makeAlphaType(kPremul_SkAlphaType);
  SkBitmap picture;
  if (!picture.tryAllocPixels(info) ||
      codec->getPixels(info, picture.getPixels(), picture.rowBytes()) != SkCodec::kSuccess) {
    Report("picture not decoded");
    return;
  }
  canvas.drawImage(picture.asImage(), kPictureLeft, kPictureTop);
  Report("picture %dx%d", info.width(), info.height());
}

EFI_STATUS Run(probe::EFI_BOOT_SERVICES* boot_services) {
  probe::EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  EFI_STATUS status = boot_services->locate_protocol(&probe::kGraphicsOutputProtocolGuid,
                                                     nullptr, reinterpret_cast<void**>(&gop));
  if (EFI_ERROR(status)) {
    Report("no graphics output");
    return status;
  }
  const int width = static_cast<int>(gop->mode->info->horizontal_resolution);
  const int height = static_cast<int>(gop->mode->info->vertical_resolution);
  Report("mode %dx%d", width, height);

  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  SkBitmap screen;
  screen.installPixels(SkImageInfo::MakeN32Premul(width, height), pixels.data(),
                       static_cast<size_t>(width) * sizeof(uint32_t));
  SkCanvas canvas(screen);
  DrawPanel(canvas, width, height);
  sk_sp<SkTypeface> face =
      SkTypeface::MakeFromStream(SkMemoryStream::MakeDirect(kProbeFont, kProbeFontSize));
  if (face == nullptr) {
    Report("face not loaded");
    return EFI_LOAD_ERROR;
  }
  DrawText(canvas, face);
  DrawPicture(canvas);

  status = gop->blt(gop, pixels.data(), probe::kEfiBltBufferToVideo, 0, 0, 0, 0, width, height, 0);
  Report("drawn %s", EFI_ERROR(status) ? "with a failed Blt" : "on the screen");
  return status;
}

}  // namespace

extern "C" EFIAPI EFI_STATUS efi_main(EFI_HANDLE /*image*/, probe::EFI_SYSTEM_TABLE* system_table) {
  probe::EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  SetRuntimeBootServices(reinterpret_cast<EFI_BOOT_SERVICES*>(boot_services));
  RunLibraryConstructors();
  boot_services->set_watchdog_timer(0, 0, 0, nullptr);
  const EFI_STATUS status = Run(boot_services);
  for (int step = 0; step < kWaitSteps; ++step) boot_services->stall(kWaitStepMicroseconds);
  RunLibraryDestructors();
  return status;
}
