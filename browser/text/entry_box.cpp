// The entry box of the POST-manager operations: labelled fields in one box, edited in turn.
#include "browser/engine/hii_string.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/wide_string.h"
#include "browser/text/popup_edit_control.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_boxes.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_opcodes.h"
#include "browser/text/text_print.h"
#include "browser/text/timer_object.h"
#include "uefi/simple_text.h"

namespace {

enum ENTRY_BOX_STATE : uint8_t {
  kEntryConfirmed = 0,
  kEntryCancelled = 1,
  kEntryRunning = 255,
};

constexpr UINTN kEntryPadding = 12;
constexpr UINTN kLabelInset = 6;
constexpr UINTN kTitlePadding = 8;
constexpr UINTN kScreenMargin = 2;
constexpr UINTN kLabelGap = 2;

UINTN gEntryLabelColumn = 0;
UINTN gSelectedField = 0;
uint8_t gEntryBoxState = kEntryRunning;

POPUP_EDIT_CONTROL* AsEdit(OBJECT_BASE* object) {
  return reinterpret_cast<POPUP_EDIT_CONTROL*>(object);
}

// The Draw slot of the popup edit class while the entry box runs.
EFI_STATUS DrawEntryField(OBJECT_BASE* object);

// Puts the entry box's field drawing into the popup edit class for as long as the box runs.
class EntryFieldDrawing {
 public:
  EntryFieldDrawing() : saved_(gPopupEditControlMethods.control.object.draw) {
    gPopupEditControlMethods.control.object.draw = DrawEntryField;
  }
  ~EntryFieldDrawing() { gPopupEditControlMethods.control.object.draw = saved_; }
  EntryFieldDrawing(const EntryFieldDrawing&) = delete;
  EntryFieldDrawing& operator=(const EntryFieldDrawing&) = delete;

