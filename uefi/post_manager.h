// POST_MANAGER_PROTOCOL, the POST-phase interface that the setup driver publishes and the
// platform's boot phase calls once, at its first slot, to run POST, setup and the boot; the
// records that other drivers pass to its box operations; and the one-function logo-status
// protocol published beside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kPostManagerProtocolGuid = {
    0x8A91B1E1, 0x56C7, 0x4ADC, {0xAB, 0xEB, 0x1C, 0x2C, 0xA1, 0x72, 0x9E, 0xFF}};
inline constexpr EFI_GUID kBootLogoStatusProtocolGuid = {
    0x73905351, 0xEB4D, 0x4637, {0xA8, 0x3B, 0xD1, 0xBF, 0x6C, 0x1C, 0x48, 0xEB}};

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

// The POST-phase interface that the platform's boot phase calls; slot 0 runs POST and the boot.
struct POST_MANAGER_PROTOCOL {
  EFI_STATUS(EFIAPI* run_post_boot_flow)();
  EFI_STATUS(EFIAPI* print_post_message)(const CHAR16* text);
  EFI_STATUS(EFIAPI* print_post_message_in_place)(const CHAR16* text, UINTN mode);
  EFI_STATUS(EFIAPI* draw_post_text_image)
  (const CHAR16* text, UINTN x, UINTN y, UINTN placement, uint32_t foreground, uint32_t background);
  EFI_STATUS(EFIAPI* show_post_message_box)
  (const CHAR16* title, const CHAR16* text, uint8_t box_type, uint8_t* chosen_button);
  EFI_STATUS(EFIAPI* leave_quiet_boot)();
  EFI_STATUS(EFIAPI* set_post_cursor)(UINTN column, UINTN row);
  EFI_STATUS(EFIAPI* get_post_cursor)(UINTN* column, UINTN* row);
  EFI_STATUS(EFIAPI* start_post_progress_bar)
  (UINTN x, UINTN y, UINTN width, UINTN height, UINTN steps);
  EFI_STATUS(EFIAPI* step_post_progress_bar)();
  EFI_STATUS(EFIAPI* query_post_state)(UINTN first, UINTN second, UINTN third, UINTN fourth);
  EFI_STATUS(EFIAPI* show_post_info_box)
  (const CHAR16* title, const CHAR16* text, UINTN seconds, void** box);
  EFI_STATUS(EFIAPI* set_post_text_attribute)(uint8_t attribute);
  EFI_STATUS(EFIAPI* show_post_menu)
  (EFI_HANDLE hii_handle, uint16_t title_token, uint16_t help_token, POST_MENU_ITEM* items,
   UINTN item_count, UINTN* selected);
  EFI_STATUS(EFIAPI* show_post_message_box_with_keys)
  (const CHAR16* title, const CHAR16* text, const CHAR16* legend, UINTN style, uint8_t box_type,
   const uint16_t* option_tokens, UINTN option_count, const POST_BOX_KEY* keys, UINTN key_count,
   UINTN* choice, POST_BOX_KEY* key_pressed);
  EFI_STATUS(EFIAPI* show_post_progress_box)
  (UINTN action, const CHAR16* title, const CHAR16* text, const CHAR16* legend, UINTN percent,
   void** box, POST_BOX_KEY* key_pressed);
  EFI_STATUS(EFIAPI* get_post_text_attribute)(uint8_t* attribute);
  EFI_STATUS(EFIAPI* show_post_entry_box)
  (EFI_HANDLE hii_handle, uint16_t title_token, POST_ENTRY_FIELD* fields, UINTN field_count,
   POST_ENTRY_VALIDATOR validate);
};
static_assert(sizeof(POST_MANAGER_PROTOCOL) == 18 * sizeof(void*));

// Lets a driver that draws over the boot logo say so.
struct BOOT_LOGO_STATUS_PROTOCOL {
  EFI_STATUS(EFIAPI* notify_boot_logo_overwritten)();
};
