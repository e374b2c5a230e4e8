// The drive password prompt at POST: every locked drive not asked yet gets three tries of its
// user password in a box titled with its name. A drive whose try counter has expired is not
// asked; it says how to get the tries back.
#include <algorithm>
#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/string_display_width.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/status_code_report.h"
#include "browser/string_tokens.h"
#include "browser/text/screen_buffer.h"
#include "post/flow/post_hot_keys.h"
#include "post/flow/post_screen.h"
#include "post/security/hdd_security.h"
#include "post/security/password_prompt.h"
#include "post/string_tokens.h"
#include "uefi/simple_text.h"
#include "uefi/status_code.h"

namespace {

constexpr UINTN kMinimumPromptCells = 32;
constexpr UINTN kMessageCells = 32;
constexpr UINTN kPromptTries = 3;
constexpr UINTN kBrightWhiteOnBlack = 15;

UINTN CellsOf(uint16_t token) {
  PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, token, nullptr));
  return text != nullptr ? GetStringDisplayWidth(text.get()) / kUnitsPerNarrowCell : 0;
}

bool TriesExpired(HDD_SECURITY_DEVICE* device) {
  uint16_t status = 0;
  HDD_SECURITY_PROTOCOL* security = device->security;
  return !EFI_ERROR(security->get_status(security, &status)) &&
         (status & kHddSecurityTriesExpired) != 0;
}

// Three tries; true once the drive took a password. *expired when its counter had run out.
bool AskForPassword(uint16_t title_token, HDD_SECURITY_DEVICE* device, bool* expired) {
  const UINTN prompt_cells = std::max(CellsOf(kStrHddEnterUserPassword), kMinimumPromptCells);
  const UINTN expired_cells = CellsOf(kStrHddPowerCycle);
  const UINTN box_cells = CellsOf(kStrHddMasterPasswordHint);
  UINTN column = 0, row = 0;
  DrawPasswordBox(title_token, box_cells, &column, &row);
  // The buffer wipes itself on every way out.
  SecretBuffer typed;
  if (!typed.Allocate(kHddPasswordBytes * sizeof(CHAR16))) return false;
  for (UINTN attempt = 0; attempt < kPromptTries; ++attempt) {
    if (TriesExpired(device)) {
      DrawPasswordBox(title_token, expired_cells, &column, &row);
      ShowPasswordError(expired_cells, kStrHddPowerCycle, column, row, true);
      *expired = true;
      return false;
    }
    ShowPasswordError(prompt_cells, kStrHddEnterUserPassword, column, row - 1, false);
    WipeMemory(typed.Data(), kHddPasswordBytes * sizeof(CHAR16));
    if (ReadPasswordInput(typed.Text(), kHddPasswordCharacters, column, row) != EFI_SUCCESS) {
      return false;
    }
    if (!EFI_ERROR(UnlockHddWithPassword(typed.Text(), device, true))) return true;
    if (attempt + 1 < kPromptTries) {
      ShowPasswordError(kMessageCells, kStrInvalidPassword, column, row, true);
    }
  }
  return false;
}

}  // namespace

void PromptHddPasswordAtPost(uint16_t title_token, HDD_SECURITY_DEVICE* device) {
  CheckPostKeyHook(HookEntry<PollPostKeys>, 0, 0);
  if (gSystemTable->con_in != nullptr) gSystemTable->con_in->reset(gSystemTable->con_in, false);
  SignalMarkerProtocol(HDD_PROMPT_START_EVENT);
  bool expired = false;
  const bool unlocked = AskForPassword(title_token, device, &expired);
  if (!unlocked && !expired) {
    UINTN column = 0, row = 0;
    DrawPasswordBox(title_token, CellsOf(kStrHddMasterPasswordHint), &column, &row);
    ShowPasswordError(kMessageCells, kStrHddLocked, column, row, true);
    ReportStatusCodeValue(kHddErrorCodeType, kHddLockedErrorCode);
  }
  SignalMarkerProtocol(HDD_PROMPT_END_EVENT);
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gSystemTable->con_out;
  if (out != nullptr) {
    out->enable_cursor(out, false);
    out->set_attribute(out, kBrightWhiteOnBlack);
    out->clear_screen(out);
  }
}

void RunHddPostCheck() {
  // The quiet-boot logo is captured as well; null on the text POST screen.
  UINTN width = 0;
  UINTN height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* picture = CaptureScreenImage(&width, &height);
  SCREEN_BUFFER* saved = SaveScreenBuffer();
  const UINTN count = EnumerateHddSecurityDevices();
  for (UINTN i = 0; !gHddSecurityFrozen && i < count; ++i) {
    HDD_SECURITY_DEVICE& device = gHddSecurityDevices[i];
    if (!device.locked || device.prompted) continue;
    device.prompted = 1;
    PromptHddPasswordAtPost(device.display_token, &device);
  }
  uint8_t bytes[kDriveSecurityVariableSize] = {};
  const auto drives = static_cast<uint16_t>(count);
  std::memcpy(bytes, &drives, sizeof(drives));
  gRuntimeServices->set_variable(kDriveSecurityVariableName, &kDriveSecurityVariableGuid,
                                 EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(bytes), bytes);
  RestoreScreenBuffer(saved);
  // The picture goes back last, over whatever the text restore drew.
  if (picture != nullptr) RestoreScreenImage(picture, width, height);
}
