/*
 * Turns a BMP or JPEG logo into pixels and puts them on the screen through the UEFI graphics
 * output. DrawLogoImage is the main path: it tells the format from the first two bytes, decodes,
 * then may switch the mode or scale the picture, and hands the result to DrawImageAt, which
 * places, clips and copies it. gLogoNativeMode decides between the mode switch and scaling;
 * gLogoExtent.collecting must be nonzero before a draw for scaling to happen and for the drawn
 * rectangle to be recorded. SelectPanelNativeMode belongs before the drawing, since sizes and
 * positions come from the mode then in force.
 */
#include "post/flow/logo_drawing.h"

#include <algorithm>
#include <cstring>

#include "browser/engine/password_record.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/image_scaling.h"
#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"
#include "uefi/device_path.h"
#include "uefi/firmware_volume.h"
#include "uefi/hii_font.h"
#include "uefi/logo_protocols.h"

LOGO_EXTENT gLogoExtent = {};
// While nonzero, DrawLogoImage leaves the graphics mode alone and scales each collected picture,
// small ones too; at 0 it draws at the file's own size and may change the mode.
uint8_t gLogoNativeMode = 1;
uint64_t gLogoScreenWidth = 0;
uint64_t gLogoScreenHeight = 0;

namespace {

// A logo in native mode fits 40% of the screen in both directions; placed centre-top, its
// middle sits at 38.2% of the screen's height.
constexpr int64_t kLogoShareNumerator = 4;
constexpr int64_t kLogoShareDenominator = 10;
constexpr int64_t kLogoCentreNumerator = 382;
constexpr int64_t kLogoCentreDenominator = 1000;
constexpr uint32_t kNoMode = 255;
constexpr uint32_t kFallbackModeWidth = 1024;
constexpr uint32_t kFallbackModeHeight = 768;
constexpr uint8_t kQuietBootNativeMode = 2;

// EDID: the feature byte, its preferred-timing bit, and the first detailed timing's size fields.
constexpr size_t kEdidBlockBytes = 128;
constexpr size_t kEdidFeatureSupport = 24;
constexpr uint8_t kEdidPreferredTimingIsNative = 0x02;
constexpr size_t kEdidActiveLow = 56;
constexpr size_t kEdidActiveHigh = 58;
constexpr size_t kEdidVerticalLow = 59;
constexpr size_t kEdidVerticalHigh = 61;
constexpr uint8_t kHighNibbleShift = 4;
constexpr UINTN kByteRange = 256;

constexpr uint8_t kBmpMagic[] = {'B', 'M'};
constexpr uint8_t kJpegMagic[] = {0xFF, 0xD8};
constexpr size_t kBmpFileSizeField = 2;

bool StartsWith(ByteSpan image, const uint8_t (&magic)[2]) {
  return image.size() >= sizeof(magic) && image[0] == magic[0] && image[1] == magic[1];
}

// Passing these tests lets a caller read mode->info straight away. FindPostGraphicsOutput returns
// only outputs that pass them, which is why code holding its result uses gop->mode->info
// unchecked.
EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* ModeOf(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop) {
  if (gop == nullptr || gop->mode == nullptr || gop->mode->info == nullptr) return nullptr;
  return gop->mode;
}

void ClearScreen(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* mode = ModeOf(gop);
  if (mode == nullptr) return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black = {};
  gop->blt(gop, &black, EfiBltVideoFill, 0, 0, 0, 0, mode->info->horizontal_resolution,
           mode->info->vertical_resolution, 0);
}

// The quiet-boot byte of the password record asks for the panel's native mode.
bool NativeModeRequested() {
  const SecretBuffer record = ReadPasswordRecord();
  // The size test guards the read: a record shorter than the structure, or an empty one, counts as
  // no request.
  return record.Size() >= sizeof(SETUP_PASSWORD_RECORD) &&
         record.Data()[offsetof(SETUP_PASSWORD_RECORD, quiet_boot)] == kQuietBootNativeMode;
}

// The first graphics output whose handle also carries a device path: the real display.
EFI_HANDLE FindDisplayHandle() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kGraphicsOutputProtocolGuid,
                                                    nullptr, &count, &handles))) {
    return nullptr;
  }
  EFI_HANDLE found = nullptr;
  for (UINTN i = 0; i < count && found == nullptr; ++i) {
    void* path = nullptr;
    if (!EFI_ERROR(gBootServices->handle_protocol(handles[i], &kDevicePathProtocolGuid, &path)))
      found = handles[i];
  }
  gBootServices->free_pool(handles);
  return found;
}

