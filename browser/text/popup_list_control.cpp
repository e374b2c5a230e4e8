#include "browser/text/popup_list_control.h"

#include "browser/lib/wide_string.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/option_list.h"
#include "browser/engine/shift_state.h"
#include "browser/hooks/hook_runner.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"
#include "browser/text/timer_object.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kSideColumns = 6;
constexpr UINTN kTitleMargin = 9;
constexpr UINTN kTitlePadding = 7;
constexpr UINTN kLegendPadding = 4;
constexpr UINTN kItemPadding = 4;
constexpr UINTN kScreenRowsKept = 10;
constexpr uint8_t kGreyForeground = 0x07;

POPUP_LIST_CONTROL* AsList(OBJECT_BASE* object) {
  return reinterpret_cast<POPUP_LIST_CONTROL*>(object);
}

UINTN VisibleCount(const POPUP_LIST_CONTROL* list) { return list->count - list->hidden_count; }

uint8_t ListColours(const POPUP_LIST_CONTROL* list) {
  return static_cast<uint8_t>(list->box.control.foreground | list->box.control.background);
}

bool IsMenu(const POPUP_LIST_CONTROL* list) { return list->box.boxed_title != 0; }

uint16_t ItemToken(const POPUP_LIST_CONTROL* list, UINTN index) {
  if (IsMenu(list)) return list->items[index].token;
  return list->option_tokens != nullptr ? list->option_tokens[index] : 0;
}

CHAR16* ItemText(const POPUP_LIST_CONTROL* list, UINTN index) {
  return GetHiiString(list->handle, ItemToken(list, index), nullptr);
}

void Choose(POPUP_LIST_CONTROL* list, UINTN* index) {
  OBJECT_BASE& object = list->box.control.object;
  if (object.callback != nullptr) object.callback(object.owner, &object, index);
}

EFI_STATUS ListDestroy(OBJECT_BASE* object, bool free) {
  POPUP_LIST_CONTROL* list = AsList(object);
  BoxDestroy(object, false);
  if (list->saved_screen != nullptr) {
    RestoreScreenBuffer(list->saved_screen);
    list->saved_screen = nullptr;
  }
  if (!free) return EFI_SUCCESS;
  FreeAndNull(&list->box.title);
  FreeAndNull(&list->box.legend);
  FreeAndNull(&list->option_tokens);
  FreeAndNull(&list->items);
  FreeAndNull(&list->caller_indices);
  FreePoolBuffer(object);
  return EFI_SUCCESS;
}

void FinishListLayout(POPUP_LIST_CONTROL* list) {
  CONTROL_BASE& control = list->box.control;
  control.width = static_cast<uint16_t>(control.width + kItemPadding);
  list->current = 0;
  list->first_shown = 0;
  list->scroll_bar = 0;
  if (control.height > gTextRows - kScreenRowsKept) {
    control.height = static_cast<uint16_t>(gTextRows - kScreenRowsKept);
    control.width = static_cast<uint16_t>(control.width + 1);
    list->scroll_bar = 1;
  }
  list->last_shown = static_cast<uint16_t>(control.height - 3);
  control.foreground = GetTextColour(kColourPopupForeground);
  control.background = GetTextColour(kColourPopupBackground);
  list->box.frame = 1;
  if (list->saved_screen == nullptr) list->saved_screen = SaveScreenBuffer();
}

// The title from `token`, cut to the screen; returns the width the list needs for it.
UINTN SetListTitle(POPUP_LIST_CONTROL* list, uint16_t token, UINTN width) {
  FreeAndNull(&list->box.title);
  const PoolPtr<CHAR16> title(GetHiiString(list->handle, token, nullptr));
  if (title == nullptr) return width;
  title.get()[CharsThatFitWidth(title.get(), gTextColumns - kTitleMargin)] = 0;
  list->box.title = DuplicateString(title.get());
  const UINTN needed = TextCells(title.get()) + kTitlePadding;
  return needed > width ? needed : width;
}

UINTN WidestItem(const POPUP_LIST_CONTROL* list, UINTN count) {
  UINTN width = 0;
  for (UINTN i = 0; i < count; ++i) {
    const PoolPtr<CHAR16> text(ItemText(list, i));
    const UINTN cells = TextCells(text.get());
    if (cells > width) width = cells;
  }
  return width > gTextColumns - kSideColumns ? gTextColumns - kSideColumns : width;
}

EFI_STATUS ListInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = BoxInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  POPUP_LIST_CONTROL* list = AsList(object);
  CONTROL_BASE& control = list->box.control;
  control.record.help_token = GetHelpToken(RecordOpcode(&control));
  list->handle = RecordHandle(&control);
  list->hidden_count = 0;
  OPTION_LIST options;
  if (EFI_ERROR(GetOptionList(&control.record, &options))) return EFI_OUT_OF_RESOURCES;
  const EFI_STATUS set = PopupListSetOptions(object, options.tokens.get(), options.count);
  if (EFI_ERROR(set)) return set;
  UINTN width = WidestItem(list, list->count);
  control.height = static_cast<uint16_t>(list->count + 2);
  width = SetListTitle(list, GetPromptToken(RecordOpcode(&control)), width);
  control.width = static_cast<uint16_t>(width);
  FinishListLayout(list);
  return EFI_SUCCESS;
}

