// Re-add mode: a driver that updates its forms withdraws its package and announces it again at
// once. While the window is open, the parser's pages and controls take over the slots that the
// withdrawal left, so that the form set keeps its page indices and control offsets and the page
// on screen stays where it was.
#pragma once

#include <span>

#include "browser/engine/setup_data_records.h"

// A form of the form set being parsed: its parent page and the page index it gets.
struct FORM_REFERENCE {
  uint16_t form_id;
  uint16_t parent_page;
  uint16_t page_index;
};

// Remembers a control record that a withdrawal freed, for a re-add to take over.
void NoteFreedControl(uint32_t offset);
// Forgets the freed records; the window closed.
void ForgetFreedControls();
// A freed record of exactly `size` bytes to overwrite, or 0 when there is none (offset 0 is the
// table's placeholder, never reused). Only outside the window is the answer always 0.
UINTN TakeFreedControl(UINTN size);

// The index of a withdrawn page of the same form (form id and form set) in the builders, or 0.
UINTN ReuseRemovedPage(const PAGE_RECORD& page);
// Puts the page being added, whose controls have the same count as the withdrawn page's, into
// the withdrawn page's slot and index; the form set's later pages move down by one index, in
// `references` as in the handle's records.
void TakeOverRemovedPage(const PAGE_RECORD& page, UINTN old_index,
                         std::span<FORM_REFERENCE> references);
// The handle's controls that lead to the withdrawn page lead to the page appended in its place.
void RetargetFormReferences(const PAGE_RECORD& page, UINTN old_index);

// Adds a parsed page: in re-add mode over a withdrawn page of the same form, else appended.
EFI_STATUS AddParsedPage(const PAGE_RECORD* page, UINTN size, std::span<FORM_REFERENCE> references);
