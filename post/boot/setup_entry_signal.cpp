#include "post/boot/setup_entry_signal.h"

#include "browser/engine/post_services.h"
#include "browser/engine/protocol_event.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/status_code_report.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/post_status.h"
#include "uefi/status_code.h"

namespace {

constexpr EFI_STATUS_CODE_VALUE kSetupEnteredProgressCode = 0x03050007;
constexpr UINTN kSetupScreenWidth = 1024;
constexpr UINTN kSetupScreenHeight = 768;

bool gSetupEnterSignalled = false;

}  // namespace

void SignalSetupEnter() {
  if (gSetupEnterSignalled) return;
  SignalProtocolEvent(kSetupEnterEventGuid);
  gSetupEnterSignalled = true;
  CallHook(HOOK_BEFORE_SETUP_ENTRY, nullptr);
  // The password prompt may have changed the mode under the setup screen.
  if (PostStatus().state == kPostSetupRunning || PostStatus().state == kPostFrontEndRunning)
    SetClosestGopMode(kSetupScreenWidth, kSetupScreenHeight);
  SignalProtocolEvent(kSetupEnterEventGuid);
  ReportStatusCodeValue(EFI_PROGRESS_CODE, kSetupEnteredProgressCode);
}

void ResetSetupEnterSignal() { gSetupEnterSignalled = false; }
