#include "browser/engine/ifr_accessors.h"

#include "browser/engine/ifr_opcode.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/setup_slots.h"

namespace {

constexpr UINTN kTextControlWidth = 2;
constexpr UINTN kDateWidth = sizeof(EFI_HII_DATE);
constexpr UINTN kTimeWidth = sizeof(EFI_HII_TIME);
constexpr UINTN kCheckboxWidth = 1;

// Slot ranges that the engine keeps as plain NVRAM variables whatever their record says.
struct SLOT_RANGE {
  UINTN first;
  UINTN last;
};
constexpr SLOT_RANGE kPlainNvramSlots[] = {{1, 15}, {22, 25}, {47, 54}};

// The board's exceptions to the encoded-password rule: {form set, question, answer}.
struct ENCODED_PASSWORD_ROW {
  EFI_GUID formset;
  EFI_QUESTION_ID question_id;
  bool encoded;
};
constexpr ENCODED_PASSWORD_ROW kEncodedPasswordRows[] = {{{}, 0, false}};

// The GUID of the control's form set, from its page's entry in the form-set list.
bool FormSetOf(const CONTROL_RECORD* control, EFI_GUID* guid) {
  PAGE_RECORD* page = nullptr;
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || EFI_ERROR(GetPageRecord(control->page_index, &page)) ||
      page->formset_index >= list->count) {
    return false;
  }
  *guid = reinterpret_cast<const FORMSET_GUID_ENTRY*>(reinterpret_cast<const uint8_t*>(list) +
                                                      list->Offsets()[page->formset_index])
              ->guid;
  return true;
}

bool TakesPrompt(uint8_t op_code) { return IsIfrQuestion(op_code); }

UINTN NumericWidth(const uint8_t* op) {
  return UINTN{1} << (IfrU8(op, kIfrQuestionBodyOffset) & EFI_IFR_NUMERIC_SIZE);
}

// Field `index` (0 minimum, 1 maximum, 2 step) of a numeric's limits.
uint64_t NumericLimit(const uint8_t* op, UINTN index) {
  const UINTN width = NumericWidth(op);
  return IfrField(op, kIfrNumericLimitsOffset + index * width, width);
}

uint64_t SizeLimit(const uint8_t* op, UINTN index) {
  switch (IfrOpCode(op)) {
    case EFI_IFR_NUMERIC_OP:
      return NumericLimit(op, index);
    case EFI_IFR_PASSWORD_OP:
      return IfrU16(op, index == 0 ? offsetof(EFI_IFR_PASSWORD, min_size)
                                   : offsetof(EFI_IFR_PASSWORD, max_size));
    case EFI_IFR_STRING_OP:
      return IfrU8(
          op, index == 0 ? offsetof(EFI_IFR_STRING, min_size) : offsetof(EFI_IFR_STRING, max_size));
    default:
      return 0;
  }
}

}  // namespace

EFI_STRING_ID GetPromptToken(const uint8_t* op) {
  if (op == nullptr || !TakesPrompt(IfrOpCode(op))) return 0;
  return IfrU16(op, kIfrPromptOffset);
}

EFI_STRING_ID GetHelpToken(const uint8_t* op) {
  if (op == nullptr || (!TakesPrompt(IfrOpCode(op)) && IfrOpCode(op) != EFI_IFR_TEXT_OP)) return 0;
  return IfrU16(op, kIfrHelpOffset);
}

EFI_STRING_ID GetTitleToken(const uint8_t* op) {
  if (op == nullptr) return 0;
  switch (IfrOpCode(op)) {
    case EFI_IFR_FORM_OP:
      return IfrU16(op, offsetof(EFI_IFR_FORM, form_title));
    case EFI_IFR_SUBTITLE_OP:
      return IfrU16(op, kIfrPromptOffset);
    case EFI_IFR_FORM_SET_OP:
      return IfrU16(op, offsetof(EFI_IFR_FORM_SET, form_set_title));
    default:
      return 0;
  }
}

uint64_t GetMinimum(const uint8_t* op) { return op == nullptr ? 0 : SizeLimit(op, 0); }
uint64_t GetMaximum(const uint8_t* op) { return op == nullptr ? 0 : SizeLimit(op, 1); }

uint64_t GetStep(const uint8_t* op) {
  if (op == nullptr || IfrOpCode(op) != EFI_IFR_NUMERIC_OP) return 0;
  return NumericLimit(op, 2);
}

