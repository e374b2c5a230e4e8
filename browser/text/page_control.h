// What the controls of a text-mode setup page share beyond CONTROL_BASE: the focus rule, the
// refresh count-down, telling a select from other actions, drawing a prompt cut to one line or
// wrapped into the control's rows, and reporting a change to the frame that owns the control.
#pragma once

#include "browser/engine/browser_action.h"
#include "browser/engine/control_conditions.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/text/control_callback_data.h"
#include "browser/text/text_object.h"
#include "browser/text/text_page_layout.h"
#include "browser/text/timer_object.h"

inline constexpr uint8_t kGreyedForeground = 8;

// Where a two-column control's value starts, counted from the control's column.
inline uint16_t ControlValueOffset() { return static_cast<uint16_t>(gPromptWidth + gValueGap); }
inline constexpr CHAR16 kEllipsis[] = u"...";
inline constexpr UINTN kEllipsisCells = 3;

// The page controls' colours by their HOOK_GET_COLORS output.
enum PAGE_CONTROL_COLOUR : UINTN {
  kColourPlainBackground = 1,
  kColourPlainForeground = 2,
  kColourCurrentEntryBackground = 3,
  kColourCurrentEntryForeground = 4,
  kColourFocusedBackground = 5,
  kColourFocusedForeground = 6,
  kColourValueBackground = 7,
  kColourValueForeground = 8,
  kColourPromptFocused = 10,
  kColourPromptUnfocused = 11,
  kColourEditBackground = 12,
  kColourEditForeground = 13,
  kColourBarForeground = 14,
  kColourBarBackground = 15,
};

inline CONTROL_BASE* AsControl(OBJECT_BASE* object) {
  return reinterpret_cast<CONTROL_BASE*>(object);
}
inline const CONTROL_BASE* AsControl(const OBJECT_BASE* object) {
  return reinterpret_cast<const CONTROL_BASE*>(object);
}

inline CONTROL_CONDITION ControlCondition(const CONTROL_BASE* control) {
  return EvaluateControlConditions(&control->record);
}

// The focus rule of the page controls: focus is refused while any condition holds; clearing it
// always succeeds.
EFI_STATUS PageControlSetFocus(OBJECT_BASE* object, bool focus);

// The record's refresh interval in tick actions; 0 for none.
uint8_t RefreshInterval(const CONTROL_RECORD& record);
// Counts one tick action down; true when the count-down ran out, which reloads it. A control
// without a refresh interval never runs out.
bool CountDownRefresh(uint8_t* countdown, const CONTROL_RECORD& record);

// True when the pointer event lies inside the control's rectangle.
bool IsInsideControl(const CONTROL_BASE* control, const TEXT_POINTER_EVENT& pointer);
// The browser action of a key, or of a pointer event inside the control (anywhere on its row
// when `whole_row`); kActionNone for ticks and for pointer events elsewhere.
BROWSER_ACTION ControlAction(const CONTROL_BASE* control, const TIMER_OBJECT* action,
                             bool whole_row = false);

// A text of the screen formatted into a new pool buffer, cut at kMaxFormattedCharacters
// (more than any text row holds); null when out of memory.
inline constexpr UINTN kMaxFormattedCharacters = 256;
template <typename... Arguments>
CHAR16* NewFormatted(const CHAR16* format, const Arguments&... arguments) {
  auto* text = static_cast<CHAR16*>(AllocZeroedBuffer(kMaxFormattedCharacters * sizeof(CHAR16)));
  if (text != nullptr) SPrintWide(text, kMaxFormattedCharacters, format, arguments...);
  return text;
}

// Cuts `text` in place to `cells` cells, ending in "..." when it was wider; `text` must have
// room for the ellipsis.
void CutWithEllipsis(CHAR16* text, UINTN cells);
// A new pool copy of `text` with room for CutWithEllipsis.
CHAR16* CopyForCut(const CHAR16* text);
// The lines `text` takes wrapped at `width` cells; at least 1.
uint16_t WrappedLineCount(const CHAR16* text, UINTN width);
// Prints `text` at (column, row): cut to `cells` on a one-line control, wrapped into `cells` x
// height on a taller one.
void PrintControlText(const CONTROL_BASE* control, UINTN column, UINTN cells, const CHAR16* text,
                      uint8_t attribute);

// The prompt text of the control's question; null when it has none.
CHAR16* ControlPromptText(const CONTROL_BASE* control);
// The Draw of the one-column controls (password, label, reset button, action): the prompt in the
// selected pair when focused, else in the normal colours or grey. A missing prompt prints one
// blank when `blank_when_missing`, else gives EFI_OUT_OF_RESOURCES.
EFI_STATUS DrawPromptControl(CONTROL_BASE* control, uint8_t selected_foreground,
                             uint8_t selected_background, bool blank_when_missing);
// The prompt's lines at the frame's width less 2; 1 without a prompt.
EFI_STATUS PromptControlHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines);

// The shared report records, one per kind: what a control fills before it calls its frame.
extern CONTROL_CALLBACK_DATA gSubmenuReport;
extern CONTROL_CALLBACK_DATA gValueReport;
extern CONTROL_CALLBACK_DATA gPasswordReport;
extern CONTROL_CALLBACK_DATA gPageMenuReport;

// Fills the control's callback record (its callback data, else the shared record of
// `kind`) and calls the control's callback; false without one. The record stays valid until the
// next report of its kind.
bool ReportControlChange(CONTROL_BASE* control, CONTROL_CALLBACK_KIND kind, uint32_t slot_or_page,
                         uint16_t offset, uint32_t byte_count, void* value);
// After a change of an interactive question: the driver's callback, then the control looked up
// again on the current page (the callback may have rebuilt it). Null when it is gone; the
// control itself for a question that is not interactive.
OBJECT_BASE* CallDriverAfterChange(OBJECT_BASE* object);

// The colours of the one-column controls: selected pair from outputs 5 and 6, normal pair from 7
// and 8.
void InitPromptColours(CONTROL_BASE* control, uint8_t* selected_foreground,
                       uint8_t* selected_background);
