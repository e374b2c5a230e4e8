#include "browser/text/page_control.h"

#include "browser/engine/control_callbacks.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/wide_string.h"
#include "browser/text/application_object.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_opcodes.h"
#include "browser/text/text_print.h"

namespace {

constexpr UINTN kOneColumnPromptMargin = 2;

CONTROL_CALLBACK_DATA* ReportRecord(CONTROL_CALLBACK_KIND kind) {
  switch (kind) {
    case kCallbackSubmenu:
      return &gSubmenuReport;
    case kCallbackValue:
      return &gValueReport;
    case kCallbackPassword:
      return &gPasswordReport;
    case kCallbackPageMenu:
      return &gPageMenuReport;
    default:
      return nullptr;
  }
}

}  // namespace

CONTROL_CALLBACK_DATA gSubmenuReport = {kCallbackSubmenu, 12, 0, 0, 0, 0, nullptr};
CONTROL_CALLBACK_DATA gValueReport = {kCallbackValue, 32, 0, 0, 0, 0, nullptr};
CONTROL_CALLBACK_DATA gPasswordReport = {kCallbackPassword, 40, 0, 0, 0, 0, nullptr};
CONTROL_CALLBACK_DATA gPageMenuReport = {kCallbackPageMenu, 12, 0, 0, 0, 0, nullptr};

EFI_STATUS PageControlSetFocus(OBJECT_BASE* object, bool focus) {
  CONTROL_BASE* control = AsControl(object);
  if (focus && ControlCondition(control) != kConditionShown) return EFI_UNSUPPORTED;
  control->focus = focus ? 1 : 0;
  return EFI_SUCCESS;
}

uint8_t RefreshInterval(const CONTROL_RECORD& record) {
  return static_cast<uint8_t>((record.flags & kControlRefreshCountMask) >>
                              kControlRefreshCountShift);
}

bool CountDownRefresh(uint8_t* countdown, const CONTROL_RECORD& record) {
  const uint8_t interval = RefreshInterval(record);
  if (interval == 0) return false;
  if (*countdown == 0 || *countdown > interval) *countdown = interval;
  if (--*countdown != 0) return false;
  *countdown = interval;
  return true;
}

bool IsInsideControl(const CONTROL_BASE* control, const TEXT_POINTER_EVENT& pointer) {
  return pointer.row >= control->row && pointer.row < UINTN{control->row} + control->height &&
         pointer.column >= control->column &&
         pointer.column < UINTN{control->column} + control->width;
}

BROWSER_ACTION ControlAction(const CONTROL_BASE* control, const TIMER_OBJECT* action,
                             bool whole_row) {
  if (action == nullptr) return kActionNone;
  if (action->kind == kActionKindKey) return MapKeyToAction(action->data.key);
  if (action->kind != kActionKindPointer) return kActionNone;
  const TEXT_POINTER_EVENT& pointer = action->data.pointer;
  const bool inside = whole_row ? pointer.row == control->row : IsInsideControl(control, pointer);
  if (!inside) return kActionNone;
  return MapMouseToAction(nullptr, &pointer.button_event);
}

void CutWithEllipsis(CHAR16* text, UINTN cells) {
  if (text == nullptr || TextCells(text) <= cells) return;
  const UINTN keep = cells > kEllipsisCells ? cells - kEllipsisCells : 0;
  UINTN at = CharsThatFitWidth(text, keep);
  for (UINTN i = 0; i < kEllipsisCells; ++i) text[at + i] = kEllipsis[i];
  text[at + kEllipsisCells] = 0;
}

CHAR16* CopyForCut(const CHAR16* text) {
  if (text == nullptr) return nullptr;
  const UINTN length = WideLength(text);
  CHAR16* copy =
      static_cast<CHAR16*>(AllocZeroedBuffer((length + kEllipsisCells + 1) * sizeof(CHAR16)));
  if (copy == nullptr) return nullptr;
  for (UINTN i = 0; i < length; ++i) copy[i] = text[i];
  return copy;
}

uint16_t WrappedLineCount(const CHAR16* text, UINTN width) {
  if (text == nullptr || width == 0) return 1;
  UINTN count = 0;
  const PoolPtr<CHAR16> wrapped(WrapText(text, width, &count));
  if (wrapped == nullptr || count == 0) return 1;
  return static_cast<uint16_t>(count);
}

