// Boot-option hot keys: the Key#### variables with which an operating system binds a key to a
// boot option. POST matches typed keys against the table and boots the bound option at once.
#pragma once

#include <cstdint>

#include "uefi/base.h"

struct HOT_KEY_ENTRY {
  uint16_t scan_code;  // The keys' scan codes, folded by OR
  uint16_t unicode_char;
  uint32_t shift_pattern;  // EFI_SHIFT_STATE bits, the valid bit always set
  uint16_t boot_option;
  uint32_t boot_option_crc;
};

extern HOT_KEY_ENTRY* gBootHotKeys;
extern UINTN gBootHotKeyCount;

// The option number of the hot key that POST saw, all ones for none.
extern uint32_t gHotKeyBootOption;

// Sets the key-option bit of "BootOptionSupport" and rebuilds the table from every Key####
// variable. Without the collation protocol no key is loaded.
void LoadBootHotKeys();

// Reads one Key#### variable and appends its entry when it is well formed and the CRC-32 of the
// Boot#### it names still matches.
void AddHotKeyFromVariable(const CHAR16* name);

void ClearBootHotKeys();
void TrimBootHotKeys();

// The first entry whose keys and shift pattern a typed key matches, or null.
const HOT_KEY_ENTRY* FindBootHotKey(uint16_t scan_code, CHAR16 unicode_char, uint32_t shift_state);

// Boots the option of the hot key POST saw; EFI_NOT_FOUND when there is none.
EFI_STATUS BootHotKeyOption();
