#include "browser/text/page_object.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/string_tokens.h"
#include "browser/text/application_object.h"
#include "browser/text/page_control.h"

namespace {

PAGE_OBJECT* AsPage(OBJECT_BASE* object) { return reinterpret_cast<PAGE_OBJECT*>(object); }

CHAR16* EngineString(uint16_t token) { return GetHiiString(gEngineHiiHandle, token, nullptr); }

EFI_STATUS PageDestroy(OBJECT_BASE* object, bool free) {
  PAGE_OBJECT* page = AsPage(object);
  for (FRAME_OBJECT*& frame : page->frames) {
    if (frame == nullptr) continue;
    frame->object.methods->destroy(&frame->object, true);
    frame = nullptr;
  }
  return ObjectDestroy(object, free);
}

EFI_STATUS PageInitialize(OBJECT_BASE* object, const CONTROL_RECORD*) {
  PAGE_OBJECT* page = AsPage(object);
  for (UINTN i = 0; i < kPageFrameCount; ++i) {
    OBJECT_BASE* frame = nullptr;
    EFI_STATUS status = FrameCreate(&frame);
    if (EFI_ERROR(status)) return status;
    page->frames[i] = reinterpret_cast<FRAME_OBJECT*>(frame);
    SetFrameLayout(page->frames[i], gFrameLayouts[i], page);
    frame->methods->initialize(frame, nullptr);
  }
  FRAME_OBJECT* controls = PageFrame(page, kControlsFrame);
  PAGE_RECORD* record = nullptr;
  if (controls == nullptr || EFI_ERROR(GetPageRecord(page->page_index, &record))) {
    return EFI_SUCCESS;
  }
  const auto* methods = reinterpret_cast<const FRAME_METHODS*>(controls->object.methods);
  for (UINTN i = 0; i < record->control_count; ++i) {
    const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                  record->ControlOffsets()[i]);
    // A kind without a control class (a rule, a condition) gets no control.
    methods->add_control(&controls->object, control);
  }
  FocusFirstControl(controls);
  return EFI_SUCCESS;
}

// The texts of the title, legend and help frames as the page shows them now.
void FillTextFrames(PAGE_OBJECT* page) {
  PAGE_RECORD* record = nullptr;
  const bool has_record = !EFI_ERROR(GetPageRecord(page->page_index, &record));
  const SETUP_SCREEN_STRINGS* screen = gSetupTables.screen_strings;
  if (FRAME_OBJECT* title = PageFrame(page, kTitleFrame)) {
    PoolPtr<CHAR16> text;
    if (has_record) {
      text.reset(GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(record->hii_handle),
                              record->title_token, nullptr));
    }
    if (text == nullptr && screen != nullptr) text.reset(EngineString(screen->title_token));
    SetFrameText(title, text.get());
  }
  if (FRAME_OBJECT* second = PageFrame(page, kSecondTitleFrame)) {
    const PoolPtr<CHAR16> text(screen != nullptr ? EngineString(screen->version_token) : nullptr);
    SetFrameText(second, text.get());
  }
  if (FRAME_OBJECT* legend = PageFrame(page, kKeyLegendFrame)) {
    const PoolPtr<CHAR16> text(EngineString(kStrTextKeyLegend));
    SetFrameText(legend, text.get());
  }
  if (FRAME_OBJECT* help = PageFrame(page, kHelpFrame)) {
    PoolPtr<CHAR16> text;
    const FRAME_OBJECT* controls = PageFrame(page, kControlsFrame);
    const OBJECT_BASE* focused = controls != nullptr ? FocusedControl(controls) : nullptr;
    if (focused != nullptr && AsControl(focused)->record.help_token != 0) {
      const CONTROL_BASE* control = AsControl(focused);
      text.reset(GetHiiString(RecordHandle(control), control->record.help_token, nullptr));
    }
    if (text == nullptr) text.reset(EngineString(kStrListPopupText));
    SetFrameText(help, text.get());
  }
}

EFI_STATUS PageDraw(OBJECT_BASE* object) {
  PAGE_OBJECT* page = AsPage(object);
  FillTextFrames(page);
  for (FRAME_OBJECT* frame : page->frames) {
    if (frame != nullptr) frame->object.methods->draw(&frame->object);
  }
  return EFI_SUCCESS;
}

EFI_STATUS PageHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  PAGE_OBJECT* page = AsPage(object);
  for (FRAME_OBJECT* frame : page->frames) {
    if (frame == nullptr) continue;
    if (frame->object.methods->handle_action(&frame->object, action) == EFI_SUCCESS) {
      return EFI_SUCCESS;
    }
  }
  if (action != nullptr && action->kind == kActionKindKey &&
      MapKeyToAction(action->data.key) == kActionEscape) {
    return LeaveTextPage(page->page_index) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  return EFI_UNSUPPORTED;
}

}  // namespace

void SetPageIndex(PAGE_OBJECT* page, uint16_t page_index) { page->page_index = page_index; }

FRAME_OBJECT* PageFrame(const PAGE_OBJECT* page, uint32_t type) {
  for (FRAME_OBJECT* frame : page->frames) {
    if (frame != nullptr && frame->layout.frame_type == type) return frame;
  }
  return nullptr;
}

const OBJECT_METHODS gPageObjectMethods = {
    PageCreate, PageDestroy, PageInitialize, PageDraw, PageHandleAction, ObjectSetCallback,
};

EFI_STATUS PageCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(PAGE_OBJECT), ObjectCreate, &gPageObjectMethods);
}