void PrintControlText(const CONTROL_BASE* control, UINTN column, UINTN cells, const CHAR16* text,
                      uint8_t attribute) {
  if (text == nullptr || cells == 0) return;
  if (control->height < 2) {
    const PoolPtr<CHAR16> line(DuplicateString(text));
    if (line == nullptr) return;
    line.get()[CharsThatFitWidth(line.get(), cells)] = 0;
    PrintAt(column, control->row, line.get(), attribute);
    return;
  }
  PrintLinesAt(column, control->row, cells, control->height, text, attribute);
}

CHAR16* ControlPromptText(const CONTROL_BASE* control) {
  const uint8_t* op = RecordOpcode(control);
  uint16_t token = GetPromptToken(op);
  // A statement (text, label) keeps its prompt where every statement does.
  if (token == 0) token = OpcodePrompt(op);
  if (token == 0) return nullptr;
  return GetHiiString(RecordHandle(control), token, nullptr);
}

EFI_STATUS DrawPromptControl(CONTROL_BASE* control, uint8_t selected_foreground,
                             uint8_t selected_background, bool blank_when_missing) {
  uint8_t foreground = control->foreground;
  EFI_STATUS result = EFI_SUCCESS;
  switch (ControlCondition(control)) {
    case kConditionShown:
      break;
    case kConditionGrayedOut:
      foreground = kGreyedForeground;
      result = kDrawnGrayedOut;
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  PoolPtr<CHAR16> prompt(ControlPromptText(control));
  if (prompt == nullptr) {
    if (!blank_when_missing) return EFI_OUT_OF_RESOURCES;
    prompt.reset(DuplicateString(u" "));
    if (prompt == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  const uint8_t attribute = control->focus != 0
                                ? static_cast<uint8_t>(selected_foreground | selected_background)
                                : static_cast<uint8_t>(foreground | control->background);
  PrintControlText(control, control->column, control->width, prompt.get(), attribute);
  if (control->height != 0) MarkDirtyRows(control->row, control->row + control->height - 1);
  return result;
}

EFI_STATUS PromptControlHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  const CONTROL_BASE* control = AsControl(object);
  const UINTN width = frame != nullptr && frame->width > kOneColumnPromptMargin
                          ? frame->width - kOneColumnPromptMargin
                          : control->width;
  const PoolPtr<CHAR16> prompt(ControlPromptText(control));
  if (lines != nullptr) *lines = prompt == nullptr ? 1 : WrappedLineCount(prompt.get(), width);
  return EFI_SUCCESS;
}

bool ReportControlChange(CONTROL_BASE* control, CONTROL_CALLBACK_KIND kind, uint32_t slot_or_page,
                         uint16_t offset, uint32_t byte_count, void* value) {
  OBJECT_BASE& object = control->object;
  CONTROL_CALLBACK_DATA* report = object.callback_data != nullptr
                                      ? static_cast<CONTROL_CALLBACK_DATA*>(object.callback_data)
                                      : ReportRecord(kind);
  if (object.callback == nullptr || report == nullptr) return false;
  report->slot_or_page = slot_or_page;
  report->offset = offset;
  report->byte_count = byte_count;
  report->value = value;
  object.callback(object.owner, &object, report);
  return true;
}

OBJECT_BASE* CallDriverAfterChange(OBJECT_BASE* object) {
  CONTROL_BASE* control = AsControl(object);
  if ((control->record.flags & kControlInteractive) == 0) return object;
  const uint64_t handle = control->record.hii_handle;
  const uint16_t type = control->record.control_type & kControlTypeMask;
  const uint16_t question_id = control->record.question_id;
  ProcessControlCallback(&control->record, question_id, 0, kCallbackChanging);
  return FindCurrentPageControl(handle, type, question_id);
}

void InitPromptColours(CONTROL_BASE* control, uint8_t* selected_foreground,
                       uint8_t* selected_background) {
  *selected_background = GetTextColour(kColourFocusedBackground);
  *selected_foreground = GetTextColour(kColourFocusedForeground);
  control->background = GetTextColour(kColourValueBackground);
  control->foreground = GetTextColour(kColourValueForeground);
}
