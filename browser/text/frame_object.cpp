#include "browser/text/frame_object.h"

#include <cstring>

#include "browser/engine/control_conditions.h"
#include "browser/engine/hot_key_rows.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/password_encoding.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/wide_string.h"
#include "browser/text/application_object.h"
#include "browser/text/control_map.h"
#include "browser/text/page_control.h"
#include "browser/text/page_object.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_print.h"
#include "browser/variables/setup_value.h"
#include "uefi/simple_text.h"

namespace {

constexpr uint16_t kCapacityStep = 16;
constexpr UINTN kControlMargin = 2;
constexpr uint8_t kScrollBarAttribute = 0x71;

FRAME_OBJECT* AsFrame(OBJECT_BASE* object) { return reinterpret_cast<FRAME_OBJECT*>(object); }

uint16_t ControlHeight(OBJECT_BASE* control) { return AsControl(control)->height; }

bool IsShown(OBJECT_BASE* control) { return IsVisible(ControlCondition(AsControl(control))); }

bool TakesFocus(OBJECT_BASE* control) {
  if (!IsShown(control)) return false;
  const EFI_STATUS status = ControlMethods(control)->set_focus(control, true);
  if (EFI_ERROR(status)) return false;
  ControlMethods(control)->set_focus(control, false);
  return true;
}

void MoveFocus(FRAME_OBJECT* frame, uint16_t to) {
  if (to == frame->focused || to >= frame->control_count) return;
  if (OBJECT_BASE* old = FocusedControl(frame)) ControlMethods(old)->set_focus(old, false);
  OBJECT_BASE* control = frame->controls[to];
  if (!EFI_ERROR(ControlMethods(control)->set_focus(control, true))) frame->focused = to;
}

// The next control in `direction` that takes the focus, `steps` of them on; the last found when
// fewer exist.
bool StepFocus(FRAME_OBJECT* frame, int direction, UINTN steps) {
  if (frame->control_count == 0) return false;
  int index = frame->focused == kNoFocusedControl ? (direction > 0 ? -1 : frame->control_count)
                                                  : frame->focused;
  int found = -1;
  for (int i = index + direction; i >= 0 && i < frame->control_count && steps != 0;
       i += direction) {
    if (!TakesFocus(frame->controls[i])) continue;
    found = i;
    --steps;
  }
  if (found < 0) return false;
  MoveFocus(frame, static_cast<uint16_t>(found));
  return true;
}

// Rows of the visible controls before `index`.
UINTN RowsBefore(const FRAME_OBJECT* frame, UINTN from, UINTN index) {
  UINTN rows = 0;
  for (UINTN i = from; i < index && i < frame->control_count; ++i) {
    if (IsShown(frame->controls[i])) rows += ControlHeight(frame->controls[i]);
  }
  return rows;
}

void DrawScrollBar(const FRAME_OBJECT* frame, UINTN total_rows) {
  const FRAME_LAYOUT& layout = frame->layout;
  if (layout.height < 2 || total_rows == 0) return;
  const UINTN column = layout.column + layout.width - 1;
  const UINTN shown_from = RowsBefore(frame, 0, frame->first_shown);
  const UINTN thumb_start = shown_from * layout.height / total_rows;
  UINTN thumb_end = (shown_from + layout.height) * layout.height / total_rows;
  if (thumb_end <= thumb_start) thumb_end = thumb_start + 1;
  for (UINTN r = 0; r < layout.height; ++r) {
    CHAR16 mark =
        r >= thumb_start && r < thumb_end ? BLOCKELEMENT_FULL_BLOCK : BLOCKELEMENT_LIGHT_SHADE;
    if (r == 0) mark = GEOMETRICSHAPE_UP_TRIANGLE;
    if (r + 1 == layout.height) mark = GEOMETRICSHAPE_DOWN_TRIANGLE;
    const CHAR16 one[] = {mark, 0};
    PrintAt(column, layout.row + r, one, kScrollBarAttribute);
  }
}

EFI_STATUS DrawControls(FRAME_OBJECT* frame) {
  const FRAME_LAYOUT& layout = frame->layout;
  // Scroll so that the focused control is whole inside the frame.
  if (frame->focused != kNoFocusedControl) {
    if (frame->focused < frame->first_shown) frame->first_shown = frame->focused;
    while (frame->first_shown < frame->focused &&
           RowsBefore(frame, frame->first_shown, frame->focused + 1u) > layout.height) {
      ++frame->first_shown;
    }
  }
  FillArea(layout.column, layout.row, layout.width, layout.height,
           static_cast<uint8_t>(layout.foreground | layout.background));
  UINTN row = layout.row;
  const UINTN end = UINTN{layout.row} + layout.height;
  for (UINTN i = frame->first_shown; i < frame->control_count; ++i) {
    OBJECT_BASE* control = frame->controls[i];
    if (!IsShown(control)) continue;
    const uint16_t height = ControlHeight(control);
    if (row + height > end) break;
    ControlMethods(control)->set_position(control, AsControl(control)->column,
                                          static_cast<uint16_t>(row));
    control->methods->draw(control);
    row += height;
  }
  const UINTN total = RowsBefore(frame, 0, frame->control_count);
  if (total > layout.height) DrawScrollBar(frame, total);
  MarkDirtyRows(layout.row, end - 1);
  return EFI_SUCCESS;
}

EFI_STATUS DrawText(FRAME_OBJECT* frame) {
  const FRAME_LAYOUT& layout = frame->layout;
  const uint8_t attribute = static_cast<uint8_t>(layout.foreground | layout.background);
  FillArea(layout.column, layout.row, layout.width, layout.height, attribute);
  if (frame->text != nullptr && layout.width > kControlMargin) {
    PrintLinesAt(layout.column + 1, layout.row, layout.width - kControlMargin, layout.height,
                 frame->text, attribute);
  }
  MarkDirtyRows(layout.row, layout.row + (layout.height > 0 ? layout.height - 1 : 0));
  return EFI_SUCCESS;
}

EFI_STATUS FrameDestroy(OBJECT_BASE* object, bool free) {
  FRAME_OBJECT* frame = AsFrame(object);
  for (UINTN i = 0; i < frame->control_count; ++i) {
    frame->controls[i]->methods->destroy(frame->controls[i], true);
  }
  FreeAndNull(&frame->controls);
  frame->control_count = 0;
  FreeAndNull(&frame->text);
  return ObjectDestroy(object, free);
}

EFI_STATUS FrameInitialize(OBJECT_BASE* object, const CONTROL_RECORD*) {
  FRAME_OBJECT* frame = AsFrame(object);
  frame->focused = kNoFocusedControl;
  frame->first_shown = 0;
  return EFI_SUCCESS;
}

EFI_STATUS FrameDraw(OBJECT_BASE* object) {
  FRAME_OBJECT* frame = AsFrame(object);
  return frame->layout.frame_type == kControlsFrame ? DrawControls(frame) : DrawText(frame);
}

bool IsHotKey(const KEY_CODE_DATA& key) {
  if (gHotKeyRows == nullptr) return false;
  for (UINTN i = 0; i < kHotKeyRowCount; ++i) {
    if (key.scan_code == HotKeyScanCode(gHotKeyRows[i]) &&
        key.unicode_char == HotKeyCharacter(gHotKeyRows[i])) {
      return true;
    }
  }
  return false;
}

EFI_STATUS FrameHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  FRAME_OBJECT* frame = AsFrame(object);
  if (action == nullptr || frame->layout.frame_type != kControlsFrame) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) {
    // Every control counts its own refresh down.
    EFI_STATUS result = EFI_UNSUPPORTED;
    for (UINTN i = 0; i < frame->control_count; ++i) {
      OBJECT_BASE* control = frame->controls[i];
      if (control->methods->handle_action(control, action) == EFI_SUCCESS) result = EFI_SUCCESS;
    }
    return result;
  }
  if (OBJECT_BASE* focused = FocusedControl(frame)) {
    if (focused->methods->handle_action(focused, action) == EFI_SUCCESS) return EFI_SUCCESS;
  }
  if (action->kind != kActionKindKey) return EFI_UNSUPPORTED;
  const BROWSER_ACTION mapped = MapKeyToAction(action->data.key);
  // Nothing leaves a page while one of its inconsistent-if conditions holds.
  if ((mapped != kActionNone || IsHotKey(action->data.key)) && frame->page != nullptr &&
      CheckInconsistentPage(frame->page->page_index)) {
    action->methods->clear_action(action);
    return EFI_SUCCESS;
  }
  const UINTN page_rows = frame->layout.height != 0 ? frame->layout.height : 1;
  switch (mapped) {
    case kActionUp:
      return StepFocus(frame, -1, 1) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case kActionDown:
      return StepFocus(frame, 1, 1) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case kActionPageUp:
      return StepFocus(frame, -1, page_rows) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case kActionPageDown:
      return StepFocus(frame, 1, page_rows) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case kActionHome:
      return StepFocus(frame, -1, frame->control_count) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case kActionEnd:
      return StepFocus(frame, 1, frame->control_count) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS AddControl(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  FRAME_OBJECT* frame = AsFrame(object);
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  const CONTROL_MAP_ENTRY* entry = FindControlMapEntry(record->control_type & kControlTypeMask);
  if (entry == nullptr) return EFI_UNSUPPORTED;
  if (frame->control_count == frame->capacity) {
    const uint16_t capacity = static_cast<uint16_t>(frame->capacity + kCapacityStep);
    auto** grown = static_cast<OBJECT_BASE**>(AllocZeroedBuffer(capacity * sizeof(OBJECT_BASE*)));
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    if (frame->controls != nullptr) {
      std::memcpy(grown, frame->controls, frame->control_count * sizeof(OBJECT_BASE*));
      FreePoolBuffer(frame->controls);
    }
    frame->controls = grown;
    frame->capacity = capacity;
  }
  const auto* methods = static_cast<const CONTROL_METHODS*>(entry->methods);
  OBJECT_BASE* control = nullptr;
  EFI_STATUS status = methods->object.create(&control);
  if (EFI_ERROR(status)) return status;
  // Every control knows the frame that placed it; a subtitle in the help frame scrolls.
  control->owner = frame;
  if (entry->callback_flag != 0) {
    control->methods->set_callback(control, frame, entry->callback, entry->context);
  }
  const uint16_t width =
      static_cast<uint16_t>(frame->layout.width > gFrameMargin + kControlMargin
                                ? frame->layout.width - gFrameMargin - kControlMargin
                                : 1);
  const uint16_t column = static_cast<uint16_t>(frame->layout.column + gFrameMargin);
  // The controls lay their width out before they measure their height.
  SetDimensions(control, width, 1);
  status = control->methods->initialize(control, record);
  if (EFI_ERROR(status)) {
    control->methods->destroy(control, true);
    return status;
  }
  uint16_t lines = 1;
  if (EFI_ERROR(ControlMethods(control)->get_control_height(control, &frame->layout, &lines)) ||
      lines == 0) {
    lines = 1;
  }
  SetDimensions(control, width, lines);
  const UINTN row = frame->layout.row + RowsBefore(frame, 0, frame->control_count);
  ControlMethods(control)->set_position(control, column, static_cast<uint16_t>(row));
  frame->controls[frame->control_count++] = control;
  return EFI_SUCCESS;
}

}  // namespace

