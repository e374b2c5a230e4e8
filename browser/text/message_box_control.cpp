#include "browser/text/message_box_control.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "browser/text/control_callback_data.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_input.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"
#include "browser/text/timer_object.h"
#include "uefi/simple_text.h"

uint8_t gMessageBoxChoice = kNoButtonChosen;

namespace {

constexpr UINTN kButtonCells = 10;
constexpr UINTN kTextPadding = 4;
constexpr UINTN kLegendPadding = 8;
constexpr UINTN kBoxRowsAroundMessage = 4;
constexpr UINTN kButtonRows = 2;
constexpr uint8_t kBarColour = 0x03;  // cyan blocks on the box's background
constexpr uint8_t kBackgroundMask = 0x70;
constexpr UINTN kBarPeriods[] = {100, 99, 98};
constexpr CHAR16 kBlankTitle[] = u" ";

CONTROL_CALLBACK_DATA gMessageChoiceData = {kCallbackMessageChoice, 16, 0,      0,
                                            kNoButtonChosen,        0,  nullptr};

MESSAGE_BOX_CONTROL* AsMessageBox(OBJECT_BASE* object) {
  return reinterpret_cast<MESSAGE_BOX_CONTROL*>(object);
}

uint8_t StyleColours(uint32_t style) {
  switch (style & 0xFF) {
    case 1:
      return 0x71;
    case 3:
      return 0x2F;
    case 4:
    case 5:
      return 0x4F;
    case 6:
    case 7:
      return 0x7F;
    default:
      return 0x1F;
  }
}

uint8_t BoxColours(const MESSAGE_BOX_CONTROL* box) {
  return static_cast<uint8_t>(box->box.control.foreground | box->box.control.background);
}

uint8_t BoxType(const MESSAGE_BOX_CONTROL* box) { return box->type & kMessageBoxTypeMask; }

// The number of cells of the progress bar: the largest count that divides a whole period.
UINTN BarCells(UINTN room) {
  UINTN best = 1;
  for (const UINTN period : kBarPeriods) {
    for (UINTN n = room; n > best; --n) {
      if (period % n == 0) {
        best = n;
        break;
      }
    }
  }
  return best;
}

// Cuts a button's text to the cells a button has; returns the width left, in cells.
uint8_t ClipButtonText(CHAR16* text) {
  text[CharsThatFitWidth(text, kButtonCells)] = 0;
  return static_cast<uint8_t>(TextCells(text));
}

void PrintButton(uint16_t token, UINTN column, UINTN row, bool highlighted, uint8_t colours,
                 uint8_t* width) {
  const PoolPtr<CHAR16> text(GetHiiString(kEngineOwnPackage, token, nullptr));
  if (text == nullptr) return;
  const uint8_t cells = ClipButtonText(text.get());
  if (width != nullptr) *width = cells;
  PrintAt(column, row, text.get(), highlighted ? kHighlightAttribute : colours);
}

void DrawProgressBar(MESSAGE_BOX_CONTROL* box) {
  const CONTROL_BASE& control = box->box.control;
  const UINTN bar_row = control.row + control.height - 2;
  const UINTN percent = box->percentage < kMaxPercent ? box->percentage : kMaxPercent;
  const UINTN cells = BarCells(control.width - 2);
  const UINTN step = kMaxPercent / cells;
  const uint8_t attribute =
      static_cast<uint8_t>((control.background & kBackgroundMask) | kBarColour);
  const UINTN last_column = control.column + control.width - 2;
  UINTN column = control.column + 1;
  const UINTN bar_end = column + cells;  // the bar never grows past its cells
  const CHAR16 block[] = {BLOCKELEMENT_FULL_BLOCK, 0};
  for (UINTN k = 0; k < percent && column < bar_end && column <= last_column; ++k) {
    if (k % step != 0) continue;
    PrintAt(column++, bar_row, block, attribute);
  }
  if (percent == kMaxPercent) {
    for (; column < bar_end && column <= last_column; ++column) {
      PrintAt(column, bar_row, block, attribute);
    }
  }
  CHAR16 digits[8] = {};
  SPrintWide(digits, sizeof(digits) / sizeof(digits[0]), u"%d%%", percent);
  PrintAligned(control.column, control.column + control.width, control.row + control.height - 3,
               TEXT_ALIGN_CENTRE, digits, BoxColours(box));
  if (box->legend != nullptr) {
    PrintAligned(control.column, control.column + control.width, control.row + control.height - 1,
                 TEXT_ALIGN_CENTRE, box->legend, BoxColours(box));
  }
}

EFI_STATUS DrawCustomOptions(MESSAGE_BOX_CONTROL* box, UINTN row) {
  const CONTROL_BASE& control = box->box.control;
  if (box->option_count == 0 || box->option_tokens == nullptr) return EFI_INVALID_PARAMETER;
  const UINTN slot = control.width / box->option_count;
  for (UINTN j = 0; j < box->option_count; ++j) {
    if (box->option_tokens[j] == kNoStringToken) break;
    const PoolPtr<CHAR16> text(GetHiiString(kEngineOwnPackage, box->option_tokens[j], nullptr));
    if (text == nullptr) break;
    text.get()[CharsThatFitWidth(text.get(), slot)] = 0;
    const UINTN left = control.column + j * slot;
    PrintAligned(left, left + slot, row, TEXT_ALIGN_CENTRE, text.get(),
                 j == box->selected ? kHighlightAttribute : BoxColours(box));
  }
  return EFI_SUCCESS;
}

void DrawBoxLegend(MESSAGE_BOX_CONTROL* box) {
  const CONTROL_BASE& control = box->box.control;
  const PoolPtr<CHAR16> clipped(
      ClipWithEllipsis(box->legend, control.width - 2, control.width - 5));
  if (clipped == nullptr) return;
  const UINTN capacity = WideLength(clipped.get()) + 3;
  const PoolPtr<CHAR16> framed = AllocateZeroedPool<CHAR16>(capacity * sizeof(CHAR16));
  if (framed == nullptr) return;
  SPrintWide(framed.get(), capacity, u" %s ", clipped.get());
  PrintAligned(control.column, control.column + control.width, control.row + control.height - 1,
               TEXT_ALIGN_CENTRE, framed.get(), kKeepAttribute);
}

EFI_STATUS MessageBoxDestroy(OBJECT_BASE* object, bool free) {
  MESSAGE_BOX_CONTROL* box = AsMessageBox(object);
  BoxDestroy(object, false);
  FreeAndNull(&box->message_opcode);
  if (box->message_line != nullptr) {
    box->message_line->control.object.methods->destroy(
        reinterpret_cast<OBJECT_BASE*>(box->message_line), true);
    box->message_line = nullptr;
  }
  FreeAndNull(&box->box.title);
  if (box->saved_screen != nullptr) {
    RestoreScreenBuffer(box->saved_screen);
    box->saved_screen = nullptr;
  }
  if (!free) return EFI_SUCCESS;
  FreeAndNull(&box->box.legend);
  FreeAndNull(&box->legend);
  FreeAndNull(&box->option_tokens);
  FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS InitializeMessageLine(MESSAGE_BOX_CONTROL* box, const MESSAGE_RECORD* record) {
  box->message_opcode =
      static_cast<TEXT_SUBTITLE_OPCODE*>(AllocZeroedBuffer(sizeof(TEXT_SUBTITLE_OPCODE)));
  if (box->message_opcode == nullptr) return EFI_OUT_OF_RESOURCES;
  *box->message_opcode = MakeSubtitleOpcode(record->text_token);
  CONTROL_RECORD header = {};
  header.hii_handle = record->hii_handle;
  header.flags = kRecordValid;
  header.question_opcode = reinterpret_cast<uint64_t>(box->message_opcode);
  auto* line = reinterpret_cast<OBJECT_BASE*>(box->message_line);
  const CONTROL_METHODS* methods = ControlMethods(line);
  EFI_STATUS status = methods->object.initialize(line, &header);
  if (EFI_ERROR(status)) return status;
  CONTROL_BASE& control = box->box.control;
  box->message_line->control.width = static_cast<uint16_t>(control.width - 2);
  uint16_t lines = 0;
  status = methods->get_control_height(line, nullptr, &lines);
  if (EFI_ERROR(status)) return status;
  control.height = static_cast<uint16_t>(lines + kBoxRowsAroundMessage);
  methods->set_attributes(line, control.foreground, control.background);
  methods->set_dimensions(line, static_cast<uint16_t>(control.width - 2),
                          static_cast<uint16_t>(control.height - 3));
  return MethodsOf<SUBTITLE_METHODS>(line)->set_alignment(line, TEXT_ALIGN_CENTRE);
}

EFI_STATUS MessageBoxInitialize(OBJECT_BASE* object, const CONTROL_RECORD* header) {
  EFI_STATUS status = BoxInitialize(object, header);
  if (EFI_ERROR(status)) return status;
  MESSAGE_BOX_CONTROL* box = AsMessageBox(object);
  CONTROL_BASE& control = box->box.control;
  const auto* record = reinterpret_cast<const MESSAGE_RECORD*>(header->question_opcode);
  const auto handle = reinterpret_cast<EFI_HII_HANDLE>(record->hii_handle);
  const uint8_t colours = StyleColours(box->style);
  control.foreground = colours & 0x0F;
  control.background = colours & 0xF0;
  control.object.owner = nullptr;
  box->box.frame = 1;
  FreeAndNull(&box->box.title);
  if (record->title_token != 0) {
    box->box.title = GetHiiString(handle, record->title_token, nullptr);
    if (box->box.title == nullptr) box->box.title = DuplicateString(kBlankTitle);
  }
  const PoolPtr<CHAR16> text(GetHiiString(handle, record->text_token, nullptr));
  UINTN width = WidestLine(text.get(), nullptr);
  const UINTN title_width = TextCells(box->box.title);
  if (title_width > width) width = title_width;
  width += kTextPadding;
  const UINTN legend_width = TextCells(box->legend);
  if (legend_width > width) width = legend_width + kLegendPadding;
  if (width > kMaxMessageBoxWidth) width = kMaxMessageBoxWidth;
  control.width = static_cast<uint16_t>(width);
  if (gPostServices->status().state == kPostFrontEndRunning) box->saved_screen = SaveScreenBuffer();
  if (gPostServices->status().state == kPostBooting) {
    ClearGraphicsScreen();
    ClearTextScreen();
  }
  status = InitializeMessageLine(box, record);
  return status;
}

EFI_STATUS MessageBoxDraw(OBJECT_BASE* object) {
  MESSAGE_BOX_CONTROL* box = AsMessageBox(object);
  BoxDraw(object);
  const CONTROL_BASE& control = box->box.control;
  const EFI_STATUS status = DrawMessageBoxButtons(box);
  if (box->message_line != nullptr) {
    auto* line = reinterpret_cast<OBJECT_BASE*>(box->message_line);
    // The message keeps inside the box, which the screen may have made smaller.
    const UINTN room = control.height - 3 - (BoxType(box) != 0 ? kButtonRows : 0);
    if (box->message_line->control.height > room) {
      box->message_line->control.height = static_cast<uint16_t>(room);
    }
    ControlMethods(line)->set_position(line, control.column + 1, control.row + 2);
    const uint8_t alignment = box->type >> kMessageAlignmentShift;
    box->message_line->alignment = alignment <= TEXT_ALIGN_RIGHT ? alignment : TEXT_ALIGN_CENTRE;
    line->methods->draw(line);
  }
  if (BoxType(box) == kMessageBoxNoButtons && box->legend != nullptr) DrawBoxLegend(box);
  MarkDirtyRows(control.row, control.row + control.height);
  FlushScreenBuffer();
  return status;
}

EFI_STATUS MessageBoxHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  if (action == nullptr || action->kind != kActionKindKey) return EFI_UNSUPPORTED;
  MESSAGE_BOX_CONTROL* box = AsMessageBox(object);
  const uint8_t type = BoxType(box);
  const bool can_report = box->box.control.object.callback != nullptr &&
                          box->box.control.object.callback_data != nullptr;
  auto report = [&](uint8_t choice) {
    if (!can_report) return;
    static_cast<CONTROL_CALLBACK_DATA*>(box->box.control.object.callback_data)->choice = choice;
    box->box.control.object.callback(box->box.control.object.owner, object,
                                     box->box.control.object.callback_data);
  };
  switch (MapKeyToAction(action->data.key)) {
    case kActionLeft:
      if (type == kMessageBoxCustom) {
        if (box->selected > 0) --box->selected;
      } else if (type != kMessageBoxOk && box->selected == 1) {
        box->selected = 0;
      }
      object->methods->draw(object);
      break;
    case kActionRight:
      if (type == kMessageBoxCustom) {
        if (box->selected + 1 < box->option_count) ++box->selected;
      } else if (type != kMessageBoxOk && box->selected == 0) {
        box->selected = 1;
      }
      object->methods->draw(object);
      break;
    case kActionSelect:
      if (type != kMessageBoxNoButtons) report(box->selected);
      break;
    case kActionEscape:
      box->selected = kSecondButton;
      report(kSecondButton);
      action->methods->clear_action(action);
      break;
    default:
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS MessageBoxSetType(OBJECT_BASE* object, uint8_t type) {
  MESSAGE_BOX_CONTROL* box = AsMessageBox(object);
  box->type = type;
  if ((type & kMessageBoxTypeMask) != 0) box->box.control.height += kButtonRows;
  return EFI_SUCCESS;
}

}  // namespace

const MESSAGE_BOX_METHODS gMessageBoxControlMethods = {
    {{MessageBoxCreate, MessageBoxDestroy, MessageBoxInitialize, MessageBoxDraw,
      MessageBoxHandleAction, ObjectSetCallback},
     ControlStoreFocus,
     ControlSetPosition,
     ControlSetDimensions,
     ControlSetAttributes,
     ControlNoHeight},
    MessageBoxSetType,
};

EFI_STATUS MessageBoxCreate(OBJECT_BASE** object) {
  const bool allocated = object != nullptr && *object == nullptr;
  EFI_STATUS status =
      CreateTextObject(object, sizeof(MESSAGE_BOX_CONTROL), BoxCreate, &gMessageBoxControlMethods);
  if (EFI_ERROR(status)) return status;
  MESSAGE_BOX_CONTROL* box = AsMessageBox(*object);
  status = SubtitleCreate(reinterpret_cast<OBJECT_BASE**>(&box->message_line));
  if (EFI_ERROR(status) && allocated) FreeAndNull(object);
  return status;
}

EFI_STATUS DrawMessageBoxButtons(MESSAGE_BOX_CONTROL* box) {
  const uint8_t type = BoxType(box);
  if (type == kMessageBoxNoButtons) return EFI_SUCCESS;
  const CONTROL_BASE& control = box->box.control;
  const UINTN separator_row = control.row + control.height - 3;
  const UINTN button_row = control.row + control.height - 2;
  const PoolPtr<CHAR16> separator =
      AllocateZeroedPool<CHAR16>((control.width + 1) * sizeof(CHAR16));
  if (separator != nullptr && control.width >= 2) {
    separator.get()[0] = BOXDRAW_VERTICAL_RIGHT;
    for (UINTN i = 1; i + 1 < control.width; ++i) separator.get()[i] = BOXDRAW_HORIZONTAL;
    separator.get()[control.width - 1] = BOXDRAW_VERTICAL_LEFT;
    PrintAt(control.column, separator_row, separator.get(), kKeepAttribute);
  }
  EFI_STATUS status = EFI_SUCCESS;
  const uint8_t colours = BoxColours(box);
  switch (type) {
    case kMessageBoxOkCancel:
    case kMessageBoxYesNo: {
      const bool yes_no = type == kMessageBoxYesNo;
      PrintButton(yes_no ? kStrButtonYes : kStrButtonOk, control.column + control.width / 3 - 2,
                  button_row, box->selected == 0, colours, &box->first_button_width);
      PrintButton(yes_no ? kStrButtonNo : kStrButtonCancel,
                  control.column + control.width / 3 * 2 - 2, button_row, box->selected == 1,
                  colours, &box->second_button_width);
      break;
    }
    case kMessageBoxCustom:
      status = DrawCustomOptions(box, button_row);
      break;
    case kMessageBoxProgress:
      DrawProgressBar(box);
      break;
    default:
      PrintButton(kStrButtonOk, control.column + control.width / 2, button_row, true, colours,
                  &box->first_button_width);
      break;
  }
  MarkDirtyRows(separator_row, control.row + control.height);
  return status;
}

CONTROL_RECORD MessageRecordHeader(const MESSAGE_RECORD* record) {
  CONTROL_RECORD header = {};
  header.hii_handle = kOwnPackageHandle;
  header.flags = kRecordValid;
  header.question_opcode = reinterpret_cast<uint64_t>(record);
  return header;
}

void OnMessageBoxChoice(void*, OBJECT_BASE*, void* data) {
  const auto* report = static_cast<const CONTROL_CALLBACK_DATA*>(data);
  if (report != nullptr && report->kind == kCallbackMessageChoice) {
    gMessageBoxChoice = report->choice;
  }
}

uint8_t RunMessageBoxLoop(MESSAGE_BOX_CONTROL* box) {
  auto* object = reinterpret_cast<OBJECT_BASE*>(box);
  object->methods->set_callback(object, nullptr, OnMessageBoxChoice, &gMessageChoiceData);
  gMessageBoxChoice = kNoButtonChosen;
  TIMER_OBJECT* input = gTextInput;
  while (gMessageBoxChoice == kNoButtonChosen) {
    if (input->kind != kActionKindNone) input->methods->clear_action(input);
    object->methods->draw(object);
    const EFI_STATUS status = input->methods->read_action(input);
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status)) break;  // no keys can come: the box cannot be answered
    object->methods->handle_action(object, input);
    FlushScreenBuffer();
  }
  return gMessageBoxChoice;
}

uint8_t RunMessageBox(const MESSAGE_RECORD* record, uint8_t type) {
  // The caller's input object is used when there is one; otherwise one is made for this box.
  TextInputScope input;
  if (EFI_ERROR(input.status())) return kNoButtonChosen;
  TextObjectPtr<MESSAGE_BOX_CONTROL> box;
  if (EFI_ERROR(MessageBoxCreate(box.Slot()))) return kNoButtonChosen;
  const CONTROL_RECORD header = MessageRecordHeader(record);
  if (EFI_ERROR(box.base()->methods->initialize(box.base(), &header))) return kNoButtonChosen;
  SetType(box.base(), type);
  return RunMessageBoxLoop(box.get());
}