 private:
  EFI_STATUS (*saved_)(OBJECT_BASE*);
};

struct ENTRY_FIELD_STATE {
  OBJECT_BASE* edit;
  CHAR16* label;  // owned
  POST_ENTRY_FIELD* field;
  TEXT_STRING_OPCODE opcode;
};

ENTRY_FIELD_STATE* gFieldStates = nullptr;
UINTN gFieldCount = 0;

const ENTRY_FIELD_STATE* StateOf(OBJECT_BASE* object) {
  for (UINTN i = 0; i < gFieldCount; ++i) {
    if (gFieldStates[i].edit == object) return &gFieldStates[i];
  }
  return nullptr;
}

EFI_STATUS DrawEntryField(OBJECT_BASE* object) {
  POPUP_EDIT_CONTROL* edit = AsEdit(object);
  const CONTROL_BASE& control = edit->box.control;
  const bool selected = control.active != 0 || control.focus != 0;
  const uint8_t colours = static_cast<uint8_t>(control.foreground | control.background);
  const uint8_t label_colours = static_cast<uint8_t>(
      (selected ? kHighlightAttribute & 0x0F : control.foreground) | control.background);
  const ENTRY_FIELD_STATE* state = StateOf(object);
  if (state != nullptr && state->label != nullptr && control.column >= kLabelGap) {
    PrintAligned(0, control.column - kLabelGap, control.row, TEXT_ALIGN_RIGHT, state->label,
                 label_colours);
  }
  PrintAt(control.column, control.row, u"[", label_colours);
  PrintAt(control.column + edit->max_length + 1, control.row, u"]", label_colours);
  const uint8_t interior = selected ? control.foreground : colours;
  FillArea(control.column + 1, control.row, edit->max_length, 1, interior);
  const UINTN length = WideLength(edit->text);
  const PoolPtr<CHAR16> shown(DuplicateString(edit->text));
  if (shown == nullptr) return EFI_OUT_OF_RESOURCES;
  if (edit->hidden != 0) {
    for (UINTN i = 0; i < length; ++i) shown.get()[i] = u'*';
  }
  PrintAt(control.column + 1, control.row, shown.get(), selected ? kHighlightAttribute : colours);
  MarkDirtyRows(control.row, control.row);
  return EFI_SUCCESS;
}

bool CharacterAllowed(const POST_ENTRY_FIELD& field, UINTN index, CHAR16 character,
                      const CHAR16* text, POST_ENTRY_VALIDATOR validate) {
  const bool digit = character >= u'0' && character <= u'9';
  const bool letter =
      (character >= u'A' && character <= u'Z') || (character >= u'a' && character <= u'z');
  switch (field.character_class) {
    case kEntryDigits:
      return digit;
    case kEntryLetters:
      return letter;
    case kEntryLettersAndDigits:
      return digit || letter;
    case kEntryCallerDecides:
      return validate == nullptr || validate(index, character, text);
    default:
      return true;
  }
}

uint8_t RunEntryBox(OBJECT_BASE* box, UINTN count, POST_ENTRY_VALIDATOR validate,
                    EFI_STATUS* failure) {
  gEntryBoxState = kEntryRunning;
  TimerObjectPtr input;
  *failure = input.Create();
  if (EFI_ERROR(*failure)) return kEntryCancelled;
  const auto* frame = reinterpret_cast<const CONTROL_BASE*>(box);
  box->methods->draw(box);
  for (UINTN i = 0; i < count; ++i) {
    OBJECT_BASE* edit = gFieldStates[i].edit;
    ControlMethods(edit)->set_position(edit,
                                       static_cast<uint16_t>(frame->column + gEntryLabelColumn),
                                       static_cast<uint16_t>(frame->row + 1 + i));
  }
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->con_out;
  gSelectedField = 0;
  while (gEntryBoxState == kEntryRunning) {
    TIMER_OBJECT* action = input.get();
    if (action->kind != kActionKindNone) action->methods->clear_action(action);
    box->methods->draw(box);
    for (UINTN i = 0; i < count; ++i) {
      OBJECT_BASE* edit = gFieldStates[i].edit;
      reinterpret_cast<CONTROL_BASE*>(edit)->active = i == gSelectedField ? 1 : 0;
      DrawEntryField(edit);
    }
    MarkDirtyRows(frame->row >= 2 ? frame->row - 2 : 0, frame->row + frame->height);
    FlushScreenBuffer();
    const EFI_STATUS status = action->methods->read_action(action);
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status)) {
      *failure = status;  // without keys the box cannot be answered
      return kEntryCancelled;
    }
    if (action->kind != kActionKindKey) continue;
    const BROWSER_ACTION mapped = MapKeyToAction(action->data.key);
    switch (mapped) {
      case kActionUp:
        if (gSelectedField > 0) --gSelectedField;
        continue;
      case kActionDown:
      case kActionNext:
        if (gSelectedField + 1 < count) ++gSelectedField;
        continue;
      case kActionHome:
        gSelectedField = 0;
        continue;
      case kActionEnd:
        gSelectedField = count - 1;
        continue;
      case kActionEscape:
        gEntryBoxState = kEntryCancelled;
        continue;
      case kActionSelect:
        if (gSelectedField + 1 < count) {
          ++gSelectedField;
        } else {
          gEntryBoxState = kEntryConfirmed;
        }
        continue;
      default:
        break;
    }
    OBJECT_BASE* edit = gFieldStates[gSelectedField].edit;
    const CHAR16 character = action->data.key.unicode_char;
    if (character != 0 && mapped != kActionNext && mapped != kActionBackspace &&
        !CharacterAllowed(*gFieldStates[gSelectedField].field, gSelectedField, character,
                          AsEdit(edit)->text, validate)) {
      continue;  // refused by the field's class
    }
    edit->methods->handle_action(edit, action);
    const CONTROL_BASE* field = reinterpret_cast<const CONTROL_BASE*>(edit);
    const UINTN length = WideLength(AsEdit(edit)->text);
    console->set_attribute(console, field->foreground | field->background);
    console->set_cursor_position(console, field->column + 1 + length, field->row);
    console->enable_cursor(console, length < AsEdit(edit)->max_length);
  }
  return gEntryBoxState;
}

void FreeFieldStates() {
  for (UINTN i = 0; i < gFieldCount; ++i) {
    if (gFieldStates[i].edit != nullptr) {
      gFieldStates[i].edit->methods->destroy(gFieldStates[i].edit, true);
    }
    FreeAndNull(&gFieldStates[i].label);
  }
  FreeAndNull(&gFieldStates);
  gFieldCount = 0;
}

// Forces the task priority down to TPL_APPLICATION for the box and puts the caller's back.
class ApplicationPriority {
 public:
  ApplicationPriority() : previous_(gBootServices->raise_tpl(TPL_HIGH_LEVEL)) {
    gBootServices->restore_tpl(TPL_APPLICATION);
  }
  ~ApplicationPriority() {
    if (previous_ > TPL_APPLICATION) gBootServices->raise_tpl(previous_);
  }
  ApplicationPriority(const ApplicationPriority&) = delete;
  ApplicationPriority& operator=(const ApplicationPriority&) = delete;

 private:
  EFI_TPL previous_;
};

