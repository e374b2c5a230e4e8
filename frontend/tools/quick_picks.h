// The favourites (QuickPicks): the user's list of setup controls, kept in memory from the first
// setup entry and stored in "QPick" when the changes are saved. The list starts from the stored
// variable or, before anything was stored, from the built-in defaults; the favourites tab shows
// its controls as rows of their own, and the tree-map window (F3) edits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// One favourite as "QPick" stores it: the control's two keys and the form id of its page.
struct QPICK_ENTRY {
  uint16_t first_key;
  uint16_t second_key;
  uint16_t form_id;
};
static_assert(sizeof(QPICK_ENTRY) == 6);
static_assert(offsetof(QPICK_ENTRY, second_key) == 2);
static_assert(offsetof(QPICK_ENTRY, form_id) == 4);

inline constexpr EFI_GUID kQuickPicksVariableGuid = {
    0x4034591C, 0x48EA, 0x4CDC, {0x86, 0x4F, 0xE7, 0xCB, 0x61, 0xCF, 0xD0, 0xF2}};
inline constexpr const CHAR16* kQuickPicksVariable = u"QPick";
inline constexpr const CHAR16* kQuickPicksClearedVariable = u"CheckFavDelAll";
// The defaults fill at most this many entries.
inline constexpr size_t kDefaultQuickPicksLimit = 100;

extern std::vector<QPICK_ENTRY> gQuickPicks;
// Set by every change of the list; the favourites tab rebuilds its rows when it finds it set.
extern bool gQuickPicksChanged;

// Appends the controls of the built-in default table, in page and control order. Before the
// first "QPick" was seen it checks whether one exists and adds nothing when it does; while the
// user restores the defaults it always adds.
void AddDefaultQuickPicks();
// At the first setup entry: reads "QPick"; a stored list replaces the defaults.
void LoadQuickPicks();
// F3: the tree-map window, only while the main pages are shown.
void OpenQuickPicks();

// The entry that stands for `control` on `page`.
QPICK_ENTRY QuickPickOf(const PAGE_RECORD& page, const CONTROL_RECORD& control);
// False when the control is already a favourite; otherwise appends it, writes "CheckFavDelAll"
// = 0 and returns true.
bool AddQuickPickEntry(const QPICK_ENTRY& entry);
// False when the entry is not in the list.
bool RemoveQuickPickEntry(const QPICK_ENTRY& entry);
// Empties the list and writes "CheckFavDelAll" = 1 at once.
void DeleteAllQuickPickEntries();
// The list becomes the defaults whose controls exist; "CheckFavDelAll" = 0.
void RecoverDefaultQuickPickEntries();
// The control of a favourite, with its page; false when either is gone or the control is never
// shown.
bool FindQuickPickControl(const QPICK_ENTRY& entry, PAGE_RECORD** page, CONTROL_RECORD** control);
// Writes the list to "QPick": part of saving the changes.
EFI_STATUS SaveQuickPicks();
