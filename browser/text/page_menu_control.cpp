#include "browser/text/page_menu_control.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/wide_print.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kBarMargin = 2;
constexpr UINTN kEntryPadding = 2;  // a blank each side of a title
constexpr UINTN kMaxPageWalk = 64;  // parents followed at most, against a looped page list

PAGE_MENU_CONTROL* AsMenu(OBJECT_BASE* object) {
  return reinterpret_cast<PAGE_MENU_CONTROL*>(object);
}

bool IsTopLevel(const PAGE_RECORD& page) {
  return page.hii_handle != kFormSetAbsent && page.hii_handle != kFormSetWithdrawn &&
         page.page_id != 0 && page.parent_page == 0;
}

const EFI_GUID* FormsetGuid(const PAGE_RECORD& page) {
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || page.formset_index >= list->count) return nullptr;
  return reinterpret_cast<const EFI_GUID*>(reinterpret_cast<const uint8_t*>(list) +
                                           list->Offsets()[page.formset_index]);
}

bool MatchesOrderRow(const PAGE_RECORD& page, const PAGE_ORDER_ROW& row) {
  const EFI_GUID* guid = FormsetGuid(page);
  return guid != nullptr && std::memcmp(guid, &row.formset, sizeof(EFI_GUID)) == 0 &&
         page.form_id == row.form_id && (row.hii_handle == 0 || row.hii_handle == page.hii_handle);
}

UINTN PageCount() { return gSetupTables.page_list != nullptr ? gSetupTables.page_list->count : 0; }

bool Append(PAGE_MENU_CONTROL* menu, UINTN page_index, const PAGE_RECORD& page) {
  PAGE_MENU_ENTRY* grown = static_cast<PAGE_MENU_ENTRY*>(
      AllocZeroedBuffer((menu->entry_count + 1) * sizeof(PAGE_MENU_ENTRY)));
  if (grown == nullptr) return false;
  if (menu->entries != nullptr) {
    std::memcpy(grown, menu->entries, menu->entry_count * sizeof(PAGE_MENU_ENTRY));
    FreePoolBuffer(menu->entries);
  }
  grown[menu->entry_count] = {page.hii_handle, static_cast<uint16_t>(page_index), page.title_token};
  menu->entries = grown;
  ++menu->entry_count;
  return true;
}

EFI_STATUS BuildEntries(PAGE_MENU_CONTROL* menu) {
  FreeAndNull(&menu->entries);
  menu->entry_count = 0;
  const UINTN pages = PageCount();
  PAGE_RECORD* page = nullptr;
  if (gPageOrderList.exists != 0) {
    for (UINTN row = 0; row < gPageOrderList.count; ++row) {
      for (UINTN i = 0; i < pages; ++i) {
        if (EFI_ERROR(GetPageRecord(i, &page)) || !IsTopLevel(*page)) continue;
        if (!MatchesOrderRow(*page, gPageOrderList.rows[row])) continue;
        if (!Append(menu, i, *page)) return EFI_OUT_OF_RESOURCES;
      }
    }
    return EFI_SUCCESS;
  }
  for (UINTN i = 0; i < pages; ++i) {
    if (EFI_ERROR(GetPageRecord(i, &page)) || !IsTopLevel(*page)) continue;
    if ((page->flags & kPageNotListed) != 0) continue;
    if (!Append(menu, i, *page)) return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

// The top-level page above `page_index`; the page itself at the top.
UINTN TopLevelAncestor(UINTN page_index) {
  PAGE_RECORD* page = nullptr;
  for (UINTN walk = 0; walk < kMaxPageWalk; ++walk) {
    if (EFI_ERROR(GetPageRecord(page_index, &page)) || page->parent_page == 0) break;
    page_index = page->parent_page;
  }
  return page_index;
}

EFI_STATUS PageMenuDestroy(OBJECT_BASE* object, bool free) {
  FreeAndNull(&AsMenu(object)->entries);
  return ControlDestroy(object, free);
}

EFI_STATUS PageMenuInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  PAGE_MENU_CONTROL* menu = AsMenu(object);
  CONTROL_BASE& control = menu->control;
  if (EFI_ERROR(BuildEntries(menu))) return EFI_OUT_OF_RESOURCES;
  const UINTN own = control.record.page_index;
  const UINTN top = TopLevelAncestor(own);
  menu->frozen = top != own ? 1 : 0;
  menu->current = 0;
  for (uint16_t i = 0; i < menu->entry_count; ++i) {
    if (menu->entries[i].page_index == top) menu->current = i;
  }
  control.record.help_token = GetHelpToken(RecordOpcode(&control));
  control.focus = 0;
  control.foreground = GetTextColour(kColourBarForeground);
  control.background = GetTextColour(kColourBarBackground);
  menu->current_background = GetTextColour(kColourCurrentEntryBackground);
  menu->current_foreground = GetTextColour(kColourCurrentEntryForeground);
  return EFI_SUCCESS;
}

// The title of an entry, cut to what the bar can hold.
CHAR16* EntryTitle(const PAGE_MENU_CONTROL* menu, UINTN index) {
  const PAGE_MENU_ENTRY& entry = menu->entries[index];
  const PoolPtr<CHAR16> title(
      GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(entry.hii_handle), entry.title_token, nullptr));
  CHAR16* copy = CopyForCut(title != nullptr ? title.get() : u"");
  if (copy != nullptr && menu->item_width > kEntryPadding) {
    CutWithEllipsis(copy, menu->item_width - kEntryPadding);
  }
  return copy;
}