UINTN GetStorageWidth(const uint8_t* op) {
  if (op == nullptr) return 0;
  switch (IfrOpCode(op)) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      return NumericWidth(op);
    case EFI_IFR_CHECKBOX_OP:
      return kCheckboxWidth;
    case EFI_IFR_PASSWORD_OP:
      return 2 * UINTN{IfrU16(op, offsetof(EFI_IFR_PASSWORD, max_size))};
    case EFI_IFR_STRING_OP:
      return 2 * UINTN{IfrU8(op, offsetof(EFI_IFR_STRING, max_size))};
    case EFI_IFR_DATE_OP:
      return kDateWidth;
    case EFI_IFR_TIME_OP:
      return kTimeWidth;
    default:
      return 0;
  }
}

uint16_t GetVariableOffset(const CONTROL_RECORD* control) {
  if (control == nullptr || control->question_opcode == 0) return 0;
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (!IsIfrQuestion(IfrOpCode(op))) return 0;
  const VARIABLE_RECORD* variable = GetVariableRecord(control->variable_slot);
  if (variable != nullptr && (variable->flags & kVariableNameValueStore) != 0) return 0;
  return IfrU16(op, kIfrVarStoreInfoOffset);
}

UINTN GetControlWidth(const CONTROL_RECORD* control) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  switch (control->control_type & kControlTypeMask) {
    case kControlText:
      return kTextControlWidth;
    case kControlDate:
      return kDateWidth;
    case kControlTime:
      return kTimeWidth;
    case kControlOneOf:
    case kControlCheckbox:
    case kControlVendorCheckbox:
    case kControlNumeric:
    case kControlPassword:
    case kControlString:
      return GetStorageWidth(op);
    case kControlOrderedList:
      return op == nullptr ? 0 : IfrU8(op, offsetof(EFI_IFR_ORDERED_LIST, max_containers));
    default:
      return 0;
  }
}

bool IsPlainNvramVariable(UINTN slot, const VARIABLE_RECORD* record) {
  if (record != nullptr && (record->flags & kVariablePlainNvram) != 0) return true;
  for (const SLOT_RANGE& range : kPlainNvramSlots) {
    if (slot >= range.first && slot <= range.last) return true;
  }
  return false;
}

bool IsEncodedPasswordControl(const CONTROL_RECORD* control) {
  EFI_GUID formset = {};
  if (FormSetOf(control, &formset)) {
    for (const ENCODED_PASSWORD_ROW& row : kEncodedPasswordRows) {
      if (row.formset == formset && row.question_id == control->question_id) return row.encoded;
    }
  }
  return control->variable_slot == kPasswordSlot || control->variable_slot == kDriveSecuritySlot;
}

uint16_t FindOpcodeInForm(const uint8_t* first, const uint8_t* question) {
  if (first == nullptr || question == nullptr || first >= question) return kNoOpcodeValue;
  // The opcodes were checked by the parse; a zero length still ends the walk.
  for (const uint8_t* op = first; op < question && IfrLength(op) != 0; op = IfrNext(op)) {
    if (IfrOpCode(op) == EFI_IFR_EQ_ID_VAL_OP) {
      return IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL, value));
    }
  }
  return kNoOpcodeValue;
}

EFI_STATUS FindControlOnPage(UINTN page_index, EFI_QUESTION_ID question_id, UINTN* index) {
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(page_index, &page))) return EFI_NOT_FOUND;
  for (UINTN i = 0; i < page->control_count; ++i) {
    const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                  page->ControlOffsets()[i]);
    const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
    if (op == nullptr || !IsIfrQuestion(IfrOpCode(op)) ||
        IfrOpCode(op) == EFI_IFR_RESET_BUTTON_OP || control->question_id != question_id) {
      continue;
    }
    *index = i;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

UINTN GetValueWidth(const uint8_t* op) {
  if (op == nullptr) return 0;
  if (IfrOpCode(op) != EFI_IFR_ORDERED_LIST_OP) return GetStorageWidth(op);
  // An ordered list's element width is the type of its first option.
  UINTN element = 1;
  const size_t length = IfrScopeLength(op, IfrAreaEnd(op));
  for (const uint8_t* nested = IfrNext(op); nested < op + length && IfrLength(nested) != 0;
       nested = IfrNext(nested)) {
    if (IfrOpCode(nested) == EFI_IFR_ONE_OF_OPTION_OP) {
      const UINTN width = IfrTypeWidth(IfrU8(nested, offsetof(EFI_IFR_ONE_OF_OPTION, type)));
      element = width != 0 ? width : 1;
      break;
    }
  }
  return element * IfrU8(op, offsetof(EFI_IFR_ORDERED_LIST, max_containers));
}
