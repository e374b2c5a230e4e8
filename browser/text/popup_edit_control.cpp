#include "browser/text/popup_edit_control.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/key_code_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/wide_string.h"
#include "browser/text/control_callback_data.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_opcodes.h"
#include "browser/text/text_print.h"
#include "browser/text/timer_object.h"

namespace {

constexpr CHAR16 kMaskCharacter = u'*';
constexpr CHAR16 kFirstPrintable = 0x20;
constexpr CHAR16 kLastPrintable = 0x7E;
constexpr UINTN kOversizeMargin = 10;
constexpr UINTN kTitlePadding = 4;
constexpr UINTN kFrameRows = 3;

POPUP_EDIT_CONTROL* AsEdit(OBJECT_BASE* object) {
  return reinterpret_cast<POPUP_EDIT_CONTROL*>(object);
}

UINTN TextWidth(const POPUP_EDIT_CONTROL* edit) {
  return edit->box.control.width != 0 ? edit->box.control.width : 1;
}

void WipeBuffer(CHAR16* buffer, UINTN characters) {
  if (buffer != nullptr) std::memset(buffer, 0, characters * sizeof(CHAR16));
}

// A buffer of max_length + 1 characters holding `text` cut to the maximum.
CHAR16* NewTextBuffer(const CHAR16* text, UINTN max_length) {
  auto* buffer = static_cast<CHAR16*>(AllocZeroedBuffer((max_length + 1) * sizeof(CHAR16)));
  if (buffer == nullptr || text == nullptr) return buffer;
  for (UINTN i = 0; i < max_length && text[i] != 0; ++i) buffer[i] = text[i];
  return buffer;
}

void TakeBackup(POPUP_EDIT_CONTROL* edit) {
  if (edit->box.control.active != 0) return;
  edit->box.control.active = 1;
  if (edit->backup == nullptr) return;
  WipeBuffer(edit->backup, edit->max_length + 1);
  std::memcpy(edit->backup, edit->text, WideLength(edit->text) * sizeof(CHAR16));
}

void Report(POPUP_EDIT_CONTROL* edit, bool cancelled) {
  OBJECT_BASE& object = edit->box.control.object;
  if (object.callback == nullptr || object.callback_data == nullptr) return;
  auto* data = static_cast<CONTROL_CALLBACK_DATA*>(object.callback_data);
  data->slot_or_page = edit->box.control.record.variable_slot;
  data->value = edit->text;
  if (!cancelled) data->byte_count = static_cast<uint32_t>(edit->max_length * sizeof(CHAR16));
  object.callback(object.owner, &object, cancelled ? nullptr : data);
}

EFI_STATUS Redraw(OBJECT_BASE* object) {
  object->methods->draw(object);
  return EFI_SUCCESS;
}

bool TakesCharacter(const POPUP_EDIT_CONTROL* edit, CHAR16 character) {
  if (character >= kFirstPrintable && character <= kLastPrintable) return true;
  return edit->hidden == 0 && character != 0 && character != u'\r';
}

EFI_STATUS EditHandleKey(OBJECT_BASE* object, const KEY_CODE_DATA& key, BROWSER_ACTION action) {
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  switch (action) {
    case kActionLeft:
    case kActionRight:
    case kActionUp:
    case kActionDown:
    case kActionNext:
      return Redraw(object);
    case kActionSelect:
      Report(edit, false);
      edit->box.control.active = 0;
      return Redraw(object);
    case kActionBackspace: {
      const UINTN length = WideLength(edit->text);
      if (length == 0) return EFI_SUCCESS;
      TakeBackup(edit);
      edit->text[length - 1] = 0;
      return Redraw(object);
    }
    case kActionEscape:
      if (edit->box.control.active != 0 && edit->backup != nullptr) {
        WipeBuffer(edit->text, edit->max_length + 1);
        std::memcpy(edit->text, edit->backup, WideLength(edit->backup) * sizeof(CHAR16));
      }
      Report(edit, true);
      edit->box.control.active = 0;
      return Redraw(object);
    default:
      break;
  }
  // An empty key or a lone modifier is dropped without a word.
  if ((key.unicode_char == 0 && key.scan_code == 0) || IsFirmwareModifierKey(key)) {
    return EFI_SUCCESS;
  }
  const UINTN length = WideLength(edit->text);
  if (key.unicode_char != 0 && TakesCharacter(edit, key.unicode_char) &&
      length < edit->max_length) {
    TakeBackup(edit);
    edit->text[length] = key.unicode_char;
    edit->text[length + 1] = 0;
    return Redraw(object);
  }
  CallHook(HOOK_KEY_REFUSED, nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS EditDestroy(OBJECT_BASE* object, bool free) {
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  BoxDestroy(object, false);
  FreeAndNull(&edit->box.title);
  if (edit->saved_screen != nullptr) {
    RestoreScreenBuffer(edit->saved_screen);
    edit->saved_screen = nullptr;
  }
  if (!free) return EFI_SUCCESS;
  // A secret leaves no copy behind; the backup may hold the text typed before.
  WipeBuffer(edit->text, edit->max_length + 1);
  WipeBuffer(edit->backup, edit->max_length + 1);
  FreeAndNull(&edit->text);
  FreeAndNull(&edit->backup);
  FreeAndNull(&edit->blank_line);
  FreeAndNull(&edit->box.legend);
  FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS EditInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  EFI_STATUS status = BoxInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  CONTROL_BASE& control = edit->box.control;
  control.foreground = GetTextColour(kColourPopupForeground);
  control.background = GetTextColour(kColourPopupBackground);
  control.object.owner = nullptr;
  edit->box.frame = 1;
  const uint8_t* op = RecordOpcode(&control);
  FreeAndNull(&edit->box.title);
  if (OpcodePrompt(op) != kNoStringToken) {
    edit->box.title = GetHiiString(RecordHandle(&control), OpcodePrompt(op), nullptr);
  }
  const UINTN max_size = StringOpcodeMaxSize(op);
  const UINTN title_width = TextCells(edit->box.title);
  UINTN width = (title_width > max_size ? title_width : max_size) + kTitlePadding;
  UINTN height = control.height;
  const UINTN limit = gTextColumns - kOversizeMargin;
  if (width > limit) {
    height += (width + limit - 1) / limit - 1;
    width = limit;
  }
  // The text set before Initialize is kept, cut to the new maximum.
  CHAR16* text = NewTextBuffer(edit->text, max_size);
  if (text == nullptr) return EFI_OUT_OF_RESOURCES;
  WipeBuffer(edit->text, edit->max_length + 1);
  FreeAndNull(&edit->text);
  edit->text = text;
  edit->max_length = static_cast<uint16_t>(max_size);
  if (edit->saved_screen == nullptr) edit->saved_screen = SaveScreenBuffer();
  FreeAndNull(&edit->backup);
  edit->backup = NewTextBuffer(nullptr, max_size);
  if (edit->backup == nullptr) return EFI_OUT_OF_RESOURCES;
  height += max_size / width + kFrameRows;
  const CONTROL_METHODS* methods = ControlMethods(object);
  return methods->set_dimensions(object, static_cast<uint16_t>(width),
                                 static_cast<uint16_t>(height));
}

EFI_STATUS EditDraw(OBJECT_BASE* object) {
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  BoxDraw(object);
  const CONTROL_BASE& control = edit->box.control;
  const uint8_t colours = static_cast<uint8_t>(control.foreground | control.background);
  const UINTN first = control.row + PopupEditTextRows(edit);
  const UINTN last = control.row + control.height - kFrameRows;
  for (UINTN r = first; r <= last && edit->blank_line != nullptr; ++r) {
    PrintAt(control.column + 1, r, edit->blank_line, colours);
  }
  const UINTN length = WideLength(edit->text);
  const PoolPtr<CHAR16> shown(DuplicateString(edit->text));
  if (shown == nullptr) return EFI_NOT_FOUND;
  if (edit->mask != 0) {
    for (UINTN i = 0; i < length; ++i) shown.get()[i] = edit->mask;
  }
  UINTN count = 1;
  PoolPtr<CHAR16> lines;
  if (edit->hidden != 0) {
    PrintAt(control.column + 1, first, shown.get(), colours);
    edit->cursor_column = static_cast<uint16_t>(control.column + 1 + TextCells(shown.get()));
    edit->cursor_row = static_cast<uint16_t>(first);
  } else {
    lines.reset(WrapText(shown.get(), control.width > 2 ? control.width - 2 : 1, &count));
    if (lines == nullptr) return EFI_NOT_FOUND;
    UINTN r = first;
    CHAR16* start = lines.get();
    CHAR16* last_line = start;
    for (CHAR16* at = lines.get(); *at != 0; ++at) {
      if (*at != u'\n') continue;
      *at = 0;
      if (r <= last) PrintAt(control.column + 1, r++, start, colours);
      last_line = start;
      start = at + 1;
    }
    const UINTN last_cells = TextCells(last_line);
    const bool next_row = count == 0 || last_cells >= static_cast<UINTN>(control.width - 2);
    edit->cursor_row = static_cast<uint16_t>(first + (count == 0 ? 0 : count - 1) +
                                             (next_row && count != 0 ? 1 : 0));
    edit->cursor_column = static_cast<uint16_t>(control.column + 1 + (next_row ? 0 : last_cells));
  }
  edit->lines_shown = static_cast<uint16_t>(count);
  MarkDirtyRows(control.row, control.row + control.height);
  return EFI_SUCCESS;
}

EFI_STATUS EditHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  if (action == nullptr || action->kind == kActionKindNone || action->kind == kActionKindTicks) {
    return EFI_UNSUPPORTED;
  }
  if (action->kind == kActionKindPointer) {
    const BROWSER_ACTION pointer = MapMouseToAction(nullptr, &action->data.pointer.button_event);
    const CONTROL_BASE& control = AsEdit(object)->box.control;
    const bool inside = action->data.pointer.row >= control.row &&
                        action->data.pointer.row < control.row + control.height &&
                        action->data.pointer.column >= control.column &&
                        action->data.pointer.column < control.column + control.width;
    if ((pointer == kActionSelect || pointer == kActionPointerButton1) && !inside) {
      return EditHandleKey(object, KEY_CODE_DATA{}, kActionEscape);
    }
    return EFI_SUCCESS;
  }
  return EditHandleKey(object, action->data.key, MapKeyToAction(action->data.key));
}

EFI_STATUS EditSetDimensions(OBJECT_BASE* object, uint16_t width, uint16_t height) {
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  ControlSetDimensions(object, width, height);
  FreeAndNull(&edit->blank_line);
  const UINTN blanks = width > 2 ? width - 2 : 0;
  edit->blank_line = static_cast<CHAR16*>(AllocZeroedBuffer((blanks + 1) * sizeof(CHAR16)));
  if (edit->blank_line == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < blanks; ++i) edit->blank_line[i] = u' ';
  return EFI_SUCCESS;
}

EFI_STATUS EditSetHidden(OBJECT_BASE* object, bool hidden) {
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  edit->hidden = hidden ? 1 : 0;
  edit->mask = hidden ? kMaskCharacter : 0;
  return EFI_SUCCESS;
}

EFI_STATUS EditSetText(OBJECT_BASE* object, const CHAR16* text) {
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  if (text == nullptr) text = u"";
  if (edit->text == nullptr) {
    // Before Initialize the maximum is not known yet; Initialize cuts the text to it.
    edit->text = DuplicateString(text);
    edit->max_length = static_cast<uint16_t>(WideLength(text));
    return edit->text != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
  WipeBuffer(edit->text, edit->max_length + 1);
  for (UINTN i = 0; i < edit->max_length && text[i] != 0; ++i) edit->text[i] = text[i];
  return EFI_SUCCESS;
}

}  // namespace

POPUP_EDIT_METHODS gPopupEditControlMethods = {
    {{PopupEditCreate, EditDestroy, EditInitialize, EditDraw, EditHandleAction, ObjectSetCallback},
     ControlStoreFocus,
     ControlSetPosition,
     EditSetDimensions,
     ControlSetAttributes,
     ControlNoHeight},
    EditSetHidden,
    EditSetText,
};

EFI_STATUS PopupEditCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(POPUP_EDIT_CONTROL), BoxCreate, &gPopupEditControlMethods);
}

UINTN PopupEditTextRows(const POPUP_EDIT_CONTROL* edit) {
  const UINTN rows = edit->max_length / TextWidth(edit) + 2;
  return edit->box.control.height > rows ? edit->box.control.height - rows : 1;
}
