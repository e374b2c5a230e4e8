#include "browser/text/subtitle_control.h"

#include "browser/engine/control_conditions.h"
#include "browser/engine/hii_string.h"
#include "browser/hooks/hook_runner.h"
#include "browser/text/frame_object.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_opcodes.h"
#include "browser/text/timer_object.h"

namespace {

constexpr UINTN kColourSubtitleBackground = 1;
constexpr uint8_t kGrayedOutForeground = 8;

SUBTITLE_CONTROL* AsSubtitle(OBJECT_BASE* object) {
  return reinterpret_cast<SUBTITLE_CONTROL*>(object);
}

// A subtitle's owner, when it has one, is the frame that placed it; in the help frame a text
// longer than the area scrolls.
bool InHelpFrame(const SUBTITLE_CONTROL* subtitle) {
  const auto* frame = static_cast<const FRAME_OBJECT*>(subtitle->control.object.owner);
  return frame != nullptr && frame->layout.frame_type == kHelpFrame;
}

CHAR16* SubtitleText(SUBTITLE_CONTROL* subtitle) {
  const uint16_t token = OpcodePrompt(RecordOpcode(&subtitle->control));
  CHAR16* text = GetHiiString(RecordHandle(&subtitle->control), token, nullptr);
  if (text != nullptr && text[0] == 0) FreeAndNull(&text);
  return text;
}

EFI_STATUS SubtitleDestroy(OBJECT_BASE* object, bool free) {
  ControlDestroy(object, false);
  if (!free) return EFI_SUCCESS;
  FreeAndNull(&AsSubtitle(object)->blank_line);
  FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS SubtitleInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  SUBTITLE_CONTROL* subtitle = AsSubtitle(object);
  subtitle->control.background = GetTextColour(kColourSubtitleBackground);
  subtitle->control.foreground = 0;
  subtitle->alignment = TEXT_ALIGN_LEFT;
  subtitle->scroll_offset = 0;
  subtitle->tick_countdown =
      static_cast<uint8_t>((record->flags & kControlRefreshCountMask) >> kControlRefreshCountShift);
  return EFI_SUCCESS;
}

// Splits the wrapped text in place into its lines; returns how many there are.
UINTN SplitLines(CHAR16* wrapped, CHAR16** lines, UINTN capacity) {
  UINTN count = 0;
  CHAR16* start = wrapped;
  for (CHAR16* at = wrapped; *at != 0; ++at) {
    if (*at != u'\n') continue;
    *at = 0;
    if (count < capacity) lines[count] = start;
    ++count;
    start = at + 1;
  }
  return count < capacity ? count : capacity;
}

EFI_STATUS SubtitleDraw(OBJECT_BASE* object) {
  SUBTITLE_CONTROL* subtitle = AsSubtitle(object);
  const CONTROL_BASE& control = subtitle->control;
  const CONTROL_CONDITION condition = EvaluateControlConditions(&control.record);
  if (condition != kConditionShown && condition != kConditionGrayedOut) return EFI_UNSUPPORTED;
  const PoolPtr<CHAR16> text(SubtitleText(subtitle));
  if (text == nullptr) return EFI_OUT_OF_RESOURCES;
  UINTN count = 0;
  const PoolPtr<CHAR16> wrapped(WrapText(text.get(), control.width, &count));
  if (wrapped == nullptr) return EFI_OUT_OF_RESOURCES;
  const uint8_t foreground =
      condition == kConditionGrayedOut ? kGrayedOutForeground : control.foreground;
  const uint8_t colours = static_cast<uint8_t>(foreground | control.background);
  CHAR16* lines[kMaxScreenRows] = {};
  count = SplitLines(wrapped.get(), lines, kMaxScreenRows);
  const bool help = InHelpFrame(subtitle);
  UINTN first = 0;
  if (help && count > control.height) {
    if (subtitle->scroll_offset > count - control.height) {
      subtitle->scroll_offset = static_cast<uint16_t>(count - control.height);
    }
    first = subtitle->scroll_offset;
  }
  for (UINTN i = 0; i < control.height; ++i) {
    if (subtitle->blank_line != nullptr) {
      PrintAt(control.column, control.row + i, subtitle->blank_line, colours);
    }
    if (first + i < count) {
      PrintAligned(control.column, control.column + control.width, control.row + i,
                   static_cast<TEXT_ALIGNMENT>(subtitle->alignment), lines[first + i], colours);
    }
  }
  const UINTN after = count - first;
  subtitle->lines_shown = static_cast<uint16_t>(after < control.height ? after : control.height);
  if (control.height != 0) MarkDirtyRows(control.row, control.row + control.height - 1);
  if (help) FlushScreenBuffer();
  return EFI_SUCCESS;
}

EFI_STATUS SubtitleHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  SUBTITLE_CONTROL* subtitle = AsSubtitle(object);
  if (action != nullptr && action->kind == kActionKindKey && InHelpFrame(subtitle)) {
    // 'k' and 'm' scroll the help text up and down; the key is still offered elsewhere.
    const BROWSER_ACTION key = MapKeyToAction(action->data.key);
    if (key == kActionKeyK || key == kActionKeyM) {
      if (key == kActionKeyK && subtitle->scroll_offset > 0) --subtitle->scroll_offset;
      if (key == kActionKeyM) ++subtitle->scroll_offset;  // Draw keeps it within the text
      SubtitleDraw(object);
    }
    return EFI_UNSUPPORTED;
  }
  if (action == nullptr || action->kind != kActionKindTicks || subtitle->tick_countdown == 0) {
    return EFI_UNSUPPORTED;
  }
  // A refreshing subtitle asks to be redrawn once its count-down runs out.
  if (--subtitle->tick_countdown != 0) return EFI_UNSUPPORTED;
  subtitle->tick_countdown = static_cast<uint8_t>(
      (subtitle->control.record.flags & kControlRefreshCountMask) >> kControlRefreshCountShift);
  return EFI_SUCCESS;
}