EFI_STATUS BuildFields(EFI_HII_HANDLE handle, POST_ENTRY_FIELD* fields, UINTN count,
                       UINTN* widest_label, UINTN* longest) {
  gFieldStates =
      static_cast<ENTRY_FIELD_STATE*>(AllocZeroedBuffer(count * sizeof(ENTRY_FIELD_STATE)));
  if (gFieldStates == nullptr) return EFI_OUT_OF_RESOURCES;
  gFieldCount = count;
  for (UINTN i = 0; i < count; ++i) {
    POST_ENTRY_FIELD& field = fields[i];
    if (field.text == nullptr || field.max_length == 0) return EFI_INVALID_PARAMETER;
    ENTRY_FIELD_STATE& state = gFieldStates[i];
    state.field = &field;
    state.opcode = MakeStringOpcode(field.label_token, field.max_length);
    EFI_STATUS status = PopupEditCreate(&state.edit);
    if (EFI_ERROR(status)) return status;
    const auto* methods = MethodsOf<POPUP_EDIT_METHODS>(state.edit);
    methods->set_text(state.edit, field.text);
    SetHidden(state.edit, field.hidden != 0);
    CONTROL_RECORD header = {};
    header.hii_handle = reinterpret_cast<uint64_t>(handle);
    header.control_type = kControlString;
    header.flags = kRecordValid;
    header.question_opcode = reinterpret_cast<uint64_t>(&state.opcode);
    status = state.edit->methods->initialize(state.edit, &header);
    if (EFI_ERROR(status)) return status;
    POPUP_EDIT_CONTROL* edit = AsEdit(state.edit);
    // The fields draw inside the entry box: no frame, no saved screen of their own.
    edit->box.frame = 0;
    edit->box.boxed_title = 0;
    RestoreScreenBuffer(edit->saved_screen);
    edit->saved_screen = nullptr;
    state.label = edit->box.title;
    edit->box.title = nullptr;
    const UINTN label = TextCells(state.label);
    if (label > *widest_label) *widest_label = label;
    if (field.max_length > *longest) *longest = field.max_length;
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ShowTextEntryBox(EFI_HII_HANDLE handle, uint16_t title_token, POST_ENTRY_FIELD* fields,
                            UINTN field_count, POST_ENTRY_VALIDATOR validate) {
  if (gSystemTable == nullptr || gSystemTable->con_out == nullptr) return EFI_NOT_READY;
  if (handle == nullptr) return EFI_UNSUPPORTED;
  if (fields == nullptr || field_count == 0) return EFI_INVALID_PARAMETER;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->con_out;
  const BOOLEAN cursor_visible = console->mode != nullptr ? console->mode->cursor_visible : false;
  TextObjectPtr<BOX_CONTROL> box;
  EFI_STATUS status = BoxCreate(box.Slot());
  if (EFI_ERROR(status)) return status;
  ApplicationPriority priority;

  TEXT_SUBTITLE_OPCODE title_opcode = MakeSubtitleOpcode(title_token);
  CONTROL_RECORD header = {};
  header.hii_handle = reinterpret_cast<uint64_t>(handle);
  header.control_type = kControlString;
  header.flags = kRecordValid;
  header.question_opcode = reinterpret_cast<uint64_t>(&title_opcode);
  OBJECT_BASE* object = box.base();
  status = object->methods->initialize(object, &header);
  if (EFI_ERROR(status)) return status;
  box->control.foreground = GetTextColour(kColourPopupForeground);
  box->control.background = GetTextColour(kColourPopupBackground);
  box->frame = 1;
  if (title_token != kNoStringToken) box->title = GetHiiString(handle, title_token, nullptr);
  box->boxed_title = 1;
  if (box->title == nullptr) return EFI_UNSUPPORTED;
  // Whatever was on the screen comes back when the box ends.
  SCREEN_BUFFER* behind = SaveScreenBuffer();

  UINTN widest_label = 0;
  UINTN longest = 0;
  status = BuildFields(handle, fields, field_count, &widest_label, &longest);
  uint8_t state = kEntryCancelled;
  if (!EFI_ERROR(status)) {
    UINTN width = widest_label + longest + kEntryPadding;
    gEntryLabelColumn = widest_label + kLabelInset;
    const UINTN title_width = TextCells(box->title);
    if (title_width > width) {
      width = title_width + kTitlePadding;
      gEntryLabelColumn = widest_label + (width - longest - widest_label - 2) / 2;
    }
    const UINTN height = field_count + 2;
    if (width > gTextColumns - kScreenMargin || height > gTextRows - kScreenMargin) {
      status = EFI_UNSUPPORTED;
    } else {
      box->control.width = static_cast<uint16_t>(width);
      box->control.height = static_cast<uint16_t>(height);
      EntryFieldDrawing drawing;
      console->enable_cursor(console, true);
      console->set_attribute(console, box->control.foreground | box->control.background);
      state = RunEntryBox(object, field_count, validate, &status);
      console->enable_cursor(console, cursor_visible);
      if (state == kEntryConfirmed) {
        for (UINTN i = 0; i < field_count; ++i) {
          const POPUP_EDIT_CONTROL* edit = AsEdit(gFieldStates[i].edit);
          const UINTN length = WideLength(edit->text);
          for (UINTN c = 0; c <= length && c <= fields[i].max_length; ++c) {
            fields[i].text[c] = c < length ? edit->text[c] : 0;
          }
        }
      }
    }
  }
  FreeFieldStates();
  RestoreScreenBuffer(behind);
  if (EFI_ERROR(status)) return status;
  return state == kEntryCancelled ? EFI_ABORTED : EFI_SUCCESS;
}
