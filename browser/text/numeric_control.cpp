#include "browser/text/numeric_control.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/value_refresh.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "browser/text/application_object.h"
#include "browser/text/message_box_control.h"
#include "browser/variables/setup_value.h"
#include "uefi/ifr.h"

namespace {

constexpr UINTN kNarrowValueCharacters = 4;
constexpr UINTN kCharactersPerValueByte = 3;
constexpr UINTN kMaxValueBytes = 8;
constexpr UINTN kDigitsRoom = 24;

NUMERIC_CONTROL* AsNumeric(OBJECT_BASE* object) {
  return reinterpret_cast<NUMERIC_CONTROL*>(object);
}
CONTROL_BASE& Base(NUMERIC_CONTROL* numeric) { return numeric->field.control; }

// The value width is kept in the copied record's default-count field, which nothing else of
// this class reads.
UINTN ValueWidth(const NUMERIC_CONTROL* numeric) {
  return numeric->field.control.record.default_count;
}

int64_t SignExtended(uint64_t value, UINTN width) {
  if (width == 0 || width >= sizeof(uint64_t)) return static_cast<int64_t>(value);
  const unsigned bits = static_cast<unsigned>(width * 8);
  const uint64_t sign = uint64_t{1} << (bits - 1);
  value &= (sign << 1) - 1;
  return static_cast<int64_t>((value ^ sign) - sign);
}

bool InRange(const NUMERIC_CONTROL* numeric, uint64_t value) {
  if (numeric->display_kind == kNumericSignedDecimal) {
    const UINTN width = ValueWidth(numeric);
    const int64_t v = SignExtended(value, width);
    return v >= SignExtended(numeric->minimum, width) && v <= SignExtended(numeric->maximum, width);
  }
  return value >= numeric->minimum && value <= numeric->maximum;
}

uint64_t Clamp(const NUMERIC_CONTROL* numeric, uint64_t value) {
  if (InRange(numeric, value)) return value;
  if (numeric->display_kind == kNumericSignedDecimal) {
    const UINTN width = ValueWidth(numeric);
    return SignExtended(value, width) < SignExtended(numeric->minimum, width) ? numeric->minimum
                                                                              : numeric->maximum;
  }
  return value < numeric->minimum ? numeric->minimum : numeric->maximum;
}

// Writes the value in the display base; unsigned values print as unsigned at every width.
void FormatValue(NUMERIC_CONTROL* numeric) {
  CHAR16 digits[kDigitsRoom] = {};
  UINTN at = kDigitsRoom - 1;
  uint64_t magnitude = numeric->value;
  bool negative = false;
  const unsigned base = numeric->display_kind == kNumericHexadecimal ? 16 : 10;
  if (numeric->display_kind == kNumericSignedDecimal) {
    const int64_t v = SignExtended(numeric->value, ValueWidth(numeric));
    negative = v < 0;
    magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  }
  do {
    const unsigned digit = static_cast<unsigned>(magnitude % base);
    digits[--at] = static_cast<CHAR16>(digit < 10 ? u'0' + digit : u'A' + digit - 10);
    magnitude /= base;
  } while (magnitude != 0 && at > 1);
  if (negative) digits[--at] = u'-';
  SetEditText(&numeric->field, digits + at);
}

bool IsDigitOf(const NUMERIC_CONTROL* numeric, CHAR16 c) {
  if (c >= u'0' && c <= u'9') return true;
  if (numeric->display_kind != kNumericHexadecimal) return false;
  return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Parses the edit text in the display base; false for a text that is no number of it.
bool ParseText(const NUMERIC_CONTROL* numeric, uint64_t* value) {
  const CHAR16* text = numeric->field.edit_text;
  bool negative = false;
  if (*text == u'-' && numeric->display_kind == kNumericSignedDecimal) {
    negative = true;
    ++text;
  }
  if (*text == 0) return false;
  const unsigned base = numeric->display_kind == kNumericHexadecimal ? 16 : 10;
  uint64_t result = 0;
  for (; *text != 0; ++text) {
    const CHAR16 c = *text;
    unsigned digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return false;
    }
    if (result > (UINT64_MAX - digit) / base) return false;
    result = result * base + digit;
  }
  *value = negative ? uint64_t{0} - result : result;
  return true;
}

void ReadValue(NUMERIC_CONTROL* numeric) {
  CONTROL_BASE& control = Base(numeric);
  uint8_t bytes[kMaxValueBytes] = {};
  const UINTN width = ValueWidth(numeric);
  const UINTN offset = GetVariableOffset(&control.record);
  GetSetupValue(control.record.variable_slot, offset, width, bytes, false);
  uint64_t value = 0;
  std::memcpy(&value, bytes, kMaxValueBytes);
  if (!InRange(numeric, value)) {
    uint8_t standard[kMaxValueBytes] = {};
    if (!EFI_ERROR(GetSetupValue(control.record.variable_slot, offset, width, standard, true))) {
      std::memcpy(&value, standard, kMaxValueBytes);
    }
  }
  numeric->value = Clamp(numeric, value);
  FormatValue(numeric);
}

void ShowRangeError() {
  MESSAGE_RECORD message = {};
  message.title_token = kStrErrorTitle;
  message.text_token = kStrInvalidInputRange;
  message.hii_handle = kOwnPackageHandle;
  RunMessageBox(&message, kMessageBoxOk);
}

// Takes the typed text: in range it is reported and the edit ends, out of range the old text
// returns. False when the control is gone after the driver's callback.
bool Commit(OBJECT_BASE* object) {
  NUMERIC_CONTROL* numeric = AsNumeric(object);
  EDIT_FIELD_CONTROL& field = numeric->field;
  CONTROL_BASE& control = Base(numeric);
  const CHAR16* text = field.edit_text;
  bool doubled_sign = false;
  if (numeric->display_kind == kNumericSignedDecimal && text[0] == u'-') {
    for (const CHAR16* at = text + 1; *at != 0; ++at) doubled_sign = doubled_sign || *at == u'-';
  }
  uint64_t value = numeric->minimum;
  const bool parsed = text[0] == 0 || doubled_sign || ParseText(numeric, &value);
  if (!parsed || !InRange(numeric, value)) {
    ShowRangeError();
    std::memcpy(field.edit_text, field.saved_text, (field.maximum_length + 1) * sizeof(CHAR16));
    control.active = 0;
    return true;
  }
  numeric->value = value;
  ReportControlChange(&control, kCallbackValue, control.record.variable_slot,
                      GetVariableOffset(&control.record),
                      static_cast<uint32_t>(ValueWidth(numeric)), &numeric->value);
  SaveControlOldValue(&control.record);
  control.active = 0;
  // The driver's callback may have rebuilt the page around another copy of the control.
  if (CallDriverAfterChange(object) != object) return false;
  FormatValue(numeric);
  return true;
}

EFI_STATUS NumericInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  NUMERIC_CONTROL* numeric = AsNumeric(object);
  const uint8_t* op =
      record != nullptr ? reinterpret_cast<const uint8_t*>(record->question_opcode) : nullptr;
  const bool is_numeric = op != nullptr && op[0] == EFI_IFR_NUMERIC_OP;
  const uint8_t flags = is_numeric ? op[kIfrNumericLimitsOffset - 1] : 0;
  UINTN width = GetStorageWidth(op);
  if (width == 0 || width > kMaxValueBytes) width = kMaxValueBytes;
  numeric->field.maximum_length =
      static_cast<uint16_t>(width == 1 ? kNarrowValueCharacters : kCharactersPerValueByte * width);
  const EFI_STATUS status = EditFieldInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  CONTROL_BASE& control = Base(numeric);
  control.record.default_count = static_cast<uint8_t>(width);
  numeric->minimum = GetMinimum(op);
  numeric->maximum = GetMaximum(op);
  numeric->step = GetStep(op);
  if (!is_numeric) {
    numeric->display_kind = kNumericHexadecimal;
  } else if ((flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_UINT_HEX) {
    numeric->display_kind = kNumericHexadecimal;
  } else if ((flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_UINT_DEC) {
    numeric->display_kind = kNumericUnsignedDecimal;
  } else {
    numeric->display_kind = kNumericSignedDecimal;
  }
  numeric->refresh_countdown = RefreshInterval(control.record);
  ReadValue(numeric);
  return EFI_SUCCESS;
}

EFI_STATUS NumericDraw(OBJECT_BASE* object) {
  NUMERIC_CONTROL* numeric = AsNumeric(object);
  if (ControlCondition(&Base(numeric)) == kConditionSuppressed) return EFI_UNSUPPORTED;
  if (Base(numeric).active == 0) ReadValue(numeric);
  return EditFieldDraw(object);
}

EFI_STATUS NumericHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  NUMERIC_CONTROL* numeric = AsNumeric(object);
  CONTROL_BASE& control = Base(numeric);
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) {
    if (control.active != 0 || IsAnyPageControlActive()) return EFI_UNSUPPORTED;
    if (!CountDownRefresh(&numeric->refresh_countdown, control.record)) return EFI_UNSUPPORTED;
    return RefreshControlValue(&control.record);
  }
  if ((control.record.flags & kControlReadOnly) != 0) return EFI_UNSUPPORTED;
  const bool editing = control.active != 0;
  const BROWSER_ACTION mapped = ControlAction(&control, action);
  if (action->kind == kActionKindPointer && mapped != kActionSelect) return EFI_UNSUPPORTED;
  const KEY_CODE_DATA& key = action->data.key;
  switch (mapped) {
    case kActionLeft:
    case kActionRight:
    case kActionUp:
    case kActionDown:
      if (editing) Commit(object);
      return EFI_UNSUPPORTED;
    case kActionSelect:
      if (Commit(object)) object->methods->draw(object);
      return EFI_SUCCESS;
    case kActionPlus:
    case kActionMinus: {
      if (editing) {
        if (numeric->display_kind == kNumericSignedDecimal)
          return EditFieldHandleAction(object, action);
        return EFI_UNSUPPORTED;
      }
      if (numeric->step == 0) return EFI_UNSUPPORTED;
      const bool up = mapped == kActionPlus;
      uint64_t next = 0;
      if (numeric->display_kind == kNumericSignedDecimal) {
        const UINTN width = ValueWidth(numeric);
        const int64_t v = SignExtended(numeric->value, width);
        const int64_t step = static_cast<int64_t>(numeric->step);
        const int64_t moved = up ? v + step : v - step;
        if ((up && moved < v) || (!up && moved > v)) return EFI_SUCCESS;
        next = static_cast<uint64_t>(moved);
      } else {
        if (up ? numeric->value > UINT64_MAX - numeric->step : numeric->value < numeric->step) {
          return EFI_SUCCESS;
        }
        next = up ? numeric->value + numeric->step : numeric->value - numeric->step;
      }
      if (!InRange(numeric, next)) return EFI_SUCCESS;
      const uint64_t previous = numeric->value;
      numeric->value = next;
      FormatValue(numeric);
      std::memcpy(numeric->field.saved_text, numeric->field.edit_text,
                  (numeric->field.maximum_length + 1) * sizeof(CHAR16));
      if (next != previous && !Commit(object)) return EFI_SUCCESS;
      object->methods->draw(object);
      return EFI_SUCCESS;
    }
    case kActionBackspace:
      return EditFieldHandleAction(object, action);
    default:
      break;
  }
  if (key.scan_code == kScanNull && key.unicode_char != 0) {
    if (!IsDigitOf(numeric, key.unicode_char) &&
        !(key.unicode_char == u'-' && numeric->display_kind == kNumericSignedDecimal)) {
      return EFI_UNSUPPORTED;
    }
    return EditFieldHandleAction(object, action);
  }
  if (editing && !Commit(object)) return EFI_SUCCESS;
  if (key.scan_code != kScanNull) return EditFieldHandleAction(object, action);
  return EFI_UNSUPPORTED;
}

EFI_STATUS NumericGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  NUMERIC_CONTROL* numeric = AsNumeric(object);
  const UINTN frame_column = frame != nullptr ? frame->column : 0;
  const UINTN offset = numeric->field.value_offset;
  const UINTN width =
      offset > frame_column + gFrameMargin ? offset - frame_column - gFrameMargin : 1;
  const PoolPtr<CHAR16> prompt(ControlPromptText(&Base(numeric)));
  if (lines != nullptr) *lines = WrappedLineCount(prompt.get(), width);
  return EFI_SUCCESS;
}

}  // namespace

// Not const: the date, time and numeric overrides write other operations into it at setup entry.
CONTROL_METHODS gNumericControlMethods = {
    {NumericCreate, EditFieldDestroy, NumericInitialize, NumericDraw, NumericHandleAction,
     ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    NumericGetHeight,
};

EFI_STATUS NumericCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(NUMERIC_CONTROL), EditFieldCreate,
                          &gNumericControlMethods);
}
