#include "post/flow/post_hot_keys.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/engine/shift_state.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/text/screen_buffer.h"
#include "post/boot/boot_hot_keys.h"
#include "post/flow/boot_flow.h"
#include "post/flow/boot_flow_table.h"
#include "post/flow/boot_screen.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "post/string_tokens.h"
#include "uefi/key_code.h"
#include "uefi/simple_text.h"

uint8_t gBootMenuMessageShown = 0;

namespace {

// No shift, control, alt, logo, menu or system-request key is down.
constexpr uint32_t kNoModifier = 0;
constexpr CHAR16 kSetupCharacter = u'.';
constexpr CHAR16 kTabCharacter = u'\t';

bool IsStateOnly(const KEY_CODE_RECORD& key) {
  return (key.toggle_state & kKeyCodeStateExposed) != 0 && key.scan_code == SCAN_NULL &&
         key.unicode_char == 0;
}

bool Unmodified(const KEY_CODE_RECORD& key) {
  return MatchShiftState(key.shift_state, kNoModifier);
}

void AnnounceBootMenu() {
  if (gBootMenuMessageShown != 0) return;
  PoolPtr<CHAR16> message(GetHiiString(gEngineHiiHandle, kStrEnteringBootMenu, nullptr));
  if (message != nullptr) gPostManagerInterface.print_post_message(message.get());
  gBootMenuMessageShown = 1;
}

void LeaveQuietBootForTab() {
  gQuietBoot = 0;
  ClearGraphicsScreen();
  InvalidateBootLogo();
  CallHook(HOOK_LEAVE_QUIET_BOOT, nullptr);
  ReinitPostScreen();
}

void MatchPostKey(const KEY_CODE_RECORD& key) {
  const bool plain = Unmodified(key);
  if (key.unicode_char == 0 && (key.scan_code == SCAN_DELETE || key.scan_code == SCAN_F2) &&
      plain) {
    SetEnterSetup(true);
  } else if (key.unicode_char == kSetupCharacter && key.scan_code == SCAN_NULL && plain) {
    SetEnterSetup(true);
  } else if (key.unicode_char == 0 && key.scan_code == SCAN_F8 && plain) {
    AnnounceBootMenu();
    gBootFlow = kBootFlowBootMenu;
  } else if (const HOT_KEY_ENTRY* hot_key =
                 FindBootHotKey(key.scan_code, key.unicode_char, key.shift_state)) {
    gBootFlow = kBootFlowHotKey;
    gHotKeyBootOption = hot_key->boot_option;
  } else if (FindExternalKeyAction(key.scan_code, key.unicode_char, key.shift_state)) {
    gBootFlow = kBootFlowExternalKey;
  } else if (key.unicode_char == kTabCharacter && key.scan_code == SCAN_NULL && gQuietBoot != 0) {
    LeaveQuietBootForTab();
  }
}

}  // namespace

EFI_STATUS PollPostKeys(UINTN, UINTN) {
  if (gSystemTable == nullptr) return EFI_NOT_READY;
  KEY_CODE_PROTOCOL* key_code = nullptr;
  const EFI_STATUS found = gBootServices->handle_protocol(
      gSystemTable->console_in_handle, &kKeyCodeProtocolGuid, reinterpret_cast<void**>(&key_code));
  if (EFI_ERROR(found) || key_code == nullptr) return EFI_ERROR(found) ? found : EFI_NOT_FOUND;
  if (gSystemTable->con_in == nullptr || PostStatus().enter_setup || gBootFlow != kBootFlowNormal) {
    return found;
  }
  for (;;) {
    KEY_CODE_RECORD key = {};
    EFI_STATUS status = key_code->read_key(key_code, &key);
    if (EFI_ERROR(status)) return status;
    if (IsStateOnly(key)) return EFI_NOT_READY;
    // Only the first key of a burst counts; the burst ends at a record of key state alone.
    for (;;) {
      KEY_CODE_RECORD dropped = {};
      if (EFI_ERROR(key_code->read_key(key_code, &dropped)) || IsStateOnly(dropped)) break;
    }
    MatchPostKey(key);
  }
}

void PollPostKeysOnce() { CheckPostKeyHook(HookEntry<PollPostKeys>, 0, 0); }