struct RESOLUTION {
  UINTN width;
  UINTN height;
};

// The preferred timing of the display's EDID, or 0 x 0. An EDID shorter than its first block
// counts as none.
RESOLUTION NativeResolution(const EFI_EDID_ACTIVE_PROTOCOL* edid) {
  if (edid == nullptr || edid->edid == nullptr || edid->size_of_edid < kEdidBlockBytes) return {};
  const ByteSpan block(edid->edid, kEdidBlockBytes);
  if ((block[kEdidFeatureSupport] & kEdidPreferredTimingIsNative) == 0) return {};
  // Each side is 12 bits: a low byte, plus the upper nibble of a second byte as bits 8 to 11. A
  // low byte of 0x80 with a high byte of 0x70 gives 128 + 7 * 256 = 1920; 0x38 with 0x40 gives 56
  // + 4 * 256 = 1080.
  return {block[kEdidActiveLow] + (block[kEdidActiveHigh] >> kHighNibbleShift) * kByteRange,
          block[kEdidVerticalLow] + (block[kEdidVerticalHigh] >> kHighNibbleShift) * kByteRange};
}

// The size that fits the picture into 40% of the screen with its aspect kept; at least 1 x 1.
RESOLUTION NativeLogoSize(UINTN image_width, UINTN image_height, UINTN screen_width,
                          UINTN screen_height) {
  // The limits in whole pixels: a 1920 x 1080 screen allows 768 x 432. Multiplying before dividing
  // matters, as 4 / 10 in integers is 0.
  const uint64_t max_height = screen_height * kLogoShareNumerator / kLogoShareDenominator;
  const uint64_t max_width = screen_width * kLogoShareNumerator / kLogoShareDenominator;
  RESOLUTION size;
  // Compares the aspect ratios by cross-multiplication, without fractions. On that screen an 800 x
  // 600 picture gives 432 * 800 = 345600 against 768 * 600 = 460800, so the height is the limit
  // and the result is 576 x 432. The image sides must not be 0, as each branch divides by one of
  // them; DrawLogoImage refuses such pictures first.
  if (max_height * image_width < max_width * image_height) {
    size = {
        image_width * screen_height * kLogoShareNumerator / kLogoShareDenominator / image_height,
        max_height};
  } else {
    size = {max_width, image_height * screen_width * kLogoShareNumerator / kLogoShareDenominator /
                           image_width};
  }
  // The integer division can reach 0 for long, thin pictures: 4000 x 1 on a 1920-pixel screen
  // gives 768 / 4000. One pixel keeps the allocation and the drawing from being empty.
  size.width = std::max<UINTN>(size.width, 1);
  size.height = std::max<UINTN>(size.height, 1);
  return size;
}

// Right and bottom are one past the last pixel. A first picture of 200 x 50 at (100, 100) sets the
// edges 100, 100, 300, 150; a second of 100 x 100 at (50, 120) widens them to 50, 100, 300, 220, a
// rectangle of 250 x 120.
void MergeExtent(UINTN x, UINTN y, UINTN width, UINTN height) {
  LOGO_EXTENT& extent = gLogoExtent;
  // The first picture overwrites the edges that are there; a minimum taken with zeroed edges would
  // pin the corner to (0, 0).
  if (extent.collecting == 1) {
    extent.left = x;
    extent.top = y;
    extent.right = x + width;
    extent.bottom = y + height;
  } else {
    extent.left = std::min<uint64_t>(extent.left, x);
    extent.top = std::min<uint64_t>(extent.top, y);
    extent.right = std::max<uint64_t>(extent.right, x + width);
    extent.bottom = std::max<uint64_t>(extent.bottom, y + height);
  }
  // Stops at 255: a wrap to 0 would read as not collecting, and later pictures would be neither
  // scaled nor recorded.
  if (extent.collecting < UINT8_MAX) ++extent.collecting;
}

}  // namespace

EFI_GRAPHICS_OUTPUT_PROTOCOL* FindPostGraphicsOutput() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  if (gSystemTable != nullptr && gSystemTable->console_out_handle != nullptr &&
      !EFI_ERROR(gBootServices->handle_protocol(gSystemTable->console_out_handle,
                                                &kGraphicsOutputProtocolGuid,
                                                reinterpret_cast<void**>(&gop))) &&
      ModeOf(gop) != nullptr) {
    return gop;
  }
  // The first lookup may have left a pointer to an output without mode information, so it is
  // dropped before the second one.
  gop = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&gop)))) {
    return nullptr;
  }
  return ModeOf(gop) != nullptr ? gop : nullptr;
}

