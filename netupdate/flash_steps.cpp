#include "netupdate/flash_steps.h"

#include "frontend/message_box.h"
#include "frontend/progress_window.h"
#include "gui/framework/application.h"

namespace {

constexpr CHAR16 kUpdateTitle[] = u"Vorn Network";
constexpr CHAR16 kWritingText[] = u"Updating the BIOS. Do not turn the power off...";
constexpr CHAR16 kResetNotice[] = u"Update successfully! System will be reset!";
constexpr CHAR16 kUpdateFailed[] = u"Update failed!";
// The service counts its progress word up to this much; the bar shows a share of it.
constexpr uint32_t kProgressSpan = 100;

void* gBox = nullptr;
POST_BOX_KEY gKey = {};

// While the image is written the update's progress window only draws: one pass a call, which
// takes no key (the console is locked) and runs no timer.
void DrawProgressWindow(UINTN action, UINTN percent) {
  const CModalPassOnce one_pass;
  const CPassDrawsOnly draws_only;
  ShowProgressWindow(action, kUpdateTitle, kWritingText, nullptr, percent, &gBox, &gKey);
}
void ShowWriting() { DrawProgressWindow(kProgressOpen, 0); }
void DrawWriting(uint32_t value) {
  DrawProgressWindow(kProgressUpdate, value > kProgressSpan ? kProgressSpan : value);
}
void ShowResetNotice() {
  ShowProgressWindow(kProgressClose, nullptr, nullptr, nullptr, 0, &gBox, &gKey);
  ShowMessageStrings(kUpdateTitle, kResetNotice, kMessageBoxOk, nullptr);
}
void ShowUpdateFailed() {
  ShowProgressWindow(kProgressClose, nullptr, nullptr, nullptr, 0, &gBox, &gKey);
  ShowMessageStrings(kUpdateTitle, kUpdateFailed, kMessageBoxOk, nullptr);
}

constexpr FLASH_DISPLAY kUpdateDisplay = {ShowWriting, DrawWriting, ShowResetNotice,
                                          ShowUpdateFailed};

EFI_STATUS VerifyWithInstalledService(ByteSpan capsule, FLASH_IMAGE_INFO* info) {
  PLATFORM_FLASH_PROTOCOL* flash = LocatePlatformFlash();
  if (flash == nullptr) return EFI_NOT_FOUND;
  const EFI_STATUS status = VerifyFlashImage(capsule, EFI_SUCCESS, flash);
  if (status == EFI_SUCCESS) *info = ReadFlashImageInfo(flash);
  return status;
}

EFI_STATUS WriteImage(ByteSpan capsule, CHAR16* error_text, size_t capacity) {
  return FlashFirmwareImage(capsule, kUpdateDisplay, error_text, capacity);
}

void ResetAfterUpdate() { ResetAfterFlash(kUpdateDisplay); }

}  // namespace

ONLINE_FLASH_STEPS gOnlineFlashSteps = {
    .verify_image = VerifyWithInstalledService,
    .load_flash_driver = LoadFlashDriverFromCapsule,
    .restore_flash_service = RestorePlatformFlashService,
    .show_firmware_info = nullptr,
    .flash_image = WriteImage,
    .reset_after_flash = ResetAfterUpdate,
};
