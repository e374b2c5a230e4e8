// The runners of the hook points. Each runs the handlers of its id's row in table order, each to
// completion, with the caller's arguments; only when the table has no row for the id does the
// caller's default run. The free functions run the driver's table; HookRunner runs any table.
#pragma once

#include <cstdint>
#include <span>

#include "browser/engine/browser_action.h"
#include "browser/engine/key_code_data.h"
#include "browser/hooks/hook_table.h"
#include "uefi/base.h"

inline constexpr size_t kPostColourCount = 15;

// The 15 colour and attribute bytes of the text-mode screens that HOOK_GET_COLORS fills; each
// pointer may be null.
struct POST_COLOUR_REQUEST {
  uint8_t* colours[kPostColourCount];
};

class HookRunner {
 public:
  explicit HookRunner(std::span<const HOOK_ROW> table) : table_(table) {}

  void Call(HOOK_ID id, HOOK_HANDLER fallback) const;
  // The last handler's result (0 when the row has none), or the default's.
  UINTN CallWithArgument(HOOK_ID id, HOOK_HANDLER fallback, UINTN argument) const;
  void CallWithTwoArguments(HOOK_ID id, HOOK_HANDLER fallback, UINTN first, UINTN second) const;

  // The last handler's result with its low byte replaced by the OR of all results' low bytes.
  UINTN CheckBootPassword(HOOK_HANDLER fallback) const;
  // Each handler gets a fresh copy of the key, so none sees another's changes.
  BROWSER_ACTION MapKeyToAction(const KEY_CODE_DATA& key) const;
  EFI_STATUS GetColors(HOOK_HANDLER fallback, POST_COLOUR_REQUEST* request) const;
  BROWSER_ACTION MapMouseToAction(HOOK_HANDLER fallback, const void* record) const;

 private:
  std::span<const HOOK_ROW> table_;
};

void CallHook(HOOK_ID id, HOOK_HANDLER fallback);
UINTN CallHookWithArgument(HOOK_ID id, HOOK_HANDLER fallback, UINTN argument);
void CallHookWithTwoArguments(HOOK_ID id, HOOK_HANDLER fallback, UINTN first, UINTN second);

// HOOK_CHECK_BOOT_PASSWORD; its default is the boot password check.
UINTN CheckBootPasswordHook(HOOK_HANDLER fallback);
// HOOK_MAP_KEY_TO_ACTION; its default is the engine's key map.
BROWSER_ACTION MapKeyToAction(const KEY_CODE_DATA& key);
// HOOK_GET_COLORS; its default is the POST colour set.
EFI_STATUS GetColorsHook(HOOK_HANDLER fallback, POST_COLOUR_REQUEST* request);
// HOOK_MAP_MOUSE_TO_ACTION; its default maps the text-mode pointer events.
BROWSER_ACTION MapMouseToAction(HOOK_HANDLER fallback, const void* record);
// HOOK_CHECK_POST_KEY; its default polls the POST hot keys.
void CheckPostKeyHook(HOOK_HANDLER fallback, UINTN first, UINTN second);
