// The text console of the fake firmware: Simple Text Output recorded as a grid of cells with
// their attributes, and Simple Text Input and Input Ex served from a queue of keys that a test
// presses. Both are installed on the handles of the system table's consoles.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "uefi/simple_text.h"

class FakeEvents;

class FakeConsole {
 public:
  struct CELL {
    CHAR16 character;
    uint8_t attribute;
  };
  struct TEXT_MODE {
    size_t columns;
    size_t rows;
  };
  static constexpr uint8_t kDefaultAttribute = EFI_LIGHTGRAY | EFI_BACKGROUND_BLACK;

  explicit FakeConsole(FakeEvents& events);

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Output() { return &output_.protocol; }
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* Input() { return &input_.protocol; }
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* InputEx() { return &input_ex_.protocol; }

  // The person at the keyboard.
  void Press(const EFI_KEY_DATA& key);
  size_t PendingKeys() const { return keys_.size(); }
  void DropKeys() { keys_.clear(); }

  // What the screen shows.
  size_t Columns() const { return Mode().columns; }
  size_t Rows() const { return Mode().rows; }
  CELL Cell(size_t column, size_t row) const { return cells_[row * Columns() + column]; }
  std::u16string RowText(size_t row) const;  // Without trailing spaces.
  bool Shows(const std::u16string& text) const;
  // Every string the driver wrote, in order, whatever was drawn over it since.
  const std::vector<std::u16string>& OutputLog() const { return log_; }

  // Services (public for the protocol functions).
  EFI_STATUS Reset();
  EFI_STATUS OutputString(const CHAR16* string);
  EFI_STATUS QueryMode(UINTN mode, UINTN* columns, UINTN* rows) const;
  EFI_STATUS SetMode(UINTN mode);
  EFI_STATUS SetAttribute(UINTN attribute);
  EFI_STATUS ClearScreen();
  EFI_STATUS SetCursorPosition(UINTN column, UINTN row);
  EFI_STATUS EnableCursor(BOOLEAN visible);
  EFI_STATUS ReadKey(EFI_KEY_DATA* key, bool extended);
  EFI_STATUS SetState(EFI_KEY_TOGGLE_STATE* state);
  EFI_STATUS RegisterKeyNotify(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION function,
                               void** handle);
  EFI_STATUS UnregisterKeyNotify(void* handle);
  bool HasKey(bool extended) const;
  // The notify function of the consoles' WaitForKey events.
  void SignalIfKey(EFI_EVENT event);

 private:
  struct KEY_NOTIFY {
    EFI_KEY_DATA key;
    EFI_KEY_NOTIFY_FUNCTION function;
  };

  const TEXT_MODE& Mode() const;
  void NewLine();
  void PutCharacter(CHAR16 character);

  FakeEvents& events_;
  BOUND_PROTOCOL<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, FakeConsole> output_;
  BOUND_PROTOCOL<EFI_SIMPLE_TEXT_INPUT_PROTOCOL, FakeConsole> input_;
  BOUND_PROTOCOL<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL, FakeConsole> input_ex_;
  SIMPLE_TEXT_OUTPUT_MODE mode_{};
  std::vector<CELL> cells_;
  std::vector<std::u16string> log_;
  std::deque<EFI_KEY_DATA> keys_;
  std::vector<std::unique_ptr<KEY_NOTIFY>> notifies_;
  EFI_KEY_TOGGLE_STATE toggle_state_ = EFI_TOGGLE_STATE_VALID;
};