void GetGopResolution(UINTN* width, UINTN* height) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* mode = ModeOf(FindPostGraphicsOutput());
  *width = mode != nullptr ? mode->info->horizontal_resolution : 0;
  *height = mode != nullptr ? mode->info->vertical_resolution : 0;
}

// Asks for the size of each mode and keeps the smallest distance. For 1280 x 720, a 1024 x 768
// mode is 256 + 48 = 304 away and 1280 x 1024 is 0 + 304 = 304 away, so the later of the two wins.
void SetClosestGopMode(UINTN width, UINTN height) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = FindPostGraphicsOutput();
  if (gop == nullptr) return;
  uint32_t best = kNoMode;
  uint64_t best_distance = UINT64_MAX;
  for (uint32_t mode = 0; mode < gop->mode->max_mode; ++mode) {
    UINTN size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    if (EFI_ERROR(gop->query_mode(gop, mode, &size, &info)) || info == nullptr) continue;
    // Takes the smaller value from the larger: the operands are unsigned, and a negative
    // difference would wrap to a huge distance.
    const uint64_t distance =
        (info->horizontal_resolution > width ? info->horizontal_resolution - width
                                             : width - info->horizontal_resolution) +
        (info->vertical_resolution > height ? info->vertical_resolution - height
                                            : height - info->vertical_resolution);
    gBootServices->free_pool(info);
    if (distance <= best_distance) {
      best_distance = distance;
      best = mode;
    }
  }
  if (best != kNoMode) gop->set_mode(gop, best);
}

// Works on the display's own handle, where output and EDID are looked up together. One pass over
// the modes notes three candidates and the choice follows afterwards; within each kind the last
// match wins.
void SelectPanelNativeMode() {
  const EFI_HANDLE display = FindDisplayHandle();
  if (display == nullptr) return;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(display, &kGraphicsOutputProtocolGuid,
                                               reinterpret_cast<void**>(&gop))) ||
      ModeOf(gop) == nullptr) {
    return;
  }
  RESOLUTION native = {};
  EFI_EDID_ACTIVE_PROTOCOL* edid = nullptr;
  if (!EFI_ERROR(gBootServices->handle_protocol(display, &kEdidActiveProtocolGuid,
                                                reinterpret_cast<void**>(&edid)))) {
    // With an EDID on the handle, the mode changes only when the password record asks for it.
    // Without one, native stays 0 x 0 and the search goes on for the 1024 x 768 fallback.
    if (!NativeModeRequested()) return;
    native = NativeResolution(edid);
  }
  uint32_t exact = kNoMode, same_aspect = kNoMode, fallback = kNoMode;
  // Stopping below kNoMode keeps a real mode's index from being mistaken for "none found".
  for (uint32_t mode = 0; mode < gop->mode->max_mode && mode < kNoMode; ++mode) {
    UINTN size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    if (EFI_ERROR(gop->query_mode(gop, mode, &size, &info)) || info == nullptr) continue;
    const uint64_t width = info->horizontal_resolution, height = info->vertical_resolution;
    gBootServices->free_pool(info);
    if (width == native.width && height == native.height) exact = mode;
    // Equal aspect, again by cross-multiplication: on a 1920 x 1080 panel, 1280 x 720 matches
    // because 1920 * 720 = 1080 * 1280 = 1382400. The width test keeps an unknown panel size from
    // matching as 0 = 0.
    if (native.width != 0 && native.width * height == native.height * width) same_aspect = mode;
    if (width == kFallbackModeWidth && height == kFallbackModeHeight) fallback = mode;
  }
  uint32_t chosen = fallback;
  if (native.width != 0 && native.height != 0) {
    chosen = exact != kNoMode ? exact : same_aspect != kNoMode ? same_aspect : fallback;
  }
  if (chosen == kNoMode) return;
  gop->set_mode(gop, chosen);
  ClearScreen(gop);
}

