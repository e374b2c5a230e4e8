#include "browser/engine/shift_state.h"

#include "browser/engine/key_code_data.h"

namespace {

constexpr uint32_t kKeyPairs[] = {
    kRightShiftPressed | kLeftShiftPressed,
    kRightControlPressed | kLeftControlPressed,
    kRightAltPressed | kLeftAltPressed,
    kRightLogoPressed | kLeftLogoPressed,
};

}  // namespace

bool MatchShiftState(uint32_t state, uint32_t pattern) {
  state &= ~kShiftStateValid;
  pattern &= ~kShiftStateValid;
  if (state == pattern) return true;
  for (const uint32_t pair : kKeyPairs) {
    if ((pattern & pair) != pair) continue;
    if ((state & pair) == 0) return false;
    state &= ~pair;
    pattern &= ~pair;
  }
  return state == pattern;
}
