// The boot menu of POST: the list of boot entries that the front end's boot menu shows, the boot
// of the entry chosen there (then every other enabled entry), and the two text-mode menus of the
// boot-menu hook point. Esc in a menu boots by "BootOrder", as a boot without the menu would.
#pragma once

#include <cstdint>

#include "uefi/base.h"

struct BOOT_MENU_ENTRY {
  const CHAR16* name;  // from the boot list; null for a hidden option
  uint32_t entry;      // index into the flattened boot list
};

// Rebuilt by every BuildBootMenuList.
extern BOOT_MENU_ENTRY* gBootMenuEntries;
extern uint32_t gBootMenuEntryCount;
// The chosen entry; 0 by default. The front end's own boot menu chooses through
// SetBootMenuChoice.
extern uint16_t gBootMenuChoice;
void SetBootMenuChoice(uint16_t entry);
// Set when the menu was left with Esc: the boot goes by "BootOrder".
extern bool gBootMenuUseDefaults;

// Publishes "BootNowCount" and lists the boot entries, never more than the boot list holds.
EFI_STATUS BuildBootMenuList();
// The default of the boot-menu selection hook point: boots the chosen entry, then every other
// entry that is not disabled, in list order. Nothing when setup was requested.
void BootFromBootMenu();
// The handler of the boot-menu hook point: the POST manager's menu of the entries and
// "Enter Setup".
EFI_STATUS ShowBootMenuPopup();
// The hook point's default: the "BBS MENU" text popup.
void ShowBbsBootMenu();