// Works out the top-left corner from the placement code, cuts off what lies outside the screen and
// copies the rest. The arithmetic is signed, because a picture larger than the screen can give a
// negative corner.
void DrawImageAt(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, UINTN placement, UINTN width,
                 UINTN height, INTN x, INTN y, UINTN stride) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = FindPostGraphicsOutput();
  if (gop == nullptr || pixels == nullptr || width == 0 || height == 0) return;
  const int64_t screen_w = gop->mode->info->horizontal_resolution;
  const int64_t screen_h = gop->mode->info->vertical_resolution;
  const int64_t w = static_cast<int64_t>(width), h = static_cast<int64_t>(height);
  int64_t left = x, top = y;
  switch (placement) {
    case kPlaceLeftTop:
      break;
    case kPlaceCentreTop:
      left = (screen_w - w) / 2;
      break;
    case kPlaceRightTop:
      left = screen_w - w - x;
      break;
    case kPlaceRightCentre:
      left = screen_w - w - x;
      top = (screen_h - h) / 2;
      break;
    case kPlaceRightBottom:
      left = screen_w - w - x;
      top = screen_h - h - y;
      break;
    case kPlaceCentreBottom:
      left = (screen_w - w) / 2;
      top = screen_h - h - y;
      break;
    case kPlaceLeftBottom:
      top = screen_h - h - y;
      break;
    case kPlaceLeftCentre:
      top = (screen_h - h) / 2;
      break;
    case kPlaceCentre:
      left = (screen_w - w) / 2;
      // A picture within 40% of both sides gets its middle at 38.2% of the height: on a 1080-line
      // screen, 432 lines start at 412 - 216 = 196. A larger one is centred plainly.
      if (w <= screen_w * kLogoShareNumerator / kLogoShareDenominator &&
          h <= screen_h * kLogoShareNumerator / kLogoShareDenominator) {
        top = screen_h * kLogoCentreNumerator / kLogoCentreDenominator - h / 2;
      } else {
        top = (screen_h - h) / 2;
      }
      break;
    default:
      break;
  }
  // Off the top or left edge the picture is entered further; what stays outside is not drawn.
  const int64_t source_x = left < 0 ? -left : 0;
  const int64_t source_y = top < 0 ? -top : 0;
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  // A 2000-pixel picture centred on a 1920-pixel screen had left = -40: the copy starts at source
  // column 40 and screen column 0, and min(1960, 1920) draws 1920 columns.
  const int64_t drawn_w = std::min(w - source_x, screen_w - left);
  const int64_t drawn_h = std::min(h - source_y, screen_h - top);
  if (drawn_w <= 0 || drawn_h <= 0) return;
  // The last argument is the length in bytes of a full source row, not of the drawn part, so that
  // clipped rows are still found in the buffer. This kind of copy only reads the pixels, which
  // permits the const_cast.
  gop->blt(gop, const_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels), EfiBltBufferToVideo,
           static_cast<UINTN>(source_x), static_cast<UINTN>(source_y), static_cast<UINTN>(left),
           static_cast<UINTN>(top), static_cast<UINTN>(drawn_w), static_cast<UINTN>(drawn_h),
           stride * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (gLogoExtent.collecting != 0) {
    MergeExtent(static_cast<UINTN>(left), static_cast<UINTN>(top), static_cast<UINTN>(drawn_w),
                static_cast<UINTN>(drawn_h));
  }
}

// With add the four values are inputs and stay unchanged; otherwise they are outputs, and the
// edges are turned back into a size.
void UpdateLogoExtent(UINTN* x, UINTN* y, UINTN* width, UINTN* height, bool add) {
  if (add) {
    MergeExtent(*x, *y, *width, *height);
    return;
  }
  *x = gLogoExtent.left;
  *y = gLogoExtent.top;
  *width = gLogoExtent.right - gLogoExtent.left;
  *height = gLogoExtent.bottom - gLogoExtent.top;
}

