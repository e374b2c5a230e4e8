// The board's resident flash service: it judges update capsules before anything in them runs.
// A capsule is accepted only when its signature, over the whole capsule, was made with the
// build's key and it names this board's model. The resident service writes nothing itself: the
// flash driver inside an accepted capsule does the writing.
#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/drivers/flash/board_capsule.h"
#include "uefi/system_table.h"

namespace {

constexpr const char* kBoardModel = "ZX90M-KESTRL";
constexpr const char* kVersionMajor = "38";
constexpr const char* kVersionMinor = "03";
constexpr const char* kBuildDate = "01/22/2018";
constexpr const char* kNoWriteText = "The board is written only by the flash driver of a capsule.";
constexpr UINTN kRefused = 1;

uint32_t gModeWord = 0;
uint32_t gProgressWord = 0;
FLASH_INFO_BLOCK gInfo = [] {
  FLASH_INFO_BLOCK info{};
  info.version_major = kVersionMajor;
  info.version_minor = kVersionMinor;
  info.date = kBuildDate;
  info.mode_word = &gModeWord;
  info.progress_word = &gProgressWord;
  info.model = kBoardModel;
  info.error_text = "";
  return info;
}();

const char* VerdictText(CAPSULE_VERDICT verdict) {
  switch (verdict) {
    case CAPSULE_VERDICT::kAccepted:
      return "accepted";
    case CAPSULE_VERDICT::kNotACapsule:
      return "not a capsule";
    case CAPSULE_VERDICT::kOtherBoard:
      return "made for another board";
    case CAPSULE_VERDICT::kBadSignature:
      return "bad signature";
  }
  return "?";
}

UINTN EFIAPI Verify(const void* image, FLASH_PROGRESS_CALLBACK, UINTN, PLATFORM_FLASH_PROTOCOL*) {
  if (image == nullptr) return kRefused;
  const CAPSULE_VERDICT verdict = CheckBoardCapsule(StatedCapsule(image), kBoardModel);
  BoardLog("resident flash service: capsule %s", VerdictText(verdict));
  return verdict == CAPSULE_VERDICT::kAccepted ? 0 : kRefused;
}

UINTN EFIAPI Update(const void*, FLASH_PROGRESS_CALLBACK, UINTN) {
  gInfo.error_text = kNoWriteText;
  return kRefused;
}

PLATFORM_FLASH_PROTOCOL gResidentFlash = {nullptr, &gInfo, &Update, &Verify};

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status = system_table->boot_services->install_protocol_interface(
      &handle, &kPlatformFlashProtocolGuid, EFI_NATIVE_INTERFACE, &gResidentFlash);
  if (!EFI_ERROR(status)) BoardLog("resident flash service installed");
  return status;
}
