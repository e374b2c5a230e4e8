#include "reference-board/loader/board_data_report.h"

#include <cstring>

#include "reference-board/common/board_log.h"
#include "reference-board/common/volume_section.h"
#include "uefi/board_contract.h"
#include "uefi/cursor.h"
#include "uefi/image_provider.h"

namespace {

constexpr uint16_t kArrowCursorImage = 2560;
constexpr uint16_t kCornerSeriesImage = 2384;  // asked for as the member before the first
constexpr uint32_t kCornerSeriesLength = 28;
constexpr int32_t kMemberBeforeFirst = -1;
constexpr uint8_t kBmpSignature[] = {'B', 'M'};
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kTrueTypeVersion = 0x00000100;  // 1.0, as stored

bool IsPng(const void* data, UINTN size) {
  return data != nullptr && size >= sizeof(kPngSignature) &&
         std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
}

void ReportFonts(EFI_BOOT_SERVICES* boot) {
  unsigned index = 0;
  for (const EFI_GUID& file : kFontFileGuids) {
    ++index;
    void* data = nullptr;
    UINTN size = 0;
    if (EFI_ERROR(ReadVolumeRawSection(boot, file, &data, &size))) {
      BoardLog("font %u: missing", index);
      continue;
    }
    uint32_t version = 0;
    if (size >= sizeof(version)) std::memcpy(&version, data, sizeof(version));
    BoardLog("font %u: %llu bytes, %s", index, static_cast<unsigned long long>(size),
             version == kTrueTypeVersion ? "TrueType" : "not TrueType");
    boot->free_pool(data);
  }
}

void ReportImages(EFI_BOOT_SERVICES* boot) {
  IMAGE_PROVIDER_PROTOCOL* provider = nullptr;
  if (EFI_ERROR(boot->locate_protocol(&kImageProviderProtocolGuid, nullptr,
                                      reinterpret_cast<void**>(&provider)))) {
    BoardLog("image provider: missing");
    return;
  }
  const void* data = nullptr;
  UINTN size = 0;
  EFI_STATUS status =
      provider->get_image(provider, &kFrontEndImageSetGuid, kArrowCursorImage, &data, &size);
  BoardLog("image %u: 0x%llx, %llu bytes, %s", kArrowCursorImage,
           static_cast<unsigned long long>(status), static_cast<unsigned long long>(size),
           IsPng(data, size) ? "PNG" : "not PNG");
  status = provider->get_series_image(provider, &kFrontEndImageSetGuid, kCornerSeriesImage,
                                      kCornerSeriesLength, kMemberBeforeFirst, &data, &size);
  BoardLog("series image %u of %u at %d: 0x%llx, %s", kCornerSeriesImage, kCornerSeriesLength,
           kMemberBeforeFirst, static_cast<unsigned long long>(status),
           IsPng(data, size) ? "PNG" : "not PNG");
}

void ReportLogo(EFI_BOOT_SERVICES* boot) {
  void* data = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadVolumeRawSection(boot, kDefaultLogoFileGuid, &data, &size))) {
    BoardLog("POST logo: missing");
    return;
  }
  const bool bmp =
      size >= sizeof(kBmpSignature) && std::memcmp(data, kBmpSignature, sizeof(kBmpSignature)) == 0;
  BoardLog("POST logo: %llu bytes, %s", static_cast<unsigned long long>(size),
           bmp ? "BMP" : "not BMP");
  boot->free_pool(data);
}

// The keyboard's picture, drawn without being shown: its labels are the firmware font's glyphs,
// so white pixels mean that font rendered them.
void ReportKeyboard(EFI_BOOT_SERVICES* boot) {
  CURSOR_PROTOCOL* keyboard = nullptr;
  if (EFI_ERROR(boot->locate_protocol(&kCursorProtocolGuid, nullptr,
                                      reinterpret_cast<void**>(&keyboard)))) {
    BoardLog("on-screen keyboard: missing");
    return;
  }
  int32_t width = 0;
  int32_t height = 0;
  keyboard->start(keyboard);
  keyboard->get_size(keyboard, &width, &height);
  void* pixels = nullptr;
  const UINTN count = static_cast<UINTN>(width) * static_cast<UINTN>(height);
  if (count == 0 ||
      EFI_ERROR(boot->allocate_pool(EfiBootServicesData,
                                    count * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL), &pixels))) {
    return;
  }
  auto* picture = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels);
  keyboard->get_image(keyboard, picture);
  UINTN ink = 0;
  for (UINTN i = 0; i < count; ++i) {
    ink += picture[i].red == UINT8_MAX && picture[i].green == UINT8_MAX &&
           picture[i].blue == UINT8_MAX;
  }
  BoardLog("on-screen keyboard: %dx%d, %llu label pixels", width, height,
           static_cast<unsigned long long>(ink));
  boot->free_pool(pixels);
}

}  // namespace

void ReportBoardData(EFI_BOOT_SERVICES* boot_services) {
  ReportFonts(boot_services);
  ReportImages(boot_services);
  ReportLogo(boot_services);
  ReportKeyboard(boot_services);
}
