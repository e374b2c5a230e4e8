#include "tests/fake/console.h"

#include <algorithm>

#include "tests/fake/events.h"
#include "tests/fake/violation.h"

namespace {

// Mode 1 (80 x 50) is absent, as on the reference board.
constexpr FakeConsole::TEXT_MODE kModes[] = {{80, 25}, {0, 0}, {100, 31}};
constexpr size_t kModeCount = sizeof(kModes) / sizeof(kModes[0]);
constexpr size_t kLongestString = 64 * 1024;
constexpr uint8_t kAttributeMask = 0x7F;

EFI_STATUS EFIAPI OutputReset(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, BOOLEAN) {
  return OwnerOf<FakeConsole>(self).Reset();
}
EFI_STATUS EFIAPI OutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const CHAR16* string) {
  return OwnerOf<FakeConsole>(self).OutputString(string);
}
EFI_STATUS EFIAPI TestString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const CHAR16* string) {
  return string == nullptr ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}
EFI_STATUS EFIAPI QueryMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN mode, UINTN* columns,
                            UINTN* rows) {
  return OwnerOf<FakeConsole>(self).QueryMode(mode, columns, rows);
}
EFI_STATUS EFIAPI SetMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN mode) {
  return OwnerOf<FakeConsole>(self).SetMode(mode);
}
EFI_STATUS EFIAPI SetAttribute(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN attribute) {
  return OwnerOf<FakeConsole>(self).SetAttribute(attribute);
}
EFI_STATUS EFIAPI ClearScreen(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self) {
  return OwnerOf<FakeConsole>(self).ClearScreen();
}
EFI_STATUS EFIAPI SetCursorPosition(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN column,
                                    UINTN row) {
  return OwnerOf<FakeConsole>(self).SetCursorPosition(column, row);
}
EFI_STATUS EFIAPI EnableCursor(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, BOOLEAN visible) {
  return OwnerOf<FakeConsole>(self).EnableCursor(visible);
}

EFI_STATUS EFIAPI InputReset(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, BOOLEAN) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key) {
  if (key == nullptr) return EFI_INVALID_PARAMETER;
  EFI_KEY_DATA data;
  const EFI_STATUS status = OwnerOf<FakeConsole>(self).ReadKey(&data, /*extended=*/false);
  if (status == EFI_SUCCESS) *key = data.key;
  return status;
}

EFI_STATUS EFIAPI InputResetEx(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, BOOLEAN) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI ReadKeyStrokeEx(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, EFI_KEY_DATA* key) {
  if (key == nullptr) return EFI_INVALID_PARAMETER;
  return OwnerOf<FakeConsole>(self).ReadKey(key, /*extended=*/true);
}
EFI_STATUS EFIAPI SetState(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, EFI_KEY_TOGGLE_STATE* state) {
  return OwnerOf<FakeConsole>(self).SetState(state);
}
EFI_STATUS EFIAPI RegisterKeyNotify(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, EFI_KEY_DATA* key,
                                    EFI_KEY_NOTIFY_FUNCTION function, void** handle) {
  return OwnerOf<FakeConsole>(self).RegisterKeyNotify(key, function, handle);
}
EFI_STATUS EFIAPI UnregisterKeyNotify(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, void* handle) {
  return OwnerOf<FakeConsole>(self).UnregisterKeyNotify(handle);
}

void EFIAPI WaitForKeyNotify(EFI_EVENT event, void* context) {
  static_cast<FakeConsole*>(context)->SignalIfKey(event);
}

bool KeyMatches(const EFI_KEY_DATA& pattern, const EFI_KEY_DATA& key) {
  if (pattern.key.scan_code != key.key.scan_code ||
      pattern.key.unicode_char != key.key.unicode_char) {
    return false;
  }
  const uint32_t shift = pattern.key_state.key_shift_state;
  return (shift & EFI_SHIFT_STATE_VALID) == 0 || shift == key.key_state.key_shift_state;
}

}  // namespace

FakeConsole::FakeConsole(FakeEvents& events) : events_(events) {
  output_ = {{OutputReset, ::OutputString, TestString, ::QueryMode, ::SetMode, ::SetAttribute,
              ::ClearScreen, ::SetCursorPosition, ::EnableCursor, &mode_},
             this};
  input_ = {{InputReset, ReadKeyStroke, nullptr}, this};
  input_ex_ = {{InputResetEx, ReadKeyStrokeEx, nullptr, ::SetState, ::RegisterKeyNotify,
                ::UnregisterKeyNotify},
               this};
  input_.protocol.wait_for_key =
      events.CreatePlatformEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, WaitForKeyNotify, this);
  input_ex_.protocol.wait_for_key_ex =
      events.CreatePlatformEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, WaitForKeyNotify, this);
  mode_.max_mode = kModeCount;
  Reset();
}

const FakeConsole::TEXT_MODE& FakeConsole::Mode() const { return kModes[mode_.mode]; }

EFI_STATUS FakeConsole::Reset() {
  mode_.mode = 0;
  mode_.attribute = kDefaultAttribute;
  mode_.cursor_visible = true;
  return ClearScreen();
}

EFI_STATUS FakeConsole::ClearScreen() {
  cells_.assign(Columns() * Rows(), {u' ', static_cast<uint8_t>(mode_.attribute)});
  mode_.cursor_column = 0;
  mode_.cursor_row = 0;
  return EFI_SUCCESS;
}