EFI_STATUS SubtitleSetDimensions(OBJECT_BASE* object, uint16_t width, uint16_t height) {
  SUBTITLE_CONTROL* subtitle = AsSubtitle(object);
  ControlSetDimensions(object, width, height);
  FreeAndNull(&subtitle->blank_line);
  subtitle->blank_line = static_cast<CHAR16*>(AllocZeroedBuffer((width + 1) * sizeof(CHAR16)));
  if (subtitle->blank_line == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < width; ++i) subtitle->blank_line[i] = u' ';
  return EFI_SUCCESS;
}

EFI_STATUS SubtitleGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT*, uint16_t* lines) {
  SUBTITLE_CONTROL* subtitle = AsSubtitle(object);
  const PoolPtr<CHAR16> text(SubtitleText(subtitle));
  if (text == nullptr) return EFI_OUT_OF_RESOURCES;
  UINTN count = 0;
  const PoolPtr<CHAR16> wrapped(WrapText(text.get(), subtitle->control.width, &count));
  if (wrapped == nullptr) return EFI_OUT_OF_RESOURCES;
  if (lines != nullptr) *lines = static_cast<uint16_t>(count);
  return EFI_SUCCESS;
}

EFI_STATUS SetAlignment(OBJECT_BASE* object, uint8_t alignment) {
  if (alignment > TEXT_ALIGN_RIGHT) return EFI_INVALID_PARAMETER;
  AsSubtitle(object)->alignment = alignment;
  return EFI_SUCCESS;
}

}  // namespace

const SUBTITLE_METHODS gSubtitleControlMethods = {
    {{SubtitleCreate, SubtitleDestroy, SubtitleInitialize, SubtitleDraw, SubtitleHandleAction,
      [](OBJECT_BASE*, void*, TEXT_CALLBACK, void*) -> EFI_STATUS { return EFI_UNSUPPORTED; }},
     ControlRefuseFocus,
     ControlSetPosition,
     SubtitleSetDimensions,
     ControlSetAttributes,
     SubtitleGetHeight},
    SetAlignment,
};

EFI_STATUS SubtitleCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(SUBTITLE_CONTROL), ControlCreate,
                          &gSubtitleControlMethods);
}
