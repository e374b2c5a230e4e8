#include "browser/text/application_object.h"

#include <cstring>

#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_id.h"
#include "browser/hooks/hook_runner.h"
#include "browser/string_tokens.h"
#include "browser/text/message_box_control.h"
#include "browser/text/page_control.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_page_layout.h"
#include "browser/variables/save_changes.h"

namespace {

constexpr UINTN kHistoryExtraEntries = 20;
constexpr UINTN kHistoryGrowth = 20;
constexpr UINTN kWideScreenColumns = 100;
constexpr uint32_t kRightButtonEvent = 1;
constexpr uint16_t kScanF2 = 0x0C;
constexpr uint16_t kScanF5 = 0x0F;
constexpr uint16_t kScanF10 = 0x14;

// The legend's lines that act when clicked, counted from the frame's first row.
enum LEGEND_LINE : uint32_t {
  kLegendGeneralHelp = 4,
  kLegendPreviousValues = 5,
  kLegendOptimizedDefaults = 6,
  kLegendSaveAndExit = 7,
  kLegendExit = 8,
};

APPLICATION_OBJECT* AsApplication(OBJECT_BASE* object) {
  return reinterpret_cast<APPLICATION_OBJECT*>(object);
}

PAGE_OBJECT* CurrentPage() {
  if (gTextApplication == nullptr ||
      gTextApplication->current_page >= gTextApplication->page_count) {
    return nullptr;
  }
  return gTextApplication->pages[gTextApplication->current_page];
}

FRAME_OBJECT* CurrentControls() {
  PAGE_OBJECT* page = CurrentPage();
  return page != nullptr ? PageFrame(page, kControlsFrame) : nullptr;
}

void ShowGeneralHelp() {
  MESSAGE_RECORD message = {};
  message.title_token = kStrTextGeneralHelp;
  message.text_token = kStrTextGeneralHelpText;
  message.hii_handle = kOwnPackageHandle;
  RunMessageBox(&message, kMessageBoxOk);
}

void RunLegendAction(uint32_t line) {
  switch (line) {
    case kLegendGeneralHelp:
      ShowGeneralHelp();
      break;
    case kLegendPreviousValues:
      DiscardChangesWithPrompt();
      break;
    case kLegendOptimizedDefaults:
      CallHook(HOOK_LOAD_DEFAULTS, nullptr);
      break;
    case kLegendSaveAndExit:
      SaveChangesWithPrompt();
      break;
    case kLegendExit:
      if (PAGE_OBJECT* page = CurrentPage()) LeaveTextPage(page->page_index);
      break;
    default:
      break;
  }
}

// The text setup's own handler of each hot-key row, by the row's key.
void OnHotKey(void*, OBJECT_BASE* object, void*) {
  const HOTKEY_OBJECT* hot_key = reinterpret_cast<const HOTKEY_OBJECT*>(object);
  switch (hot_key->scan_code) {
    case kScanF1:
      RunLegendAction(kLegendGeneralHelp);
      break;
    case kScanF2:
      RunLegendAction(kLegendPreviousValues);
      break;
    case kScanF5:
      RunLegendAction(kLegendOptimizedDefaults);
      break;
    case kScanF10:
      RunLegendAction(kLegendSaveAndExit);
      break;
    default:
      break;
  }
}

EFI_STATUS ApplicationDestroy(OBJECT_BASE* object, bool free) {
  APPLICATION_OBJECT* application = AsApplication(object);
  for (UINTN i = 0; i < application->page_count; ++i) {
    if (application->pages[i] != nullptr) {
      application->pages[i]->object.methods->destroy(&application->pages[i]->object, true);
    }
  }
  FreeAndNull(&application->pages);
  application->page_count = 0;
  for (HOTKEY_OBJECT*& hot_key : application->hot_keys) {
    if (hot_key != nullptr) hot_key->object.methods->destroy(&hot_key->object, true);
    hot_key = nullptr;
  }
  for (HOTCLICK_OBJECT*& hot_click : application->hot_clicks) {
    if (hot_click != nullptr) hot_click->object.methods->destroy(&hot_click->object, true);
    hot_click = nullptr;
  }
  DestroyTimerObject(application->timer);
  application->timer = nullptr;
  FreePageHistory(&application->history);
  if (gTextApplication == application) gTextApplication = nullptr;
  return ObjectDestroy(object, free);
}

EFI_STATUS AddPage(OBJECT_BASE* object, uint16_t page_index) {
  APPLICATION_OBJECT* application = AsApplication(object);
  auto** grown = static_cast<PAGE_OBJECT**>(
      AllocZeroedBuffer((application->page_count + 1) * sizeof(PAGE_OBJECT*)));
  if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
  if (application->pages != nullptr) {
    std::memcpy(grown, application->pages, application->page_count * sizeof(PAGE_OBJECT*));
    FreePoolBuffer(application->pages);
  }
  application->pages = grown;
  OBJECT_BASE* page = nullptr;
  EFI_STATUS status = PageCreate(&page);
  if (EFI_ERROR(status)) return status;
  SetPageIndex(reinterpret_cast<PAGE_OBJECT*>(page), page_index);
  status = page->methods->initialize(page, nullptr);
  if (EFI_ERROR(status)) {
    page->methods->destroy(page, true);
    return status;
  }
  application->pages[application->page_count++] = reinterpret_cast<PAGE_OBJECT*>(page);
  return EFI_SUCCESS;
}

EFI_STATUS ApplicationInitialize(OBJECT_BASE* object, const CONTROL_RECORD*) {
  APPLICATION_OBJECT* application = AsApplication(object);
  EFI_STATUS status = CreateTimerObject(&application->timer);
  if (EFI_ERROR(status)) return status;
  const UINTN pages = gSetupTables.page_list != nullptr ? gSetupTables.page_list->count : 0;
  for (UINTN i = 0; i < pages; ++i) {
    status = AddPage(object, static_cast<uint16_t>(i));
    if (EFI_ERROR(status)) return status;
  }
  if (gHotKeyRows != nullptr) {
    for (UINTN i = 0; i < kHotKeyRowCount; ++i) {
      OBJECT_BASE* hot_key = nullptr;
      status = HotKeyCreate(&hot_key);
      if (EFI_ERROR(status)) return status;
      application->hot_keys[i] = reinterpret_cast<HOTKEY_OBJECT*>(hot_key);
      SetHotKeyRow(application->hot_keys[i], gHotKeyRows[i]);
      hot_key->methods->set_callback(hot_key, application, OnHotKey, nullptr);
    }
  }
  for (UINTN i = 0; i + 1 < kHotClickRowCount; ++i) {
    OBJECT_BASE* hot_click = nullptr;
    status = HotClickCreate(&hot_click);
    if (EFI_ERROR(status)) return status;
    application->hot_clicks[i] = reinterpret_cast<HOTCLICK_OBJECT*>(hot_click);
    SetHotClickRow(application->hot_clicks[i], gHotClickRows[i]);
    if (gHotClickRows[i].handler != nullptr) {
      hot_click->methods->set_callback(hot_click, application, gHotClickRows[i].handler, nullptr);
    }
  }
  application->current_page = 0;
  return EFI_SUCCESS;
}

EFI_STATUS ApplicationDraw(OBJECT_BASE*) {
  if (PAGE_OBJECT* page = CurrentPage()) page->object.methods->draw(&page->object);
  FlushScreenBuffer();
  return EFI_SUCCESS;
}

EFI_STATUS ApplicationHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  APPLICATION_OBJECT* application = AsApplication(object);
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (PAGE_OBJECT* page = CurrentPage()) {
    if (page->object.methods->handle_action(&page->object, action) == EFI_SUCCESS) {
      return EFI_SUCCESS;
    }
  }
  for (HOTKEY_OBJECT* hot_key : application->hot_keys) {
    if (hot_key == nullptr) continue;
    if (hot_key->object.methods->handle_action(&hot_key->object, action) == EFI_SUCCESS) {
      return EFI_SUCCESS;
    }
  }
  const UINTN first = gTextColumns >= kWideScreenColumns ? 0 : kHotClicksPerScreen;
  for (UINTN i = first; i < first + kHotClicksPerScreen; ++i) {
    HOTCLICK_OBJECT* hot_click = application->hot_clicks[i];
    if (hot_click == nullptr) continue;
    if (hot_click->object.methods->handle_action(&hot_click->object, action) == EFI_SUCCESS) {
      return EFI_SUCCESS;
    }
  }
  if (action->kind != kActionKindKey) return EFI_UNSUPPORTED;
  const KEY_CODE_DATA& key = action->data.key;
  // A lone modifier counts as taken.
  const bool modifier = (key.scan_code == 0 && key.unicode_char == 0) || IsFirmwareModifierKey(key);
  return modifier ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace

APPLICATION_OBJECT* gTextApplication = nullptr;

OBJECT_BASE* FindCurrentPageControl(uint64_t hii_handle, uint16_t control_type,
                                    uint16_t question_id) {
  const FRAME_OBJECT* frame = CurrentControls();
  if (frame == nullptr) return nullptr;
  for (UINTN i = 0; i < frame->control_count; ++i) {
    const CONTROL_RECORD& record = AsControl(frame->controls[i])->record;
    if (record.hii_handle == hii_handle &&
        (record.control_type & kControlTypeMask) == control_type &&
        record.question_id == question_id) {
      return frame->controls[i];
    }
  }
  return nullptr;
}

bool IsAnyPageControlActive() {
  const FRAME_OBJECT* frame = CurrentControls();
  if (frame == nullptr) return false;
  for (UINTN i = 0; i < frame->control_count; ++i) {
    if (AsControl(frame->controls[i])->active != 0) return true;
  }
  return false;
}

UINTN CurrentTextPageIndex() {
  const PAGE_OBJECT* page = CurrentPage();
  return page != nullptr ? page->page_index : 0;
}

void ShowTextPage(UINTN page_index) {
  if (gTextApplication == nullptr) return;
  for (uint16_t i = 0; i < gTextApplication->page_count; ++i) {
    PAGE_OBJECT* page = gTextApplication->pages[i];
    if (page->page_index != page_index) continue;
    PAGE_RECORD* record = nullptr;
    if (!EFI_ERROR(GetPageRecord(page_index, &record))) {
      RecordPageVisit(&gTextApplication->history, record->hii_handle, record->form_id);
    }
    gTextApplication->current_page = i;
    page->object.methods->draw(&page->object);
    return;
  }
}

bool LeaveTextPage(UINTN page_index) {
  PAGE_RECORD* record = nullptr;
  if (gTextApplication == nullptr || EFI_ERROR(GetPageRecord(page_index, &record))) return false;
  const PAGE_HISTORY& history = gTextApplication->history;
  for (UINTN i = history.count; i-- > 0;) {
    const PAGE_HISTORY_ENTRY& entry = history.entries[i];
    if (entry.hii_handle != record->hii_handle || entry.form_id != record->form_id) continue;
    if (entry.parent_handle == 0) break;
    const UINTN pages = gSetupTables.page_list != nullptr ? gSetupTables.page_list->count : 0;
    for (UINTN p = 0; p < pages; ++p) {
      PAGE_RECORD* parent = nullptr;
      if (!EFI_ERROR(GetPageRecord(p, &parent)) && parent->hii_handle == entry.parent_handle &&
          parent->form_id == entry.parent_form_id) {
        ShowTextPage(p);
        return true;
      }
    }
    break;
  }
  if (record->parent_page == 0) return false;
  ShowTextPage(record->parent_page);
  return true;
}

EFI_STATUS RecordPageVisit(PAGE_HISTORY* history, uint64_t hii_handle, uint32_t form_id) {
  if (history->count != 0) {
    const PAGE_HISTORY_ENTRY& last = history->entries[history->count - 1];
    if (last.hii_handle == hii_handle && last.form_id == form_id) return EFI_SUCCESS;
  }
  for (UINTN i = 0; i < history->count; ++i) {
    if (history->entries[i].hii_handle == hii_handle && history->entries[i].form_id == form_id) {
      history->count = i + 1;
      return EFI_SUCCESS;
    }
  }
  if (history->count == history->capacity) {
    const UINTN pages = gSetupTables.page_list != nullptr ? gSetupTables.page_list->count : 0;
    const UINTN capacity =
        history->capacity == 0 ? pages + kHistoryExtraEntries : history->capacity + kHistoryGrowth;
    auto* grown =
        static_cast<PAGE_HISTORY_ENTRY*>(AllocZeroedBuffer(capacity * sizeof(PAGE_HISTORY_ENTRY)));
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    if (history->entries != nullptr) {
      std::memcpy(grown, history->entries, history->count * sizeof(PAGE_HISTORY_ENTRY));
      FreePoolBuffer(history->entries);
    }
    history->entries = grown;
    history->capacity = capacity;
  }
  PAGE_HISTORY_ENTRY& entry = history->entries[history->count];
  entry = {};
  entry.hii_handle = hii_handle;
  entry.form_id = form_id;
  if (history->count != 0) {
    entry.parent_handle = history->entries[history->count - 1].hii_handle;
    entry.parent_form_id = history->entries[history->count - 1].form_id;
  }
  ++history->count;
  return EFI_SUCCESS;
}

void FreePageHistory(PAGE_HISTORY* history) {
  FreeAndNull(&history->entries);
  history->count = 0;
  history->capacity = 0;
}

void OnControlsFrameClick(void*, OBJECT_BASE*, void* data) {
  const auto* pointer = static_cast<const TEXT_POINTER_EVENT*>(data);
  if (pointer != nullptr && pointer->button_event == kRightButtonEvent) {
    DiscardChangesWithPrompt();
  }
}

void OnLegendFrameClick(void*, OBJECT_BASE* hot_click, void* data) {
  const auto* pointer = static_cast<const TEXT_POINTER_EVENT*>(data);
  const auto* area = reinterpret_cast<const HOTCLICK_OBJECT*>(hot_click);
  if (pointer == nullptr || area == nullptr || pointer->row < area->top) return;
  RunLegendAction(pointer->row - area->top);
}

const APPLICATION_METHODS gApplicationObjectMethods = {
    {ApplicationCreate, ApplicationDestroy, ApplicationInitialize, ApplicationDraw,
     ApplicationHandleAction, ObjectSetCallback},
    AddPage,
};

EFI_STATUS ApplicationCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(APPLICATION_OBJECT), ObjectCreate,
                          &gApplicationObjectMethods);
}
