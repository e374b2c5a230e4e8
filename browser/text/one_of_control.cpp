#include "browser/text/one_of_control.h"

#include <cstring>

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/control_callbacks.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/option_list.h"
#include "browser/engine/value_refresh.h"
#include "browser/lib/wide_print.h"
#include "browser/text/application_object.h"
#include "browser/text/popup_list_control.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"
#include "browser/variables/boot_options.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"

namespace {

constexpr UINTN kValueBytes = 8;
constexpr UINTN kBracketCells = 2;
constexpr UINTN kPopupScreenMargin = 5;
constexpr UINTN kOneLineValueSlack = 4;
constexpr UINTN kOneLineValueCut = 7;

ONE_OF_CONTROL* AsOneOf(OBJECT_BASE* object) { return reinterpret_cast<ONE_OF_CONTROL*>(object); }

bool IsOrderSlot(UINTN slot) { return slot == kBootOrderSlot || slot == kDriverOrderSlot; }

uint64_t ReadCachedValue(const ONE_OF_CONTROL* one_of, bool* ok) {
  const CONTROL_BASE& control = one_of->control;
  uint8_t bytes[kValueBytes] = {};
  UINTN width = GetStorageWidth(RecordOpcode(&control));
  if (width > kValueBytes) width = kValueBytes;
  *ok = !EFI_ERROR(GetSetupValue(control.record.variable_slot, GetVariableOffset(&control.record),
                                 width, bytes, false));
  uint64_t value = 0;
  std::memcpy(&value, bytes, kValueBytes);
  return value;
}

// Writes the option's value back, at most two bytes of it.
void WriteFallBack(ONE_OF_CONTROL* one_of, uint64_t value) {
  const CONTROL_BASE& control = one_of->control;
  UINTN width = GetStorageWidth(RecordOpcode(&control));
  if (width > sizeof(uint16_t)) width = sizeof(uint16_t);
  SetSetupValue(control.record.variable_slot, GetVariableOffset(&control.record), width, &value);
}

CHAR16* ValueText(const ONE_OF_CONTROL* one_of) {
  if (one_of->option_count == 0) return nullptr;
  const PoolPtr<CHAR16> option(
      GetHiiString(one_of->option_handle, one_of->options[one_of->selected].token, nullptr));
  if (option == nullptr) return nullptr;
  const PoolPtr<CHAR16> text(NewFormatted(u"[%s]", option.get()));
  return CopyForCut(text.get());
}

void OnPopupClosed(void* owner, OBJECT_BASE*, void* data) {
  ONE_OF_CONTROL* one_of = static_cast<ONE_OF_CONTROL*>(owner);
  one_of->popup_closed = 1;
  one_of->popup_chose = 0;
  if (data != nullptr) {
    const UINTN index = *static_cast<UINTN*>(data);
    if (index < one_of->option_count) {
      one_of->popup_chose = 1;
      reinterpret_cast<POPUP_LIST_CONTROL*>(one_of->popup)->current = static_cast<uint16_t>(index);
    }
  }
}

// Hands the selected option to the frame and the driver; false when the control is gone.
bool ReportSelected(ONE_OF_CONTROL* one_of, void* value) {
  CONTROL_BASE& control = one_of->control;
  SaveControlOldValue(&control.record);
  ReportControlChange(&control, kCallbackValue, control.record.variable_slot,
                      GetVariableOffset(&control.record),
                      static_cast<uint32_t>(GetStorageWidth(RecordOpcode(&control))), value);
  return CallDriverAfterChange(&control.object) == &control.object;
}

// Plus and minus on an order question: the neighbouring entry of the order, or none.
bool OrderNeighbour(ONE_OF_CONTROL* one_of, bool plus, uint16_t* entry) {
  const CONTROL_BASE& control = one_of->control;
  const UINTN slot = control.record.variable_slot;
  if (slot == kLegacyDevOrderSlot) {
    return !EFI_ERROR(gLegacyOrderServices->adjacent_device(&control.record, plus, entry));
  }
  const UINTN position = GetVariableOffset(&control.record) / sizeof(uint16_t);
  UINTN size = 0;
  const PoolPtr<uint8_t> copy(GetCachedVariable(slot, &size));
  const uint8_t* order = copy.get();
  const UINTN count = size / sizeof(uint16_t);
  if (order == nullptr || position >= count) return false;
  auto at = [&](UINTN i) {
    uint16_t value = 0;
    std::memcpy(&value, order + i * sizeof(uint16_t), sizeof(value));
    return value;
  };
  const uint16_t placeholder =
      slot == kBootOrderSlot ? gBootOrderPlaceholder : gDriverOrderPlaceholder;
  if (at(position) == placeholder) return false;
  if (plus) {
    *entry = at(position == 0 ? 0 : position - 1);
    return true;
  }
  const UINTN options = slot == kBootOrderSlot ? gBootOptionCount : gDriverOptionCount;
  if (position + 1 >= options || position + 1 >= count || at(position + 1) == placeholder) {
    return false;
  }
  *entry = at(position + 1);
  return true;
}

EFI_STATUS OneOfDraw(OBJECT_BASE* object) {
  ONE_OF_CONTROL* one_of = AsOneOf(object);
  if (one_of->popup != nullptr) {
    OBJECT_BASE* popup = reinterpret_cast<OBJECT_BASE*>(one_of->popup);
    popup->methods->draw(popup);
    return EFI_SUCCESS;
  }
  uint8_t value_attribute = 0;
  const EFI_STATUS drawn = DrawOneOfPrompt(one_of, &value_attribute);
  if (drawn == EFI_UNSUPPORTED || drawn == EFI_OUT_OF_RESOURCES) return drawn;
  if (EFI_ERROR(ReloadOneOfOptions(one_of))) return EFI_OUT_OF_RESOURCES;
  SelectCurrentOption(one_of, true);
  CONTROL_BASE& control = one_of->control;
  const UINTN value_column = control.column + one_of->value_offset;
  const UINTN right = UINTN{control.column} + control.width;
  const PoolPtr<CHAR16> text(ValueText(one_of));
  if (text != nullptr && right > value_column) {
    if (control.height < 2) {
      const UINTN room = right - value_column;
      if (TextCells(text.get()) > (room > kOneLineValueSlack ? room - kOneLineValueSlack : 0)) {
        // Keep the closing bracket visible after the cut.
        const UINTN cut = room > kOneLineValueCut ? room - kOneLineValueCut : 0;
        CutWithEllipsis(text.get(), cut + kEllipsisCells);
      }
      PrintAt(value_column, control.row, text.get(), value_attribute);
      const UINTN end = value_column + TextCells(text.get());
      for (UINTN column = end; column < right; ++column) {
        PrintAt(column, control.row, u" ", value_attribute);
      }
    } else {
      PrintLinesAt(value_column, control.row, control.width - one_of->value_offset, control.height,
                   text.get(), value_attribute);
    }
  }
  if (control.height != 0) MarkDirtyRows(control.row, control.row + control.height - 1);
  return drawn;
}

EFI_STATUS OneOfHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  ONE_OF_CONTROL* one_of = AsOneOf(object);
  CONTROL_BASE& control = one_of->control;
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) return OneOfTick(one_of);
  ControlCondition(&control);
  if ((control.record.flags & kControlReadOnly) != 0 || control.focus == 0) {
    return EFI_UNSUPPORTED;
  }
  if (one_of->popup != nullptr) {
    OBJECT_BASE* popup = reinterpret_cast<OBJECT_BASE*>(one_of->popup);
    const EFI_STATUS status = popup->methods->handle_action(popup, action);
    if (one_of->popup_closed == 0) return status;
    const uint16_t chosen = one_of->popup->current;
    const bool chose = one_of->popup_chose != 0 && chosen != one_of->selected;
    CloseOneOfPopup(one_of);
    if (chose && chosen < one_of->option_count) {
      one_of->selected = chosen;
      if (!ReportSelected(one_of, &one_of->options[chosen].value)) return EFI_SUCCESS;
    }
    return status;
  }
  const BROWSER_ACTION mapped = ControlAction(&control, action);
  const UINTN slot = control.record.variable_slot;
  switch (mapped) {
    case kActionSelect:
      OpenOneOfPopup(one_of);
      return EFI_SUCCESS;
    case kActionPlus:
    case kActionMinus: {
      if (one_of->option_count == 0) return EFI_UNSUPPORTED;
      const bool plus = mapped == kActionPlus;
      if (IsOrderSlot(slot) || slot == kLegacyDevOrderSlot) {
        uint16_t entry = 0;
        if (!OrderNeighbour(one_of, plus, &entry)) return EFI_SUCCESS;
        uint64_t value = entry;
        ReportSelected(one_of, &value);
        return EFI_SUCCESS;
      }
      const uint16_t count = one_of->option_count;
      one_of->selected = static_cast<uint16_t>(plus ? (one_of->selected + 1) % count
                                                    : (one_of->selected + count - 1) % count);
      ReportSelected(one_of, &one_of->options[one_of->selected].value);
      return EFI_SUCCESS;
    }
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS OneOfGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  ONE_OF_CONTROL* one_of = AsOneOf(object);
  if (EFI_ERROR(ReloadOneOfOptions(one_of))) return EFI_OUT_OF_RESOURCES;
  SelectCurrentOption(one_of, false);
  const UINTN frame_width = frame != nullptr ? frame->width : one_of->control.width;
  const UINTN frame_column = frame != nullptr ? frame->column : 0;
  const UINTN value_width = frame_width > UINTN{one_of->value_offset} + gFrameMargin + kBracketCells
                                ? frame_width - one_of->value_offset - gFrameMargin - kBracketCells
                                : 1;
  const UINTN prompt_width = one_of->value_offset > frame_column + gFrameMargin
                                 ? one_of->value_offset - frame_column - gFrameMargin
                                 : 1;
  const PoolPtr<CHAR16> value(ValueText(one_of));
  const PoolPtr<CHAR16> prompt(ControlPromptText(&one_of->control));
  uint16_t count = WrappedLineCount(value.get(), value_width);
  const uint16_t prompt_lines = WrappedLineCount(prompt.get(), prompt_width);
  if (prompt_lines > count) count = prompt_lines;
  if (lines != nullptr) *lines = count;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS OneOfDestroy(OBJECT_BASE* object, bool free) {
  ONE_OF_CONTROL* one_of = AsOneOf(object);
  CloseOneOfPopup(one_of);
  FreeAndNull(&one_of->options);
  ControlDestroy(object, false);
  if (free) FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS OneOfInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  ONE_OF_CONTROL* one_of = AsOneOf(object);
  CONTROL_BASE& control = one_of->control;
  one_of->option_handle = RecordHandle(&control);
  one_of->prompt_token = GetPromptToken(RecordOpcode(&control));
  if (EFI_ERROR(ReloadOneOfOptions(one_of))) return EFI_OUT_OF_RESOURCES;
  if ((control.record.flags & kControlInteractive) != 0) {
    one_of->interactive = 1;
    one_of->question_id = control.record.question_id;
  }
  one_of->refresh_countdown = RefreshInterval(control.record);
  one_of->value_offset = ControlValueOffset();
  one_of->popup = nullptr;
  control.background = GetTextColour(kColourPlainBackground);
  control.foreground = GetTextColour(kColourPlainForeground);
  one_of->selected_background = GetTextColour(kColourFocusedBackground);
  one_of->selected_foreground = GetTextColour(kColourFocusedForeground);
  one_of->value_foreground = GetTextColour(kColourValueForeground);
  one_of->prompt_focused_foreground = GetTextColour(kColourPromptFocused);
  one_of->prompt_foreground = GetTextColour(kColourPromptUnfocused);
  return EFI_SUCCESS;
}

EFI_STATUS ReloadOneOfOptions(ONE_OF_CONTROL* one_of) {
  OPTION_LIST list;
  if (EFI_ERROR(GetOptionList(&one_of->control.record, &list))) {
    list.count = 0;
  }
  if (list.count != one_of->option_count || one_of->options == nullptr) {
    FreeAndNull(&one_of->options);
    one_of->option_count = 0;
    if (list.count != 0) {
      one_of->options =
          static_cast<ONE_OF_ENTRY*>(AllocZeroedBuffer(list.count * sizeof(ONE_OF_ENTRY)));
      if (one_of->options == nullptr) return EFI_OUT_OF_RESOURCES;
    }
  }
  for (UINTN i = 0; i < list.count; ++i) {
    one_of->options[i] = {list.tokens.get()[i], list.values.get()[i]};
  }
  one_of->option_count = static_cast<uint16_t>(list.count);
  if (list.handle != nullptr) one_of->option_handle = list.handle;
  if (one_of->selected >= one_of->option_count) one_of->selected = 0;
  return EFI_SUCCESS;
}

void SelectCurrentOption(ONE_OF_CONTROL* one_of, bool fall_back) {
  one_of->selected = 0;
  bool ok = false;
  const uint64_t value = ReadCachedValue(one_of, &ok);
  if (!ok || one_of->option_count == 0) return;
  for (uint16_t i = 0; i < one_of->option_count; ++i) {
    if (one_of->options[i].value == value) {
      one_of->selected = i;
      return;
    }
  }
  const CONTROL_BASE& control = one_of->control;
  if (!fall_back || IsOrderSlot(control.record.variable_slot)) return;
  if (control.record.default_count != 0) {
    uint8_t bytes[kValueBytes] = {};
    UINTN width = GetStorageWidth(RecordOpcode(&control));
    if (width > kValueBytes) width = kValueBytes;
    if (!EFI_ERROR(GetSetupValue(control.record.variable_slot, GetVariableOffset(&control.record),
                                 width, bytes, true))) {
      uint16_t standard = 0;
      std::memcpy(&standard, bytes, sizeof(standard));
      for (uint16_t i = 0; i < one_of->option_count; ++i) {
        if (one_of->options[i].value == standard) {
          one_of->selected = i;
          WriteFallBack(one_of, one_of->options[i].value);
          return;
        }
      }
    }
  }
  uint16_t smallest = 0;
  for (uint16_t i = 1; i < one_of->option_count; ++i) {
    if (one_of->options[i].value < one_of->options[smallest].value) smallest = i;
  }
  one_of->selected = smallest;
  WriteFallBack(one_of, one_of->options[smallest].value);
}

EFI_STATUS DrawOneOfPrompt(ONE_OF_CONTROL* one_of, uint8_t* value_attribute) {
  CONTROL_BASE& control = one_of->control;
  uint8_t prompt_foreground =
      control.focus != 0 ? one_of->prompt_focused_foreground : one_of->prompt_foreground;
  uint8_t value_foreground = one_of->value_foreground;
  EFI_STATUS result = EFI_SUCCESS;
  switch (ControlCondition(&control)) {
    case kConditionShown:
      break;
    case kConditionGrayedOut:
      prompt_foreground = value_foreground = kGreyedForeground;
      result = kDrawnGrayedOut;
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  const PoolPtr<CHAR16> prompt(ControlPromptText(&control));
  if (prompt == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINTN prompt_cells = one_of->value_offset;
  PrintControlText(&control, control.column, prompt_cells, prompt.get(),
                   static_cast<uint8_t>(prompt_foreground | control.background));
  *value_attribute =
      control.focus != 0 && result == EFI_SUCCESS
          ? static_cast<uint8_t>(one_of->selected_foreground | one_of->selected_background)
          : static_cast<uint8_t>(value_foreground | control.background);
  return result;
}

EFI_STATUS OneOfTick(ONE_OF_CONTROL* one_of) {
  if (one_of->popup != nullptr || IsAnyPageControlActive()) return EFI_UNSUPPORTED;
  if (!CountDownRefresh(&one_of->refresh_countdown, one_of->control.record)) {
    return EFI_UNSUPPORTED;
  }
  return RefreshControlValue(&one_of->control.record);
}

void OpenOneOfPopup(ONE_OF_CONTROL* one_of) {
  OBJECT_BASE* popup = nullptr;
  if (EFI_ERROR(PopupListCreate(&popup))) return;
  CONTROL_BASE& control = one_of->control;
  control.active = 1;
  if (EFI_ERROR(popup->methods->initialize(popup, &control.record))) {
    popup->methods->destroy(popup, true);
    control.active = 0;
    return;
  }
  POPUP_LIST_CONTROL* list = reinterpret_cast<POPUP_LIST_CONTROL*>(popup);
  if (one_of->option_count != 0) {
    uint16_t* tokens =
        static_cast<uint16_t*>(AllocZeroedBuffer(one_of->option_count * sizeof(uint16_t)));
    if (tokens != nullptr) {
      for (UINTN i = 0; i < one_of->option_count; ++i) tokens[i] = one_of->options[i].token;
      PopupListSetOptions(popup, tokens, one_of->option_count);
      FreePoolBuffer(tokens);
    }
  }
  const UINTN limit = gTextColumns > kPopupScreenMargin ? gTextColumns - kPopupScreenMargin : 0;
  if (list->box.control.width > limit) list->box.control.width = static_cast<uint16_t>(limit);
  list->current = one_of->selected;
  one_of->popup = list;
  one_of->popup_closed = 0;
  one_of->popup_chose = 0;
  popup->methods->set_callback(popup, one_of, OnPopupClosed, nullptr);
  popup->methods->draw(popup);
}

void CloseOneOfPopup(ONE_OF_CONTROL* one_of) {
  if (one_of->popup != nullptr) {
    OBJECT_BASE* popup = reinterpret_cast<OBJECT_BASE*>(one_of->popup);
    one_of->popup = nullptr;
    popup->methods->destroy(popup, true);
  }
  one_of->popup_closed = 0;
  one_of->control.active = 0;
}

const CONTROL_METHODS gOneOfControlMethods = {
    {OneOfCreate, OneOfDestroy, OneOfInitialize, OneOfDraw, OneOfHandleAction, ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    OneOfGetHeight,
};

EFI_STATUS OneOfCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(ONE_OF_CONTROL), ControlCreate, &gOneOfControlMethods);
}
