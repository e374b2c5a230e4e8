// The flash driver that travels inside the reference board's capsules. Started by the setup
// utility in the resident service's place, it checks the capsule once more, shows the image's
// model, version and date through the shared information block, and writes the image to the
// board's flash chip, counting the progress word down as it goes.
#include <cstring>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/drivers/flash/board_capsule.h"
#include "reference-board/drivers/flash/flash_target.h"
#include "uefi/system_table.h"

namespace {

// This driver is built for the board it flashes.
constexpr const char* kBoardModel = "ZX90M-KESTRL";
constexpr UINTN kRefused = 1;

EFI_BOOT_SERVICES* gDriverBootServices = nullptr;
uint32_t gModeWord = 0;
uint32_t gProgressWord = 0;
char gModel[sizeof(BOARD_CAPSULE_BLOCK::model) + 1] = "";
char gVersionMajor[sizeof(BOARD_CAPSULE_BLOCK::version_major) + 1] = "";
char gVersionMinor[sizeof(BOARD_CAPSULE_BLOCK::version_minor) + 1] = "";
char gDate[sizeof(BOARD_CAPSULE_BLOCK::date) + 1] = "";
FLASH_PROGRESS_CALLBACK gProgress = nullptr;

FLASH_INFO_BLOCK gInfo = [] {
  FLASH_INFO_BLOCK info{};
  info.version_major = gVersionMajor;
  info.version_minor = gVersionMinor;
  info.date = gDate;
  info.mode_word = &gModeWord;
  info.progress_word = &gProgressWord;
  info.model = gModel;
  info.error_text = "";
  return info;
}();

template <size_t N, size_t M>
void CopyField(char (&out)[N], const char (&field)[M]) {
  static_assert(N == M + 1);
  std::memcpy(out, field, M);
  out[M] = '\0';
}

UINTN EFIAPI Verify(const void* image, FLASH_PROGRESS_CALLBACK, UINTN, PLATFORM_FLASH_PROTOCOL*) {
  if (image == nullptr) return kRefused;
  const std::span<const uint8_t> capsule = StatedCapsule(image);
  if (CheckBoardCapsule(capsule, kBoardModel) != CAPSULE_VERDICT::kAccepted) return kRefused;
  const BOARD_CAPSULE_BLOCK& block = CapsuleBlock(capsule);
  CopyField(gModel, block.model);
  CopyField(gVersionMajor, block.version_major);
  CopyField(gVersionMinor, block.version_minor);
  CopyField(gDate, block.date);
  // The caller takes the progress word's value before an update as the count it starts from.
  FIRMWARE_CAPSULE_HEADER header;
  std::memcpy(&header, capsule.data(), sizeof(header));
  gProgressWord = FlashTargetChunks(capsule.size() - header.image_offset);
  return 0;
}

void ReportProgress(uint32_t chunks_left) {
  gProgressWord = chunks_left;
  if (gProgress != nullptr) gProgress();
}

UINTN EFIAPI Update(const void* image, FLASH_PROGRESS_CALLBACK progress, UINTN) {
  const std::span<const uint8_t> capsule =
      image == nullptr ? std::span<const uint8_t>() : StatedCapsule(image);
  if (CheckBoardCapsule(capsule, kBoardModel) != CAPSULE_VERDICT::kAccepted) {
    gInfo.error_text = "The capsule is not one of this board's.";
    return kRefused;
  }
  FIRMWARE_CAPSULE_HEADER header;
  std::memcpy(&header, capsule.data(), sizeof(header));
  const std::span<const uint8_t> firmware = capsule.subspan(header.image_offset);
  gProgress = progress;
  const bool written = WriteFlashTarget(gDriverBootServices, firmware, &ReportProgress);
  gProgress = nullptr;
  if (!written) {
    gInfo.error_text = "Writing the flash chip failed.";
    return kRefused;
  }
  return 0;
}

PLATFORM_FLASH_PROTOCOL gCapsuleFlash = {nullptr, &gInfo, &Update, &Verify};

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  gDriverBootServices = system_table->boot_services;
  BoardLog("capsule flash driver started");
  EFI_HANDLE handle = nullptr;
  return system_table->boot_services->install_protocol_interface(
      &handle, &kPlatformFlashProtocolGuid, EFI_NATIVE_INTERFACE, &gCapsuleFlash);
}