EFI_STATUS DrawLogoImage(ByteSpan image, UINTN placement, INTN x, INTN y, bool allow_mode_change,
                         UINTN* width, UINTN* height, LogoRefusal* refusal) {
  *width = 0;
  *height = 0;
  LogoRefusal ignored = LogoRefusal::kNone;
  LogoRefusal& why = refusal != nullptr ? *refusal : ignored;
  why = LogoRefusal::kNone;
  if (FindPostGraphicsOutput() == nullptr) return EFI_UNSUPPORTED;
  UINTN screen_w = 0, screen_h = 0;
  GetGopResolution(&screen_w, &screen_h);

  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* decoded = nullptr;
  UINTN decoded_size = 0, image_w = 0, image_h = 0;
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (StartsWith(image, kBmpMagic)) {
    status = DecodeBmpImage(image, &decoded, &decoded_size, &image_h, &image_w, &why);
  } else if (StartsWith(image, kJpegMagic)) {
    uint32_t jpeg_w = 0, jpeg_h = 0, row_length = 0;
    status = DecodeJpegImage(image, &decoded, &decoded_size, &jpeg_h, &jpeg_w, &row_length, &why);
    image_w = jpeg_w;
    image_h = jpeg_h;
  } else {
    why = LogoRefusal::kNotAPicture;
  }
  // Owns the decoded pixels from here, so each later return frees them.
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> picture(decoded);
  if (EFI_ERROR(status)) return status;
  if (image_w == 0 || image_h == 0) return EFI_UNSUPPORTED;
  *width = image_w;
  *height = image_h;

  const bool oversized = image_w > screen_w || image_h > screen_h;
  // The resolution is read again because the closest mode may still differ from the picture's
  // size, and the tests below must use the mode now set.
  if (allow_mode_change && oversized && gLogoNativeMode == 0) {
    SetClosestGopMode(image_w, image_h);
    GetGopResolution(&screen_w, &screen_h);
  }
  gLogoScreenWidth = screen_w;
  gLogoScreenHeight = screen_h;

  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* drawn = picture.get();
  UINTN drawn_w = image_w, drawn_h = image_h;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> scaled;
  // Scaling enlarges as well as shrinks: 100 x 100 on a 1920 x 1080 screen becomes 432 x 432. It
  // needs both a running collection and native mode.
  if (gLogoExtent.collecting != 0 && gLogoNativeMode != 0) {
    const RESOLUTION size = NativeLogoSize(image_w, image_h, screen_w, screen_h);
    scaled = AllocateZeroedPool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(
        size.width * size.height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
    // Without memory for the scaled copy, the decoded picture is drawn at its own size and
    // DrawImageAt clips it.
    if (scaled != nullptr) {
      ScaleImageBilinear(picture.get(), image_w, image_h, scaled.get(), size.width, size.height);
      drawn = scaled.get();
      drawn_w = size.width;
      drawn_h = size.height;
    }
    // DrawImageAt takes y as given for this code, so the 38.2% rule is applied here, once drawn_h
    // has its final value.
    if (placement == kPlaceCentreTop) {
      y = static_cast<INTN>(screen_h * kLogoCentreNumerator / kLogoCentreDenominator - drawn_h / 2);
    }
  } else if (image_w > screen_w || image_h > screen_h) {
    why = LogoRefusal::kTooLarge;
    return EFI_SUCCESS;  // too large for this screen: left out
  }
  DrawImageAt(drawn, placement, drawn_w, drawn_h, x, y, drawn_w);
  return EFI_SUCCESS;
}

EFI_STATUS ReadFirmwareVolumeRawSection(const EFI_GUID& file, void** buffer, UINTN* size) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status = gBootServices->locate_handle_buffer(ByProtocol, &kFirmwareVolume2ProtocolGuid,
                                                          nullptr, &count, &handles);
  if (EFI_ERROR(status)) return EFI_NOT_FOUND;
  status = EFI_NOT_FOUND;
  // Each pass starts with a null buffer, which asks the volume to allocate one that the caller
  // then owns. EFI_BUFFER_TOO_SMALL also ends the search and is returned, while other errors move
  // on to the next volume.
  for (UINTN i = 0; i < count; ++i) {
    EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
    if (EFI_ERROR(gBootServices->handle_protocol(handles[i], &kFirmwareVolume2ProtocolGuid,
                                                 reinterpret_cast<void**>(&volume)))) {
      continue;
    }
    *buffer = nullptr;
    *size = 0;
    uint32_t authentication = 0;
    const EFI_STATUS read =
        volume->read_section(volume, &file, EFI_SECTION_RAW, 0, buffer, size, &authentication);
    if (!EFI_ERROR(read) || read == EFI_BUFFER_TOO_SMALL) {
      status = read;
      break;
    }
  }
  gBootServices->free_pool(handles);
  return status;
}

