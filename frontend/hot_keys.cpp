#include "frontend/hot_keys.h"

#include <cstring>

#include "browser/engine/shift_state.h"
#include "frontend/exit_actions.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/tools/hot_key_tools.h"
#include "frontend/tools/quick_picks.h"
#include "uefi/simple_text.h"

namespace {

constexpr uint64_t kFlagged = 1;

constexpr uint32_t KeyOf(uint16_t scan_code) { return scan_code; }

// F11 has a row but nothing to do.
void IgnoreKey() {}

// A row's handler is called with three zero arguments, which the front end's handlers do not
// take.
template <void (*Handler)()>
void Call(UINTN, UINTN, UINTN) {
  Handler();
}

}  // namespace

const HOT_KEY_ROW HOT_KEY_TABLE[kHotKeyRowCount] = {
    {KeyOf(SCAN_F3), 0, Call<OpenQuickPicks>, 0},
    {KeyOf(SCAN_F7), 0, Call<OnQxModeKey>, 0},
    {KeyOf(SCAN_F8), 0, Call<OpenBootMenuKey>, 0},
    {KeyOf(SCAN_F12), 0, Call<CaptureScreen>, 0},
    {KeyOf(SCAN_F6), 0, Call<OnFanKey>, 0},
    {KeyOf(SCAN_F10), 0, Call<OnSaveExitKey>, 0},
    {KeyOf(SCAN_F2), 0, Call<OnLoadPreviousKey>, kFlagged},
    {KeyOf(SCAN_F5), 0, Call<OnLoadDefaultsKey>, kFlagged},
    {KeyOf(SCAN_F1), 0, Call<ShowGeneralHelp>, kFlagged},
    {KeyOf(SCAN_ESC), 0, Call<OnEscapeKey>, 0},
    {KeyOf(SCAN_F11), 0, Call<IgnoreKey>, 0},
};

bool DispatchHotKey(const KEY_CODE_DATA& key) {
  uint32_t first_word = 0;
  std::memcpy(&first_word, &key, sizeof(first_word));
  for (const HOT_KEY_ROW& row : HOT_KEY_TABLE) {
    if (first_word == row.key && MatchShiftState(key.shift_state, row.shift_pattern)) {
      row.handler(0, 0, 0);
    }
  }
  return false;
}
