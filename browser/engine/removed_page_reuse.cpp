#include "browser/engine/removed_page_reuse.h"

#include <cstring>

#include "browser/engine/dynamic_forms.h"
#include "browser/engine/form_table_builders.h"

namespace {

constexpr UINTN kFreedListStep = 64 * sizeof(uint32_t);

// The offsets of the records that the last withdrawal freed, oldest first.
TABLE_BUFFER gFreedControls = {};

uint32_t* FreedOffsets() { return reinterpret_cast<uint32_t*>(gFreedControls.data); }
UINTN FreedCount() { return gFreedControls.used / sizeof(uint32_t); }

bool InReAddWindow() { return gReAddState.active && gReAddState.handle != nullptr; }

// Calls `visit` for every control of the handle: on the builders' pages and on `extra`, the
// page being added, which is not in the builders yet.
template <typename Visit>
void ForEachControlOf(uint64_t handle, const PAGE_RECORD* extra, Visit visit) {
  auto visit_page = [&](const PAGE_RECORD& page) {
    for (UINTN i = 0; i < page.control_count; ++i) {
      CONTROL_RECORD* control = BuilderControl(page.ControlOffsets()[i]);
      if (control != nullptr && control->hii_handle == handle) visit(*control);
    }
  };
  for (UINTN index = 0; index < BuilderPageCount(); ++index) visit_page(*BuilderPage(index));
  if (extra != nullptr) visit_page(*extra);
}

template <typename Visit>
void ForEachPageOf(uint64_t handle, Visit visit) {
  for (UINTN index = 1; index < BuilderPageCount(); ++index) {
    PAGE_RECORD* page = BuilderPage(index);
    if (page->hii_handle == handle) visit(*page);
  }
}

void MoveIndex(uint16_t* index, uint16_t from, uint16_t to) {
  if (*index == from) *index = to;
}

// The form set's later pages take one index less: the page that took over a slot left a gap.
void CloseIndexGap(uint16_t* index, uint16_t gap) {
  if (*index != kNoTargetPage && *index > gap) --*index;
}

}  // namespace

void NoteFreedControl(uint32_t offset) {
  AppendTableBuffer(&gFreedControls, &offset, sizeof(offset), kFreedListStep);
}

void ForgetFreedControls() { FreeTableBuffer(&gFreedControls); }

UINTN TakeFreedControl(UINTN size) {
  if (!InReAddWindow()) return 0;
  for (UINTN i = 0; i < FreedCount(); ++i) {
    const uint32_t offset = FreedOffsets()[i];
    const CONTROL_RECORD* record = BuilderControl(offset);
    if (offset == 0 || record == nullptr || record->hii_handle != kFormSetAbsent ||
        record->Size() != size) {
      continue;
    }
    std::memmove(FreedOffsets() + i, FreedOffsets() + i + 1,
                 (FreedCount() - i - 1) * sizeof(uint32_t));
    gFreedControls.used -= sizeof(uint32_t);
    return offset;
  }
  return 0;
}

UINTN ReuseRemovedPage(const PAGE_RECORD& page) {
  if (!InReAddWindow()) return 0;
  for (UINTN index = 1; index < BuilderPageCount(); ++index) {
    const PAGE_RECORD* withdrawn = BuilderPage(index);
    if (withdrawn->hii_handle == kFormSetWithdrawn && withdrawn->form_id == page.form_id &&
        withdrawn->formset_index == page.formset_index) {
      return index;
    }
  }
  return 0;
}

void TakeOverRemovedPage(const PAGE_RECORD& page, UINTN old_index,
                         std::span<FORM_REFERENCE> references) {
  const uint16_t new_index = page.page_id;
  const auto old = static_cast<uint16_t>(old_index);
  const uint64_t handle = page.hii_handle;
  for (UINTN i = 0; i < page.control_count; ++i) {
    CONTROL_RECORD* control = BuilderControl(page.ControlOffsets()[i]);
    if (control == nullptr) continue;
    if (control->target_page_index == control->page_index) control->target_page_index = old;
    control->page_index = old;
  }
  ForEachControlOf(handle, &page, [&](CONTROL_RECORD& control) {
    MoveIndex(&control.target_page_index, new_index, old);
  });
  ForEachPageOf(handle, [&](PAGE_RECORD& other) { MoveIndex(&other.parent_page, new_index, old); });
  for (FORM_REFERENCE& reference : references) {
    MoveIndex(&reference.page_index, new_index, old);
    MoveIndex(&reference.parent_page, new_index, old);
  }

  PAGE_RECORD* slot = BuilderPage(old_index);
  std::memcpy(slot, &page, PAGE_RECORD::SizeFor(page.control_count));
  slot->page_id = old;
  slot->parent_page = page.parent_page == new_index ? old : page.parent_page;

  for (FORM_REFERENCE& reference : references) {
    CloseIndexGap(&reference.page_index, new_index);
    CloseIndexGap(&reference.parent_page, new_index);
  }
  ForEachPageOf(handle, [&](PAGE_RECORD& other) { CloseIndexGap(&other.parent_page, new_index); });
  ForEachControlOf(handle, nullptr, [&](CONTROL_RECORD& control) {
    CloseIndexGap(&control.target_page_index, new_index);
  });
}

void RetargetFormReferences(const PAGE_RECORD& page, UINTN old_index) {
  const auto old = static_cast<uint16_t>(old_index);
  ForEachControlOf(page.hii_handle, &page, [&](CONTROL_RECORD& control) {
    MoveIndex(&control.target_page_index, old, page.page_id);
  });
}

EFI_STATUS AddParsedPage(const PAGE_RECORD* page, UINTN size,
                         std::span<FORM_REFERENCE> references) {
  const UINTN withdrawn = ReuseRemovedPage(*page);
  if (withdrawn == 0) return AddPageRecord(page, size);
  if (BuilderPage(withdrawn)->control_count == page->control_count) {
    TakeOverRemovedPage(*page, withdrawn, references);
    return EFI_SUCCESS;
  }
  RetargetFormReferences(*page, withdrawn);
  return AddPageRecord(page, size);
}
