#include "browser/text/submenu_control.h"

#include "browser/engine/control_callbacks.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/special_submenu_actions.h"
#include "browser/lib/wide_print.h"
#include "browser/string_tokens.h"
#include "browser/text/application_object.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"
#include "uefi/simple_text.h"

namespace {

constexpr CHAR16 kMarker = GEOMETRICSHAPE_RIGHT_TRIANGLE;
constexpr UINTN kMarkerColumns = 2;                // the marker stands two cells left of the prompt
constexpr uint8_t kUnfocusedPromptForeground = 1;  // blue

SUBMENU_CONTROL* AsSubmenu(OBJECT_BASE* object) {
  return reinterpret_cast<SUBMENU_CONTROL*>(object);
}

CHAR16* MarkedPrompt(const SUBMENU_CONTROL* submenu) {
  const PoolPtr<CHAR16> prompt(ControlPromptText(&submenu->control));
  if (prompt == nullptr) return nullptr;
  const CHAR16 marker = submenu->style == kSubmenuBlank ? u' ' : kMarker;
  const PoolPtr<CHAR16> text(NewFormatted(u"%c %s", marker, prompt.get()));
  return CopyForCut(text.get());
}

EFI_STATUS SubmenuInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  SUBMENU_CONTROL* submenu = AsSubmenu(object);
  CONTROL_BASE& control = submenu->control;
  control.record.help_token = GetHelpToken(RecordOpcode(&control));
  submenu->refresh_countdown = RefreshInterval(control.record);
  submenu->value_offset = static_cast<uint8_t>(ControlValueOffset());
  control.focus = 0;
  submenu->prompt_focused_foreground = GetTextColour(kColourPromptFocused);
  submenu->prompt_foreground = GetTextColour(kColourPromptUnfocused);
  submenu->selected_background = GetTextColour(kColourFocusedBackground);
  submenu->selected_foreground = GetTextColour(kColourFocusedForeground);
  submenu->normal_background = GetTextColour(kColourValueBackground);
  submenu->normal_foreground = GetTextColour(kColourValueForeground);
  return EFI_SUCCESS;
}

EFI_STATUS SubmenuDraw(OBJECT_BASE* object) {
  SUBMENU_CONTROL* submenu = AsSubmenu(object);
  CONTROL_BASE& control = submenu->control;
  uint8_t foreground =
      control.focus != 0 ? submenu->prompt_focused_foreground : kUnfocusedPromptForeground;
  EFI_STATUS result = EFI_SUCCESS;
  switch (ControlCondition(&control)) {
    case kConditionShown:
      break;
    case kConditionGrayedOut:
      foreground = kGreyedForeground;
      result = kDrawnGrayedOut;
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  const uint8_t background =
      control.focus != 0 ? submenu->selected_background : submenu->normal_background;
  const uint8_t attribute = static_cast<uint8_t>(foreground | background);
  if (submenu->style == kSubmenuValue) {
    const PoolPtr<CHAR16> prompt(ControlPromptText(&control));
    if (prompt == nullptr) return EFI_OUT_OF_RESOURCES;
    PrintControlText(&control, control.column, submenu->value_offset, prompt.get(), attribute);
    const PoolPtr<CHAR16> enter(GetHiiString(gEngineHiiHandle, kStrPressEnter, nullptr));
    const PoolPtr<CHAR16> value(NewFormatted(u"[%s]", enter.get()));
    if (value != nullptr)
      PrintAt(control.column + submenu->value_offset, control.row, value.get(), attribute);
  } else {
    const PoolPtr<CHAR16> text(MarkedPrompt(submenu));
    if (text == nullptr) return EFI_OUT_OF_RESOURCES;
    const UINTN column = control.column >= kMarkerColumns ? control.column - kMarkerColumns : 0;
    if (control.height < 2) {
      CutWithEllipsis(text.get(), control.width + kMarkerColumns);
      PrintAt(column, control.row, text.get(), attribute);
    } else {
      const CHAR16 marker[] = {text.get()[0], 0};
      PrintAt(column, control.row, marker, attribute);
      PrintLinesAt(control.column, control.row, control.width, control.height,
                   text.get() + kMarkerColumns, attribute);
    }
  }
  if (control.height != 0) MarkDirtyRows(control.row, control.row + control.height - 1);
  return result;
}

EFI_STATUS SubmenuHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  SUBMENU_CONTROL* submenu = AsSubmenu(object);
  CONTROL_BASE& control = submenu->control;
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) {
    return CountDownRefresh(&submenu->refresh_countdown, control.record) ? EFI_SUCCESS
                                                                         : EFI_UNSUPPORTED;
  }
  if (control.focus == 0 || ControlAction(&control, action) != kActionSelect) {
    return EFI_UNSUPPORTED;
  }
  const CONTROL_RECORD record = control.record;
  SaveControlOldValue(nullptr);
  ReportControlChange(&control, kCallbackSubmenu, record.target_page_index, 0, 0, nullptr);
  if ((record.flags & kControlInteractive) == 0) return EFI_SUCCESS;
  const EFI_STATUS called =
      ProcessControlCallback(&record, record.question_id, 0, kCallbackChanging);
  if (EFI_ERROR(called) && called != EFI_UNSUPPORTED) {
    // The driver refused: the page that holds the submenu stays.
    OBJECT_BASE* still =
        FindCurrentPageControl(record.hii_handle, kControlSubmenu, record.question_id);
    if (still != nullptr) {
      ReportControlChange(AsControl(still), kCallbackSubmenu, record.page_index, 0, 0, nullptr);
    }
    return EFI_SUCCESS;
  }
  OBJECT_BASE* again =
      FindCurrentPageControl(record.hii_handle, kControlSubmenu, record.question_id);
  if (again != nullptr) HandleSpecialSubmenuAction(&AsControl(again)->record);
  return EFI_SUCCESS;
}

EFI_STATUS SubmenuGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  SUBMENU_CONTROL* submenu = AsSubmenu(object);
  const UINTN width = frame != nullptr && frame->width > gFrameMargin ? frame->width - gFrameMargin
                                                                      : submenu->control.width;
  const PoolPtr<CHAR16> text(MarkedPrompt(submenu));
  if (lines != nullptr) *lines = WrappedLineCount(text.get(), width);
  return EFI_SUCCESS;
}

}  // namespace

const CONTROL_METHODS gSubmenuControlMethods = {
    {SubmenuCreate, ControlDestroy, SubmenuInitialize, SubmenuDraw, SubmenuHandleAction,
     ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    SubmenuGetHeight,
};

EFI_STATUS SubmenuCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(SUBMENU_CONTROL), ControlCreate, &gSubmenuControlMethods);
}
