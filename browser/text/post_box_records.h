// The argument records of the POST-manager box operations: accepted keys, entry fields and menu
// items, as other drivers pass them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

// A key that ends a message box.
struct POST_BOX_KEY {
  uint16_t scan_code;
  CHAR16 unicode_char;
  uint32_t shift_state;  // a pattern for MatchShiftState
};
static_assert(sizeof(POST_BOX_KEY) == 8);

enum POST_ENTRY_CLASS : uint8_t {
  kEntryAnyCharacter = 0,
  kEntryDigits = 1,
  kEntryLetters = 2,
  kEntryLettersAndDigits = 3,
  kEntryCallerDecides = 4,
};

// One field of an entry box. `text` holds the initial text and receives the result; it must hold
// `max_length` characters and the terminator.
struct POST_ENTRY_FIELD {
  uint16_t label_token;
  uint8_t max_length;
  uint8_t character_class;  // POST_ENTRY_CLASS
  uint8_t hidden;           // shown as '*'
  uint8_t reserved[3];
  CHAR16* text;
};
static_assert(sizeof(POST_ENTRY_FIELD) == 16);
static_assert(offsetof(POST_ENTRY_FIELD, text) == 8);

// Decides whether a character may join the text of a field of the caller-decides class.
using POST_ENTRY_VALIDATOR = BOOLEAN(EFIAPI*)(UINTN field_index, CHAR16 character,
                                              const CHAR16* field_text);

enum POST_MENU_ITEM_KIND : uint8_t {
  kMenuItemNormal = 0,
  kMenuItemDisabled = 1,      // shown grey, skipped by the cursor
  kMenuItemHidden = 2,        // not shown; its hot key still runs its callback
  kMenuItemHiddenHotKey = 3,  // not shown; its key ends the menu, and Esc does not
};
// A menu item of this token is made hidden; one of token 0 is a separator line.
inline constexpr uint16_t kMenuHiddenToken = 1;
inline constexpr uint16_t kMenuSeparatorToken = 0;

struct POST_MENU_ITEM;
using POST_MENU_CALLBACK = void(EFIAPI*)(void* context, void* list, UINTN index);

struct POST_MENU_ITEM {
  uint16_t token;
  uint16_t reserved0;
  uint16_t scan_code;  // the item's hot key; all three 0 for none
  CHAR16 unicode_char;
  uint32_t shift_state;
  uint32_t reserved1;
  POST_MENU_CALLBACK callback;
  void* context;
  uint8_t kind;  // POST_MENU_ITEM_KIND
  uint8_t reserved2[7];
};
static_assert(sizeof(POST_MENU_ITEM) == 40);
static_assert(offsetof(POST_MENU_ITEM, callback) == 16);
static_assert(offsetof(POST_MENU_ITEM, kind) == 32);
