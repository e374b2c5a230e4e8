// What a window does: its items' choices, Esc, the window timer's tick and its items' texts, in
// the window's own file. The event handler and the refresh hand an item to the window that owns
// its code (window_owners.h); the window's rows and layout stay data in its table.
#pragma once

#include <cstdint>
#include <variant>

#include "frontend/item_tree.h"
#include "uefi/base.h"

// What a widget reports with a choice, by what its window's items take: nothing, a number (a
// line, an option, a box's value), a time of the date or time box, a committed text, or a new
// order of boot option numbers.
using ItemPayload =
    std::variant<std::monostate, int32_t, const EFI_TIME*, const CHAR16*, const uint16_t*>;

enum class PayloadKind : uint8_t { kNone, kNumber, kTime, kText, kOrder };

// The widget's report as the kind its item takes; nothing for a null report.
ItemPayload ReadPayload(PayloadKind kind, const int32_t* report);

// The number a payload carries, or `otherwise`.
inline int32_t PayloadNumber(const ItemPayload& payload, int32_t otherwise) {
  const int32_t* number = std::get_if<int32_t>(&payload);
  return number != nullptr ? *number : otherwise;
}
// The pointer a payload of that type carries, or null.
template <typename T>
const T* PayloadPointer(const ItemPayload& payload) {
  const T* const* pointer = std::get_if<const T*>(&payload);
  return pointer != nullptr ? *pointer : nullptr;
}

// The row callbacks of a window item, for a window that lets its row hear a choice too.
void CallRowOnPress(ITEM_RECORD& item);
void CallRowOnLine(ITEM_RECORD& item, INTN line);
void CallRowOnEvent(ITEM_RECORD& item, INTN argument);

// Esc on a tool window's root: it ends the modal loop the window runs in, or, with none open, is
// a dialog's Cancel (which also wipes what a password box held).
void LeaveWindowOnEscape(ITEM_RECORD& root);

class IWindow {
 public:
  // An item was chosen: pressed, a line or an option picked, a value or a text committed.
  virtual void OnChoose(ITEM_RECORD& item, const ItemPayload& payload) = 0;
  // Esc on an item; false leaves it to the shared handling of its code.
  virtual bool OnEscape(ITEM_RECORD& item) = 0;
  // The window timer, once a second while the window is shown.
  virtual void OnTick(ITEM_RECORD& item) = 0;
  // A new text or value buffer for the item (pool memory, the caller's) and its size; null
  // when it shows nothing.
  virtual void* TextOf(const ITEM_RECORD& item, uint32_t* size) const = 0;

 protected:
  ~IWindow() = default;
};