void FakeConsole::NewLine() {
  if (static_cast<size_t>(mode_.cursor_row) + 1 < Rows()) {
    ++mode_.cursor_row;
    return;
  }
  // Scroll up one row.
  std::copy(cells_.begin() + Columns(), cells_.end(), cells_.begin());
  std::fill(cells_.end() - Columns(), cells_.end(),
            CELL{u' ', static_cast<uint8_t>(mode_.attribute)});
}

void FakeConsole::PutCharacter(CHAR16 character) {
  switch (character) {
    case CHAR_CARRIAGE_RETURN:
      mode_.cursor_column = 0;
      return;
    case CHAR_LINEFEED:
      NewLine();
      return;
    case CHAR_BACKSPACE:
      if (mode_.cursor_column > 0) --mode_.cursor_column;
      return;
    default:
      break;
  }
  cells_[mode_.cursor_row * Columns() + mode_.cursor_column] = {
      character, static_cast<uint8_t>(mode_.attribute)};
  if (static_cast<size_t>(++mode_.cursor_column) == Columns()) {
    mode_.cursor_column = 0;
    NewLine();
  }
}

EFI_STATUS FakeConsole::OutputString(const CHAR16* string) {
  if (string == nullptr) return EFI_INVALID_PARAMETER;
  std::u16string text;
  for (size_t i = 0; string[i] != 0; ++i) {
    if (i == kLongestString) {
      ReportViolation("OutputString with a string that seems unterminated");
      return EFI_INVALID_PARAMETER;
    }
    text.push_back(string[i]);
  }
  for (const CHAR16 character : text) PutCharacter(character);
  log_.push_back(std::move(text));
  return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::QueryMode(UINTN mode, UINTN* columns, UINTN* rows) const {
  if (columns == nullptr || rows == nullptr) return EFI_INVALID_PARAMETER;
  if (mode >= kModeCount || kModes[mode].columns == 0) return EFI_UNSUPPORTED;
  *columns = kModes[mode].columns;
  *rows = kModes[mode].rows;
  return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::SetMode(UINTN mode) {
  if (mode >= kModeCount || kModes[mode].columns == 0) return EFI_UNSUPPORTED;
  mode_.mode = static_cast<int32_t>(mode);
  return ClearScreen();
}

EFI_STATUS FakeConsole::SetAttribute(UINTN attribute) {
  if ((attribute & ~UINTN{kAttributeMask}) != 0) return EFI_UNSUPPORTED;
  mode_.attribute = static_cast<int32_t>(attribute);
  return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::SetCursorPosition(UINTN column, UINTN row) {
  if (column >= Columns() || row >= Rows()) return EFI_UNSUPPORTED;
  mode_.cursor_column = static_cast<int32_t>(column);
  mode_.cursor_row = static_cast<int32_t>(row);
  return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::EnableCursor(BOOLEAN visible) {
  mode_.cursor_visible = visible;
  return EFI_SUCCESS;
}

std::u16string FakeConsole::RowText(size_t row) const {
  std::u16string text;
  for (size_t column = 0; column < Columns(); ++column) text.push_back(Cell(column, row).character);
  text.erase(text.find_last_not_of(u' ') + 1);
  return text;
}

bool FakeConsole::Shows(const std::u16string& text) const {
  for (size_t row = 0; row < Rows(); ++row) {
    if (RowText(row).find(text) != std::u16string::npos) return true;
  }
  return false;
}

void FakeConsole::Press(const EFI_KEY_DATA& key) {
  keys_.push_back(key);
  std::vector<EFI_KEY_NOTIFY_FUNCTION> matching;
  for (const auto& notify : notifies_) {
    if (KeyMatches(notify->key, key)) matching.push_back(notify->function);
  }
  for (const EFI_KEY_NOTIFY_FUNCTION function : matching) {
    EFI_KEY_DATA copy = key;
    function(&copy);
  }
}

void FakeConsole::SignalIfKey(EFI_EVENT event) {
  if (HasKey(event == input_ex_.protocol.wait_for_key_ex)) events_.SignalEvent(event);
}

bool FakeConsole::HasKey(bool extended) const {
  return std::any_of(keys_.begin(), keys_.end(), [&](const EFI_KEY_DATA& key) {
    return extended || key.key.scan_code != SCAN_NULL || key.key.unicode_char != CHAR_NULL;
  });
}

EFI_STATUS FakeConsole::ReadKey(EFI_KEY_DATA* key, bool extended) {
  // Simple Text Input has no use for a shift key pressed alone; it drops such keys.
  while (!keys_.empty()) {
    const EFI_KEY_DATA next = keys_.front();
    keys_.pop_front();
    if (extended || next.key.scan_code != SCAN_NULL || next.key.unicode_char != CHAR_NULL) {
      *key = next;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_READY;
}

EFI_STATUS FakeConsole::SetState(EFI_KEY_TOGGLE_STATE* state) {
  if (state == nullptr) return EFI_INVALID_PARAMETER;
  if ((*state & EFI_TOGGLE_STATE_VALID) == 0) return EFI_UNSUPPORTED;
  toggle_state_ = *state;
  return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::RegisterKeyNotify(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION function,
                                          void** handle) {
  if (key == nullptr || function == nullptr || handle == nullptr) return EFI_INVALID_PARAMETER;
  notifies_.push_back(std::make_unique<KEY_NOTIFY>(KEY_NOTIFY{*key, function}));
  *handle = notifies_.back().get();
  return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::UnregisterKeyNotify(void* handle) {
  auto found = std::find_if(notifies_.begin(), notifies_.end(),
                            [&](const auto& notify) { return notify.get() == handle; });
  if (found == notifies_.end()) return EFI_INVALID_PARAMETER;
  notifies_.erase(found);
  return EFI_SUCCESS;
}
