#include "browser/text/ordered_list_control.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/lib/wide_print.h"
#include "browser/text/popup_list_control.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"

namespace {

constexpr UINTN kPopupTextPadding = 5;
constexpr uint32_t kPointerDragEvent = 21;
constexpr UINTN kMaxElementBytes = 8;

ORDERED_LIST_CONTROL* AsOrdered(OBJECT_BASE* object) {
  return reinterpret_cast<ORDERED_LIST_CONTROL*>(object);
}

UINTN Containers(const CONTROL_BASE& control) { return GetControlWidth(&control.record); }

UINTN ElementWidth(const CONTROL_BASE& control) {
  const UINTN containers = Containers(control);
  if (containers == 0) return 0;
  const UINTN width = GetValueWidth(RecordOpcode(&control)) / containers;
  return width > kMaxElementBytes ? kMaxElementBytes : width;
}

// Puts the options into the order of the stored list.
void ApplyStoredOrder(ONE_OF_CONTROL* one_of) {
  const CONTROL_BASE& control = one_of->control;
  const UINTN width = ElementWidth(control);
  const UINTN containers = Containers(control);
  if (width == 0 || containers == 0) return;
  const PoolPtr<uint8_t> stored = AllocateZeroedPool<uint8_t>(width * containers);
  if (stored == nullptr ||
      EFI_ERROR(GetSetupValue(control.record.variable_slot, GetVariableOffset(&control.record),
                              width * containers, stored.get(), false))) {
    return;
  }
  for (UINTN position = 0; position < containers && position < one_of->option_count; ++position) {
    uint64_t value = 0;
    std::memcpy(&value, stored.get() + position * width, width);
    for (UINTN i = position; i < one_of->option_count; ++i) {
      if (one_of->options[i].value != value) continue;
      const ONE_OF_ENTRY swap = one_of->options[position];
      one_of->options[position] = one_of->options[i];
      one_of->options[i] = swap;
      break;
    }
  }
}

void ShowOrderInPopup(ONE_OF_CONTROL* one_of) {
  if (one_of->popup == nullptr || one_of->option_count == 0) return;
  uint16_t tokens[UINT8_MAX + 1] = {};
  const UINTN count = one_of->option_count <= UINT8_MAX ? one_of->option_count : UINT8_MAX;
  for (UINTN i = 0; i < count; ++i) tokens[i] = one_of->options[i].token;
  PopupListSetOptions(reinterpret_cast<OBJECT_BASE*>(one_of->popup), tokens, count);
}

// Moves the popup's current entry one place; EFI_NOT_FOUND at the end it moves towards.
EFI_STATUS MoveEntry(ONE_OF_CONTROL* one_of, bool up) {
  POPUP_LIST_CONTROL* popup = one_of->popup;
  const UINTN current = popup->current;
  if (up ? current == 0 : current + 1 >= one_of->option_count) return EFI_NOT_FOUND;
  const UINTN other = up ? current - 1 : current + 1;
  const ONE_OF_ENTRY swap = one_of->options[current];
  one_of->options[current] = one_of->options[other];
  one_of->options[other] = swap;
  ShowOrderInPopup(one_of);
  popup->current = static_cast<uint16_t>(other);
  reinterpret_cast<OBJECT_BASE*>(popup)->methods->draw(reinterpret_cast<OBJECT_BASE*>(popup));
  return EFI_SUCCESS;
}

// Hands the whole order to the frame and the driver.
void ReportOrder(ONE_OF_CONTROL* one_of) {
  CONTROL_BASE& control = one_of->control;
  const UINTN slot = control.record.variable_slot;
  const bool sixteen_bit = slot == kBootOrderSlot || slot == kLegacyDevOrderSlot;
  const UINTN width = sixteen_bit ? sizeof(uint16_t) : ElementWidth(control);
  const UINTN containers = sixteen_bit ? one_of->option_count : Containers(control);
  if (width == 0 || containers == 0) return;
  const PoolPtr<uint8_t> value = AllocateZeroedPool<uint8_t>(width * containers);
  if (value == nullptr) return;
  for (UINTN i = 0; i < one_of->option_count && i < containers; ++i) {
    std::memcpy(value.get() + i * width, &one_of->options[i].value, width);
  }
  SaveControlOldValue(&control.record);
  ReportControlChange(&control, kCallbackValue, static_cast<uint32_t>(slot),
                      GetVariableOffset(&control.record), static_cast<uint32_t>(width * containers),
                      value.get());
  CallDriverAfterChange(&control.object);
}

EFI_STATUS OrderedListInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = OneOfInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  CONTROL_BASE& control = AsOrdered(object)->one_of.control;
  control.record.help_token = GetHelpToken(RecordOpcode(&control));
  return EFI_SUCCESS;
}

