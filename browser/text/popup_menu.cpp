// The popup menu of the POST-manager operations, over the popup list.
#include "browser/engine/hii_string.h"
#include "browser/engine/shift_state.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/text/popup_list_control.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_boxes.h"
#include "browser/text/timer_object.h"

UINTN gMenuDepth = 0;

namespace {

// The caller's items while a menu runs; a callback may change them.
POST_MENU_ITEM* gMenuItems = nullptr;
UINTN gMenuItemCount = 0;

bool IsHiddenKind(uint8_t kind) { return kind == kMenuItemHidden || kind == kMenuItemHiddenHotKey; }

// The items in display order: normal and disabled ones first, then the hidden ones.
struct MENU_COPY {
  PoolPtr<POST_MENU_ITEM> items;
  PoolPtr<UINTN> indices;
  UINTN hidden = 0;
};

bool BuildMenuCopy(const POST_MENU_ITEM* items, UINTN count, MENU_COPY* copy) {
  copy->items.reset(
      static_cast<POST_MENU_ITEM*>(AllocZeroedBuffer(count * sizeof(POST_MENU_ITEM))));
  copy->indices.reset(static_cast<UINTN*>(AllocZeroedBuffer(count * sizeof(UINTN))));
  if (copy->items == nullptr || copy->indices == nullptr) return false;
  UINTN at = 0;
  for (const bool hidden : {false, true}) {
    for (UINTN i = 0; i < count; ++i) {
      if (IsHiddenKind(items[i].kind) != hidden) continue;
      copy->items.get()[at] = items[i];
      copy->indices.get()[at] = i;
      ++at;
      if (hidden) ++copy->hidden;
    }
  }
  return true;
}

EFI_STATUS SetMenu(POPUP_LIST_CONTROL* list, const CONTROL_RECORD& header, uint16_t title,
                   uint16_t help, const POST_MENU_ITEM* items, UINTN count) {
  MENU_COPY copy;
  if (!BuildMenuCopy(items, count, &copy)) return EFI_OUT_OF_RESOURCES;
  POPUP_MENU menu = {title, help, count, copy.hidden, copy.items.get(), copy.indices.get(), header};
  auto* object = reinterpret_cast<OBJECT_BASE*>(list);
  return MethodsOf<POPUP_LIST_METHODS>(object)->set_menu(object, &menu);
}

struct MENU_RUN {
  POPUP_LIST_CONTROL* list;
  CONTROL_RECORD header;
  uint16_t title;
  uint16_t help;
  bool ended;  // a rebuilt menu stands on a hidden item without callback
};

// True when the list still shows the caller's items as they are.
bool MenuShowsCurrentItems(const POPUP_LIST_CONTROL* list) {
  bool same = list->count == gMenuItemCount;
  for (UINTN i = 0; same && i < list->count; ++i) {
    const POST_MENU_ITEM& shown = list->items[i];
    const POST_MENU_ITEM& now = gMenuItems[list->caller_indices[i]];
    same = shown.token == now.token && shown.kind == now.kind && shown.callback == now.callback &&
           shown.scan_code == now.scan_code && shown.unicode_char == now.unicode_char &&
           shown.shift_state == now.shift_state;
  }
  return same;
}

// Lays the list out again from the caller's items. The screen behind the list comes back into
// the screen buffer first (not flushed). False when the new list could not be made.
bool RebuildMenu(MENU_RUN* run) {
  POPUP_LIST_CONTROL* list = run->list;
  SCREEN_BUFFER* behind = list->saved_screen;
  list->saved_screen = nullptr;
  if (EFI_ERROR(SetMenu(list, run->header, run->title, run->help, gMenuItems, gMenuItemCount))) {
    list->saved_screen = behind;
    return false;
  }
  if (behind != nullptr) {
    FreeAndNull(&list->saved_screen);
    list->saved_screen = behind;
    SCREEN_BUFFER* copy = static_cast<SCREEN_BUFFER*>(AllocatePoolBuffer(sizeof(SCREEN_BUFFER)));
    if (copy != nullptr) {
      *copy = *behind;
      copy->signature = kActiveScreenSignature;
      *gScreenBuffer = *copy;
      FreePoolBuffer(copy);
    }
  }
  return true;
}

// Rebuilds the list when a callback changed the caller's items, then settles its current item.
void RefreshMenu(MENU_RUN* run) {
  POPUP_LIST_CONTROL* list = run->list;
  if (MenuShowsCurrentItems(list)) return;
  const uint16_t current = list->current;
  if (!RebuildMenu(run)) return;
  const UINTN visible = list->count - list->hidden_count;
  list->current = current < visible ? current : 0;
  if (visible == 0) return;
  const POST_MENU_ITEM& item = list->items[list->current];
  if (item.kind == kMenuItemDisabled) {
    TIMER_OBJECT down = {};
    down.methods = &gTimerObjectMethods;
    down.kind = kActionKindKey;
    down.data.key.scan_code = kScanDown;
    auto* object = reinterpret_cast<OBJECT_BASE*>(list);
    object->methods->handle_action(object, &down);
  } else if (IsHiddenKind(item.kind) && item.callback == nullptr) {
    run->ended = true;
  }
}

MENU_RUN* gMenuRun = nullptr;

void OnMenuItemChosen(void*, OBJECT_BASE* object, void* data) {
  if (data == nullptr || gMenuRun == nullptr) return;  // Esc
  POPUP_LIST_CONTROL* list = reinterpret_cast<POPUP_LIST_CONTROL*>(object);
  const UINTN index = *static_cast<UINTN*>(data);
  if (index >= list->count) return;
  const POST_MENU_ITEM& item = list->items[index];
  if (item.callback == nullptr) {
    list->done = 1;
    return;
  }
  POST_MENU_ITEM* items = gMenuItems;
  item.callback(item.context, list, list->caller_indices[index]);
  if (gMenuItems == nullptr) gMenuItems = items;
  RefreshMenu(gMenuRun);
}

bool HasHiddenHotKeys(const POPUP_LIST_CONTROL* list) {
  for (UINTN i = 0; i < list->count; ++i) {
    if (list->items[i].kind == kMenuItemHiddenHotKey) return true;
  }
  return false;
}

bool MatchesHiddenHotKey(const POPUP_LIST_CONTROL* list, const KEY_CODE_DATA& key) {
  for (UINTN i = 0; i < list->count; ++i) {
    const POST_MENU_ITEM& item = list->items[i];
    if (item.kind == kMenuItemHiddenHotKey && item.scan_code == key.scan_code &&
        item.unicode_char == key.unicode_char &&
        MatchShiftState(key.shift_state, item.shift_state)) {
      return true;
    }
  }
  return false;
}

// Counts the menu depth and marks the whole screen for repainting when the menu ends.
class MenuDepth {
 public:
  MenuDepth() { ++gMenuDepth; }
  ~MenuDepth() { --gMenuDepth; }
  MenuDepth(const MenuDepth&) = delete;
  MenuDepth& operator=(const MenuDepth&) = delete;
};

EFI_STATUS RunMenu(MENU_RUN* run, TIMER_OBJECT* input, UINTN* selected) {
  POPUP_LIST_CONTROL* list = run->list;
  auto* object = reinterpret_cast<OBJECT_BASE*>(list);
  while (list->done == 0 && !run->ended) {
    if (input->kind != kActionKindNone) input->methods->clear_action(input);
    object->methods->draw(object);
    FlushScreenBuffer();
    const EFI_STATUS status = input->methods->read_action(input);
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status)) return status;  // no keys can come
    *selected = list->caller_indices[list->current];
    if (input->kind != kActionKindKey) {
      object->methods->handle_action(object, input);
      continue;
    }
    const KEY_CODE_DATA key = input->data.key;
    const BROWSER_ACTION action = MapKeyToAction(key);
    object->methods->handle_action(object, input);
    *selected = list->caller_indices[list->current];
    const bool hidden_hot_keys = HasHiddenHotKeys(list);
    if (hidden_hot_keys && MatchesHiddenHotKey(list, key)) return EFI_ABORTED;
    if (action == kActionSelect) {
      RefreshMenu(run);
    } else if (action == kActionEscape && !hidden_hot_keys) {
      return EFI_ABORTED;
    }
  }
  *selected = list->caller_indices[list->current];
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ShowTextPopupMenu(EFI_HII_HANDLE handle, uint16_t title_token, uint16_t help_token,
                             POST_MENU_ITEM* items, UINTN item_count, UINTN* selected) {
  if (items == nullptr || selected == nullptr || *selected >= item_count) {
    return EFI_INVALID_PARAMETER;
  }
  CONTROL_RECORD header = {};
  header.hii_handle = handle != nullptr ? reinterpret_cast<uint64_t>(handle) : kOwnPackageHandle;
  header.flags = kRecordValid;
  TimerObjectPtr input;
  EFI_STATUS status = input.Create();
  if (EFI_ERROR(status)) return status;

  for (UINTN i = 0; i < item_count; ++i) {
    if (items[i].token == kMenuHiddenToken) items[i].kind = kMenuItemHidden;
  }
  POST_MENU_ITEM* outer_items = gMenuItems;
  const UINTN outer_count = gMenuItemCount;
  MENU_RUN* outer_run = gMenuRun;
  gMenuItems = items;
  gMenuItemCount = item_count;

  TextObjectPtr<POPUP_LIST_CONTROL> list;
  status = PopupListCreate(list.Slot());
  MENU_RUN run = {list.get(), header, title_token, help_token, false};
  if (!EFI_ERROR(status)) {
    status = SetMenu(list.get(), header, title_token, help_token, items, item_count);
  }
  if (!EFI_ERROR(status)) {
    const UINTN visible = list->count - list->hidden_count;
    if (visible == 0) status = EFI_UNSUPPORTED;
  }
  if (!EFI_ERROR(status)) {
    UINTN position = 0;
    while (list->caller_indices[position] != *selected) ++position;
    if (items[*selected].kind != kMenuItemNormal) {
      const UINTN visible = list->count - list->hidden_count;
      position = 0;
      for (UINTN i = 0; i < visible; ++i) {
        if (IsSelectableMenuItem(list->items[i])) {
          position = i;
          break;
        }
      }
    }
    list->current = static_cast<uint16_t>(position);
    MenuDepth depth;
    auto* object = list.base();
    object->methods->set_callback(object, nullptr, OnMenuItemChosen, nullptr);
    gMenuRun = &run;
    status = RunMenu(&run, input.get(), selected);
    gMenuRun = outer_run;
    list.Reset();
  }
  gMenuItems = outer_items;
  gMenuItemCount = outer_count;
  MarkDirtyRows(0, gTextRows - 1);
  FlushScreenBuffer();
  return status;
}
