#include "browser/hooks/hook_runner.h"

#include "browser/engine/key_action_map.h"

std::span<const HOOK_ROW> gHookTable;

namespace {

constexpr UINTN kLowByte = 0xFF;

UINTN Word(const void* pointer) { return reinterpret_cast<UINTN>(pointer); }

}  // namespace

void HookRunner::Call(HOOK_ID id, HOOK_HANDLER fallback) const {
  CallWithTwoArguments(id, fallback, 0, 0);
}

UINTN HookRunner::CallWithArgument(HOOK_ID id, HOOK_HANDLER fallback, UINTN argument) const {
  const HOOK_ROW* row = FindHookHandlers(table_, id);
  if (row == nullptr) return fallback != nullptr ? fallback(argument, 0) : 0;
  UINTN result = 0;
  for (const HOOK_HANDLER handler : row->handlers) result = handler(argument, 0);
  return result;
}

void HookRunner::CallWithTwoArguments(HOOK_ID id, HOOK_HANDLER fallback, UINTN first,
                                      UINTN second) const {
  const HOOK_ROW* row = FindHookHandlers(table_, id);
  if (row == nullptr) {
    if (fallback != nullptr) fallback(first, second);
    return;
  }
  for (const HOOK_HANDLER handler : row->handlers) handler(first, second);
}

UINTN HookRunner::CheckBootPassword(HOOK_HANDLER fallback) const {
  const HOOK_ROW* row = FindHookHandlers(table_, HOOK_CHECK_BOOT_PASSWORD);
  if (row == nullptr) return fallback != nullptr ? fallback(0, 0) : 0;
  UINTN result = 0;
  UINTN low_bytes = 0;
  for (const HOOK_HANDLER handler : row->handlers) {
    result = handler(0, 0);
    low_bytes |= result & kLowByte;
  }
  return (result & ~kLowByte) | low_bytes;
}

BROWSER_ACTION HookRunner::MapKeyToAction(const KEY_CODE_DATA& key) const {
  const HOOK_ROW* row = FindHookHandlers(table_, HOOK_MAP_KEY_TO_ACTION);
  KEY_CODE_DATA copy = key;
  if (row == nullptr)
    return static_cast<BROWSER_ACTION>(HookEntry<LookUpKeyActionMap>(Word(&copy), 0));
  UINTN result = 0;
  for (const HOOK_HANDLER handler : row->handlers) {
    copy = key;
    result = handler(Word(&copy), 0);
  }
  return static_cast<BROWSER_ACTION>(result);
}

EFI_STATUS HookRunner::GetColors(HOOK_HANDLER fallback, POST_COLOUR_REQUEST* request) const {
  return CallWithArgument(HOOK_GET_COLORS, fallback, Word(request));
}

BROWSER_ACTION HookRunner::MapMouseToAction(HOOK_HANDLER fallback, const void* record) const {
  return static_cast<BROWSER_ACTION>(
      CallWithArgument(HOOK_MAP_MOUSE_TO_ACTION, fallback, Word(record)));
}

void CallHook(HOOK_ID id, HOOK_HANDLER fallback) { HookRunner(gHookTable).Call(id, fallback); }

UINTN CallHookWithArgument(HOOK_ID id, HOOK_HANDLER fallback, UINTN argument) {
  return HookRunner(gHookTable).CallWithArgument(id, fallback, argument);
}

void CallHookWithTwoArguments(HOOK_ID id, HOOK_HANDLER fallback, UINTN first, UINTN second) {
  HookRunner(gHookTable).CallWithTwoArguments(id, fallback, first, second);
}

UINTN CheckBootPasswordHook(HOOK_HANDLER fallback) {
  return HookRunner(gHookTable).CheckBootPassword(fallback);
}

BROWSER_ACTION MapKeyToAction(const KEY_CODE_DATA& key) {
  return HookRunner(gHookTable).MapKeyToAction(key);
}

EFI_STATUS GetColorsHook(HOOK_HANDLER fallback, POST_COLOUR_REQUEST* request) {
  return HookRunner(gHookTable).GetColors(fallback, request);
}

BROWSER_ACTION MapMouseToAction(HOOK_HANDLER fallback, const void* record) {
  return HookRunner(gHookTable).MapMouseToAction(fallback, record);
}

void CheckPostKeyHook(HOOK_HANDLER fallback, UINTN first, UINTN second) {
  CallHookWithTwoArguments(HOOK_CHECK_POST_KEY, fallback, first, second);
}