EFI_STATUS OrderedListDraw(OBJECT_BASE* object) {
  ONE_OF_CONTROL* one_of = &AsOrdered(object)->one_of;
  if (one_of->popup != nullptr) {
    OBJECT_BASE* popup = reinterpret_cast<OBJECT_BASE*>(one_of->popup);
    popup->methods->draw(popup);
    return EFI_SUCCESS;
  }
  if (EFI_ERROR(ReloadOneOfOptions(one_of))) return EFI_OUT_OF_RESOURCES;
  ApplyStoredOrder(one_of);
  uint8_t value_attribute = 0;
  const EFI_STATUS drawn = DrawOneOfPrompt(one_of, &value_attribute);
  if (drawn == EFI_UNSUPPORTED || drawn == EFI_OUT_OF_RESOURCES) return drawn;
  CONTROL_BASE& control = one_of->control;
  const UINTN value_column = control.column + one_of->value_offset;
  const UINTN room = control.width > UINTN{one_of->value_offset} + 2
                         ? control.width - one_of->value_offset - 2
                         : 0;
  for (UINTN i = 0; i < one_of->option_count; ++i) {
    const PoolPtr<CHAR16> option(
        GetHiiString(one_of->option_handle, one_of->options[i].token, nullptr));
    if (option == nullptr) continue;
    const PoolPtr<CHAR16> text(
        CopyForCut(PoolPtr<CHAR16>(NewFormatted(u"[%s]", option.get())).get()));
    if (text == nullptr) continue;
    CutWithEllipsis(text.get(), room);
    PrintAt(value_column, control.row + i, text.get(), value_attribute);
  }
  const UINTN rows = one_of->option_count > control.height ? one_of->option_count : control.height;
  if (rows != 0) MarkDirtyRows(control.row, control.row + rows - 1);
  return drawn;
}

EFI_STATUS OrderedListHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  ORDERED_LIST_CONTROL* ordered = AsOrdered(object);
  ONE_OF_CONTROL* one_of = &ordered->one_of;
  CONTROL_BASE& control = one_of->control;
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) return OneOfTick(one_of);
  ControlCondition(&control);
  if ((control.record.flags & kControlReadOnly) != 0 || control.focus == 0) {
    return EFI_UNSUPPORTED;
  }
  if (one_of->popup == nullptr) {
    if (ControlAction(&control, action) != kActionSelect) return EFI_UNSUPPORTED;
    OpenOneOfPopup(one_of);
    if (one_of->popup != nullptr) {
      ShowOrderInPopup(one_of);
      CONTROL_BASE& list = one_of->popup->box.control;
      UINTN widest = 0;
      for (UINTN i = 0; i < one_of->option_count; ++i) {
        const PoolPtr<CHAR16> text(
            GetHiiString(one_of->option_handle, one_of->options[i].token, nullptr));
        const UINTN cells = TextCells(text.get());
        if (cells > widest) widest = cells;
      }
      if (list.width < widest + kPopupTextPadding) {
        list.width = static_cast<uint16_t>(widest + kPopupTextPadding);
      }
      one_of->popup->current = 0;
      ordered->drag_armed = 0;
    }
    return EFI_SUCCESS;
  }
  OBJECT_BASE* popup = reinterpret_cast<OBJECT_BASE*>(one_of->popup);
  if (action->kind == kActionKindKey) {
    switch (ControlAction(&control, action)) {
      case kActionPlus:
        return MoveEntry(one_of, true);
      case kActionMinus:
        return MoveEntry(one_of, false);
      default:
        break;
    }
  } else if (action->kind == kActionKindPointer &&
             action->data.pointer.button_event == kPointerDragEvent) {
    if (ordered->drag_armed == 0) {
      ordered->drag_armed = 1;
      return EFI_SUCCESS;
    }
    const UINTN first_row = one_of->popup->box.control.row + 1;
    const UINTN target = action->data.pointer.row >= first_row
                             ? action->data.pointer.row - first_row + one_of->popup->first_shown
                             : 0;
    if (target == one_of->popup->current) return EFI_SUCCESS;
    return MoveEntry(one_of, target < one_of->popup->current);
  } else {
    ordered->drag_armed = 0;
  }
  const EFI_STATUS status = popup->methods->handle_action(popup, action);
  if (one_of->popup_closed == 0) return status;
  // Whichever way the popup closes, the order it shows is the one reported.
  CloseOneOfPopup(one_of);
  ReportOrder(one_of);
  return status;
}

EFI_STATUS OrderedListGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  ONE_OF_CONTROL* one_of = &AsOrdered(object)->one_of;
  if (EFI_ERROR(ReloadOneOfOptions(one_of))) return EFI_OUT_OF_RESOURCES;
  const UINTN frame_column = frame != nullptr ? frame->column : 0;
  const UINTN prompt_width = one_of->value_offset > frame_column + gFrameMargin
                                 ? one_of->value_offset - frame_column - gFrameMargin
                                 : 1;
  const PoolPtr<CHAR16> prompt(ControlPromptText(&one_of->control));
  uint16_t count = WrappedLineCount(prompt.get(), prompt_width);
  if (one_of->option_count > count) count = one_of->option_count;
  if (lines != nullptr) *lines = count;
  return EFI_SUCCESS;
}

}  // namespace

const CONTROL_METHODS gOrderedListControlMethods = {
    {OrderedListCreate, OneOfDestroy, OrderedListInitialize, OrderedListDraw,
     OrderedListHandleAction, ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    OrderedListGetHeight,
};

EFI_STATUS OrderedListCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(ORDERED_LIST_CONTROL), OneOfCreate,
                          &gOrderedListControlMethods);
}