EFI_STATUS RenderTextImage(const CHAR16* text, EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground,
                           EFI_GRAPHICS_OUTPUT_BLT_PIXEL background, UINTN* width, UINTN* height,
                           EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels, UINTN* stride) {
  EFI_HII_FONT_PROTOCOL* font = nullptr;
  EFI_STATUS status = gBootServices->locate_protocol(&kHiiFontProtocolGuid, nullptr,
                                                     reinterpret_cast<void**>(&font));
  if (EFI_ERROR(status)) return status;
  EFI_FONT_DISPLAY_INFO info = {};
  info.foreground_color = foreground;
  info.background_color = background;
  // The system's font, size and style are taken, but the mask names no system colours, so the two
  // colours set above apply.
  info.font_info_mask = EFI_FONT_INFO_SYS_FONT | EFI_FONT_INFO_SYS_SIZE | EFI_FONT_INFO_SYS_STYLE;

  // First the protocol sizes the line, then the line is drawn into a bitmap of that size.
  EFI_IMAGE_OUTPUT* sizing = nullptr;
  EFI_HII_ROW_INFO* rows = nullptr;
  UINTN row_count = 0;
  status = font->string_to_image(font, EFI_HII_OUT_FLAG_WRAP, text, &info, &sizing, 0, 0, &rows,
                                 &row_count, nullptr);
  // Given a null output, the protocol allocates the image and its bitmap itself. Both are freed
  // before the status is looked at, so that a failure does not leak them.
  if (sizing != nullptr) {
    FreePoolBuffer(sizing->image.bitmap);
    FreePoolBuffer(sizing);
  }
  if (EFI_ERROR(status) || rows == nullptr || row_count == 0) {
    FreePoolBuffer(rows);
    return EFI_ERROR(status) ? status : EFI_NOT_FOUND;
  }
  const UINTN line_w = rows[0].line_width, line_h = rows[0].line_height;
  FreePoolBuffer(rows);
  // EFI_IMAGE_OUTPUT holds its sides in 16 bits, so a larger line would be truncated by the casts
  // below.
  if (line_w == 0 || line_h == 0 || line_w > UINT16_MAX || line_h > UINT16_MAX)
    return EFI_NOT_FOUND;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> bitmap = AllocateZeroedPool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(
      line_w * line_h * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (bitmap == nullptr) return EFI_OUT_OF_RESOURCES;
  EFI_IMAGE_OUTPUT output = {static_cast<uint16_t>(line_w), static_cast<uint16_t>(line_h), {}};
  output.image.bitmap = bitmap.get();
  EFI_IMAGE_OUTPUT* target = &output;
  status = font->string_to_image(font, EFI_HII_OUT_FLAG_WRAP, text, &info, &target, 0, 0, nullptr,
                                 nullptr, nullptr);
  // A failure here frees the bitmap through PoolPtr and leaves the caller's outputs unset;
  // ownership passes out only with release().
  if (EFI_ERROR(status)) return status;
  *width = line_w;
  *height = line_h;
  *stride = line_w;
  *pixels = bitmap.release();
  return EFI_SUCCESS;
}

EFI_STATUS DrawProtocolLogo(const void*) {
  PLATFORM_LOGO_PROTOCOL* logo = nullptr;
  EFI_STATUS status = gBootServices->locate_protocol(&kPlatformLogoProtocolGuid, nullptr,
                                                     reinterpret_cast<void**>(&logo));
  if (EFI_ERROR(status)) return status;
  UINTN x = 0, y = 0;
  uint8_t* image = nullptr;
  status = logo->get_logo(logo, &x, &y, &image);
  if (!EFI_ERROR(status) && image != nullptr && image[0] == kBmpMagic[0] &&
      image[1] == kBmpMagic[1]) {
    // The protocol gives no size: the BMP's own file-size field bounds every read.
    uint32_t file_size = 0;
    // The field sits at offset 2, which is not aligned for a 32-bit read, hence the copy.
    std::memcpy(&file_size, image + kBmpFileSizeField, sizeof(file_size));
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
    UINTN pixels_size = 0, w = 0, h = 0;
    if (!EFI_ERROR(DecodeBmpImage(ByteSpan(image, file_size), &pixels, &pixels_size, &h, &w))) {
      DrawImageAt(pixels, kPlaceCustom, w, h, static_cast<INTN>(x), static_cast<INTN>(y), w);
      FreePoolBuffer(pixels);
    }
  }
  // Called whether or not get_logo succeeded; a get_logo error takes precedence in the result.
  const EFI_STATUS shown = logo->logo_shown(logo);
  return EFI_ERROR(status) ? status : shown;
}
