#include "browser/engine/key_action_map.h"

#include "browser/engine/shift_state.h"

namespace {

constexpr uint32_t kEitherShift = kShiftStateValid | kRightShiftPressed | kLeftShiftPressed;

constexpr KEY_ACTION_ROW Row(BROWSER_ACTION action, CHAR16 character, uint16_t scan_code,
                             uint32_t shift_pattern = kAnyShiftState) {
  return {static_cast<uint16_t>(action), character, scan_code, 0, shift_pattern};
}

constexpr KEY_ACTION_ROW kRows[] = {
    Row(kActionSelect, u'\r', kScanNull),
    Row(kActionNext, u'\t', kScanNull),
    Row(kActionPrevious, u'\t', kScanNull, kEitherShift),
    Row(kActionBackspace, u'\b', kScanNull),
    Row(kActionMinus, u'-', kScanNull),
    Row(kActionSpace, u' ', kScanNull),
    Row(kActionPlus, u'+', kScanNull),
    Row(kActionLeft, 0, kScanLeft),
    Row(kActionRight, 0, kScanRight),
    Row(kActionUp, 0, kScanUp),
    Row(kActionDown, 0, kScanDown),
    Row(kActionEscape, 0, kScanEscape),
    Row(kActionPageUp, 0, kScanPageUp),
    Row(kActionPageDown, 0, kScanPageDown),
    Row(kActionKeyK, u'k', kScanNull),
    Row(kActionKeyM, u'm', kScanNull),
    Row(kActionHome, 0, kScanHome),
    Row(kActionEnd, 0, kScanEnd),
};
static_assert(std::size(kRows) == 18);

bool SameKey(const KEY_ACTION_ROW& row, const KEY_CODE_DATA& key) {
  return row.unicode_char == key.unicode_char && row.scan_code == key.scan_code;
}

}  // namespace

const std::span<const KEY_ACTION_ROW> gKeyActionMap = kRows;

BROWSER_ACTION LookUpKeyActionMap(const KEY_CODE_DATA* key) {
  if (key == nullptr) return kActionNone;
  // A row that asks for a shift state is more specific than the same key in any state.
  for (const KEY_ACTION_ROW& row : gKeyActionMap) {
    if (row.shift_pattern != kAnyShiftState && SameKey(row, *key) &&
        MatchShiftState(key->shift_state, row.shift_pattern)) {
      return static_cast<BROWSER_ACTION>(row.action);
    }
  }
  for (const KEY_ACTION_ROW& row : gKeyActionMap) {
    if (row.shift_pattern == kAnyShiftState && SameKey(row, *key)) {
      return static_cast<BROWSER_ACTION>(row.action);
    }
  }
  const CHAR16 c = key->unicode_char;
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return kActionLetter;
  if (c >= u'0' && c <= u'9') return kActionDigit;
  return kActionNone;
}