void SetFrameLayout(FRAME_OBJECT* frame, const FRAME_LAYOUT& layout, PAGE_OBJECT* page) {
  frame->layout = layout;
  frame->page = page;
}

void SetFrameText(FRAME_OBJECT* frame, const CHAR16* text) {
  FreeAndNull(&frame->text);
  if (text != nullptr) frame->text = DuplicateString(text);
}

OBJECT_BASE* FocusedControl(const FRAME_OBJECT* frame) {
  if (frame->focused == kNoFocusedControl || frame->focused >= frame->control_count) {
    return nullptr;
  }
  return frame->controls[frame->focused];
}

void FocusFirstControl(FRAME_OBJECT* frame) {
  frame->focused = kNoFocusedControl;
  StepFocus(frame, 1, 1);
}

// The frame handlers: what a control reports, applied to the page's values and pages.
void OnValueReport(void*, OBJECT_BASE*, void* data) {
  const auto* report = static_cast<const CONTROL_CALLBACK_DATA*>(data);
  if (report == nullptr || report->value == nullptr) return;
  SetSetupValue(report->slot_or_page, report->offset, report->byte_count, report->value);
}

void OnPasswordReport(void*, OBJECT_BASE* control, void* data) {
  const auto* report = static_cast<const CONTROL_CALLBACK_DATA*>(data);
  if (report == nullptr || control == nullptr) return;
  // The stored field is the whole question: the text, zero-padded, encoded where its store holds
  // it encoded.
  SecretBuffer field;
  if (!field.Allocate(report->byte_count + sizeof(CHAR16))) return;
  const auto* typed = static_cast<const CHAR16*>(report->value);
  CHAR16* text = field.Text();
  for (UINTN i = 0;
       typed != nullptr && typed[i] != 0 && (i + 1) * sizeof(CHAR16) <= report->byte_count; ++i) {
    text[i] = typed[i];
  }
  if (IsEncodedPasswordControl(&AsControl(control)->record) && text[0] != 0) {
    EncodePassword(text, report->byte_count);
  }
  SetSetupValue(report->slot_or_page, report->offset, report->byte_count, field.Data());
}

void OnSubmenuReport(void*, OBJECT_BASE*, void* data) {
  const auto* report = static_cast<const CONTROL_CALLBACK_DATA*>(data);
  if (report != nullptr) ShowTextPage(report->slot_or_page);
}

void OnPageMenuReport(void*, OBJECT_BASE*, void* data) {
  const auto* report = static_cast<const CONTROL_CALLBACK_DATA*>(data);
  if (report != nullptr) ShowTextPage(report->slot_or_page);
}

const FRAME_METHODS gFrameObjectMethods = {
    {FrameCreate, FrameDestroy, FrameInitialize, FrameDraw, FrameHandleAction, ObjectSetCallback},
    AddControl,
};

EFI_STATUS FrameCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(FRAME_OBJECT), ObjectCreate, &gFrameObjectMethods);
}