EFI_STATUS ListSetMenu(OBJECT_BASE* object, const POPUP_MENU* menu) {
  POPUP_LIST_CONTROL* list = AsList(object);
  CONTROL_BASE& control = list->box.control;
  if (menu == nullptr || menu->hidden_count > menu->count) return EFI_INVALID_PARAMETER;
  list->box.boxed_title = 1;
  std::memcpy(&control.record, &menu->header, sizeof(CONTROL_RECORD));
  list->handle = RecordHandle(&control);
  list->count = static_cast<uint16_t>(menu->count);
  list->hidden_count = static_cast<uint16_t>(menu->hidden_count);
  control.height = static_cast<uint16_t>(menu->count - menu->hidden_count + 2);
  FreeAndNull(&list->items);
  FreeAndNull(&list->caller_indices);
  list->items =
      static_cast<POST_MENU_ITEM*>(AllocZeroedBuffer(menu->count * sizeof(POST_MENU_ITEM)));
  list->caller_indices = static_cast<UINTN*>(AllocZeroedBuffer(menu->count * sizeof(UINTN)));
  if (list->items == nullptr || list->caller_indices == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(list->items, menu->items, menu->count * sizeof(POST_MENU_ITEM));
  std::memcpy(list->caller_indices, menu->caller_indices, menu->count * sizeof(UINTN));
  UINTN width = SetListTitle(list, menu->title_token, WidestItem(list, VisibleCount(list)));
  FreeAndNull(&list->box.legend);
  list->box.legend = GetHiiString(list->handle, menu->help_token, nullptr);
  if (list->box.legend != nullptr) {
    const UINTN legend = WidestLine(list->box.legend, nullptr) + kLegendPadding;
    if (legend > width) width = legend;
  }
  control.width = static_cast<uint16_t>(width);
  FinishListLayout(list);
  return EFI_SUCCESS;
}

void DrawScrollBar(POPUP_LIST_CONTROL* list, UINTN rows) {
  const CONTROL_BASE& control = list->box.control;
  const UINTN column = control.column + control.width - 2;
  const UINTN top = control.row + 1;
  const UINTN visible = VisibleCount(list);
  const UINTN thumb_start = list->first_shown * rows / visible;
  UINTN thumb_end = (list->first_shown + rows) * rows / visible;
  if (thumb_end <= thumb_start) thumb_end = thumb_start + 1;
  for (UINTN r = 0; r < rows; ++r) {
    CHAR16 mark =
        r >= thumb_start && r < thumb_end ? BLOCKELEMENT_FULL_BLOCK : BLOCKELEMENT_LIGHT_SHADE;
    if (r == 0) mark = GEOMETRICSHAPE_UP_TRIANGLE;
    if (r + 1 == rows) mark = GEOMETRICSHAPE_DOWN_TRIANGLE;
    const CHAR16 one[] = {mark, 0};
    PrintAt(column, top + r, one, ListColours(list));
  }
}

EFI_STATUS ListDraw(OBJECT_BASE* object) {
  POPUP_LIST_CONTROL* list = AsList(object);
  BoxDraw(object);
  const CONTROL_BASE& control = list->box.control;
  const UINTN rows = control.height > 2 ? control.height - 2 : 0;
  const UINTN visible = VisibleCount(list);
  // The shown window follows the current item.
  if (list->current < list->first_shown) list->first_shown = list->current;
  if (rows != 0 && list->current >= list->first_shown + rows) {
    list->first_shown = static_cast<uint16_t>(list->current - rows + 1);
  }
  const bool scroll = list->scroll_bar != 0 && visible > rows;
  if (scroll) DrawScrollBar(list, rows);
  const UINTN text_cells = control.width - (scroll ? 5 : 4);
  const uint8_t grey = static_cast<uint8_t>(control.background | kGreyForeground);
  for (UINTN r = 0; r < rows && list->first_shown + r < visible; ++r) {
    const UINTN index = list->first_shown + r;
    const UINTN row = control.row + 1 + r;
    if (ItemToken(list, index) == kMenuSeparatorToken) {
      const UINTN length = control.width - (scroll ? 2 : 0);
      PoolPtr<CHAR16> line = AllocateZeroedPool<CHAR16>((length + 1) * sizeof(CHAR16));
      if (line == nullptr) continue;
      for (UINTN i = 0; i < length; ++i) line.get()[i] = BOXDRAW_HORIZONTAL;
      line.get()[0] = BOXDRAW_VERTICAL_RIGHT;
      if (!scroll) line.get()[length - 1] = BOXDRAW_VERTICAL_LEFT;
      PrintAt(control.column, row, line.get(), kKeepAttribute);
      continue;
    }
    const PoolPtr<CHAR16> text(ItemText(list, index));
    if (text == nullptr) continue;
    text.get()[CharsThatFitWidth(text.get(), text_cells)] = 0;
    const bool disabled = IsMenu(list) && list->items[index].kind == kMenuItemDisabled;
    uint8_t attribute = disabled ? grey : ListColours(list);
    if (index == list->current) attribute = disabled ? grey : kHighlightAttribute;
    PrintAt(control.column + 2, row, text.get(), attribute);
  }
  MarkDirtyRows(control.row >= 2 ? control.row - 2 : 0, control.row + control.height + 3);
  return EFI_SUCCESS;
}

// Moves the current item one place up or down, wrapping; in a menu the move repeats over
// separators and disabled items, for one round at most.
void MoveCurrent(POPUP_LIST_CONTROL* list, bool down) {
  const UINTN visible = VisibleCount(list);
  if (visible == 0) return;
  UINTN index = list->current;
  for (UINTN step = 0; step < visible; ++step) {
    index = down ? (index + 1) % visible : (index + visible - 1) % visible;
    if (list->box.boxed_title == 0 || IsSelectableMenuItem(list->items[index])) {
      list->current = static_cast<uint16_t>(index);
      return;
    }
  }
}

// An option list moves by a page of items, stopping at the ends.
void PageCurrent(POPUP_LIST_CONTROL* list, bool down) {
  const UINTN count = VisibleCount(list);
  if (count == 0) return;
  const UINTN page = list->box.control.height > 3 ? list->box.control.height - 3 : 1;
  UINTN index = list->current;
  index =
      down ? (index + page < count ? index + page : count - 1) : (index > page ? index - page : 0);
  list->current = static_cast<uint16_t>(index);
}

bool MatchesHotKey(const POST_MENU_ITEM& item, const KEY_CODE_DATA& key) {
  if (item.scan_code == 0 && item.unicode_char == 0 && item.shift_state == 0) return false;
  return item.scan_code == key.scan_code && item.unicode_char == key.unicode_char &&
         MatchShiftState(key.shift_state, item.shift_state);
}

EFI_STATUS ListHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  if (action == nullptr || action->kind != kActionKindKey) return EFI_UNSUPPORTED;
  POPUP_LIST_CONTROL* list = AsList(object);
  switch (MapKeyToAction(action->data.key)) {
    case kActionUp:
      MoveCurrent(list, false);
      return EFI_SUCCESS;
    case kActionDown:
      MoveCurrent(list, true);
      return EFI_SUCCESS;
    case kActionSelect: {
      UINTN index = list->current;
      Choose(list, &index);
      return EFI_SUCCESS;
    }
    case kActionEscape:
      Choose(list, nullptr);
      return EFI_SUCCESS;
    case kActionPageUp:
    case kActionPageDown:
      if (IsMenu(list)) return EFI_UNSUPPORTED;
      PageCurrent(list, MapKeyToAction(action->data.key) == kActionPageDown);
      return EFI_SUCCESS;
    default:
      break;
  }
  if (list->box.boxed_title == 0 || list->count == 0) return EFI_UNSUPPORTED;
  for (UINTN n = 0; n < list->count; ++n) {
    UINTN index = (list->current + n) % list->count;
    const POST_MENU_ITEM& item = list->items[index];
    if (item.kind == kMenuItemDisabled || item.kind == kMenuItemHiddenHotKey) continue;
    if (!MatchesHotKey(item, action->data.key)) continue;
    if (item.kind != kMenuItemHidden) list->current = static_cast<uint16_t>(index);
    Choose(list, &index);
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

}  // namespace

bool IsSelectableMenuItem(const POST_MENU_ITEM& item) {
  return item.kind == kMenuItemNormal && item.token != kMenuSeparatorToken;
}

const POPUP_LIST_METHODS gPopupListControlMethods = {
    {{PopupListCreate, ListDestroy, ListInitialize, ListDraw, ListHandleAction, ObjectSetCallback},
     ControlStoreFocus,
     ControlSetPosition,
     ControlSetDimensions,
     ControlSetAttributes,
     ControlNoHeight},
    ListSetMenu,
};

EFI_STATUS PopupListSetOptions(OBJECT_BASE* object, const uint16_t* tokens, UINTN count) {
  POPUP_LIST_CONTROL* list = AsList(object);
  FreeAndNull(&list->option_tokens);
  list->count = 0;
  if (count == 0) return EFI_SUCCESS;
  list->option_tokens = static_cast<uint16_t*>(AllocZeroedBuffer(count * sizeof(uint16_t)));
  if (list->option_tokens == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(list->option_tokens, tokens, count * sizeof(uint16_t));
  list->count = static_cast<uint16_t>(count);
  if (list->current >= count) list->current = static_cast<uint16_t>(count - 1);
  return EFI_SUCCESS;
}

EFI_STATUS PopupListCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(POPUP_LIST_CONTROL), BoxCreate, &gPopupListControlMethods);
}