UINTN EntryCells(const PAGE_MENU_CONTROL* menu, UINTN index) {
  const PoolPtr<CHAR16> title(EntryTitle(menu, index));
  return TextCells(title.get()) + kEntryPadding;
}

// Splits the entries into screens that fit the item width and finds the current one's.
void LayOutScreens(PAGE_MENU_CONTROL* menu) {
  menu->screen_count = 0;
  menu->screens_before = 0;
  menu->screen_first = 0;
  menu->screen_entries = 0;
  UINTN first = 0;
  while (first < menu->entry_count) {
    UINTN used = 0;
    UINTN end = first;
    while (end < menu->entry_count) {
      const UINTN cells = EntryCells(menu, end);
      if (end != first && used + cells > menu->item_width) break;
      used += cells;
      ++end;
    }
    if (menu->current >= first && menu->current < end) {
      menu->screens_before = menu->screen_count;
      menu->screen_first = static_cast<uint16_t>(first);
      menu->screen_entries = static_cast<uint16_t>(end - first);
    }
    ++menu->screen_count;
    first = end;
  }
}

EFI_STATUS PageMenuDraw(OBJECT_BASE* object) {
  PAGE_MENU_CONTROL* menu = AsMenu(object);
  CONTROL_BASE& control = menu->control;
  const uint8_t bar = static_cast<uint8_t>(control.foreground | control.background);
  const uint8_t current = static_cast<uint8_t>(menu->current_foreground | menu->current_background);
  FillArea(control.column, control.row, menu->item_width + 1, 1, bar);
  LayOutScreens(menu);
  UINTN column = control.column + 1;
  for (UINTN i = menu->screen_first; i < UINTN{menu->screen_first} + menu->screen_entries; ++i) {
    const bool is_current = i == menu->current;
    const PoolPtr<CHAR16> title(EntryTitle(menu, i));
    const PoolPtr<CHAR16> text(NewFormatted(u" %s ", title.get()));
    if (text == nullptr) continue;
    if (menu->frozen == 0 || is_current) {
      PrintAt(column, control.row, text.get(), is_current ? current : bar);
    }
    column += TextCells(text.get());
  }
  if (menu->frozen == 0) {
    if (menu->screens_before != 0) {
      const PoolPtr<CHAR16> left(NewFormatted(u"%c ", GEOMETRICSHAPE_LEFT_TRIANGLE));
      if (left != nullptr) PrintAt(control.column, control.row, left.get(), bar);
    }
    if (menu->screens_before + 1 < menu->screen_count) {
      const PoolPtr<CHAR16> right(NewFormatted(u"%c", GEOMETRICSHAPE_RIGHT_TRIANGLE));
      if (right != nullptr)
        PrintAt(control.column + menu->item_width, control.row, right.get(), bar);
    }
  }
  MarkDirtyRows(control.row, control.row);
  return EFI_SUCCESS;
}

EFI_STATUS PageMenuHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  PAGE_MENU_CONTROL* menu = AsMenu(object);
  if (action == nullptr || action->kind != kActionKindKey) return EFI_UNSUPPORTED;
  if (IsModalPage(menu->control.record.page_index)) return EFI_UNSUPPORTED;
  const BROWSER_ACTION mapped = ControlAction(&menu->control, action);
  if (mapped != kActionLeft && mapped != kActionRight) return EFI_UNSUPPORTED;
  if (menu->frozen != 0 || menu->entry_count == 0) return EFI_SUCCESS;
  const uint16_t count = menu->entry_count;
  menu->current = static_cast<uint16_t>(
      mapped == kActionRight ? (menu->current + 1) % count : (menu->current + count - 1) % count);
  ReportControlChange(&menu->control, kCallbackPageMenu, menu->entries[menu->current].page_index, 0,
                      0, nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS PageMenuSetDimensions(OBJECT_BASE* object, uint16_t width, uint16_t height) {
  PAGE_MENU_CONTROL* menu = AsMenu(object);
  const uint16_t inner = static_cast<uint16_t>(width > kBarMargin ? width - kBarMargin : 0);
  ControlSetDimensions(object, inner, height);
  menu->item_width = static_cast<uint8_t>(inner);
  return EFI_SUCCESS;
}

EFI_STATUS PageMenuSetItemWidth(OBJECT_BASE* object, uint16_t width) {
  AsMenu(object)->item_width = static_cast<uint8_t>(width > kBarMargin ? width - kBarMargin : 0);
  return EFI_SUCCESS;
}

}  // namespace

PAGE_ORDER_LIST gPageOrderList = {};

const PAGE_MENU_METHODS gPageMenuControlMethods = {
    {{PageMenuCreate, PageMenuDestroy, PageMenuInitialize, PageMenuDraw, PageMenuHandleAction,
      ObjectSetCallback},
     ControlStoreFocus,
     ControlSetPosition,
     PageMenuSetDimensions,
     ControlSetAttributes,
     ControlNoHeight},
    PageMenuSetItemWidth,
};

EFI_STATUS PageMenuCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(PAGE_MENU_CONTROL), ControlCreate,
                          &gPageMenuControlMethods);
}
