#include "browser/engine/forms_package_check.h"

#include "browser/engine/ifr_opcode.h"
#include "browser/engine/setup_data_records.h"

namespace {

constexpr size_t kNumericLimitCount = 3;  // minimum, maximum, step

// The length below which an opcode cannot hold its record; 2 for opcodes of a header alone.
size_t MinimumLength(const uint8_t* op) {
  switch (IfrOpCode(op)) {
    case EFI_IFR_FORM_SET_OP:
      return sizeof(EFI_IFR_FORM_SET) +
             sizeof(EFI_GUID) *
                 (IfrU8(op, offsetof(EFI_IFR_FORM_SET, flags)) & kFormSetClassGuidCountMask);
    case EFI_IFR_FORM_OP:
      return sizeof(EFI_IFR_FORM);
    case EFI_IFR_FORM_MAP_OP:
      return sizeof(EFI_IFR_FORM_MAP);
    case EFI_IFR_SUBTITLE_OP:
      return sizeof(EFI_IFR_SUBTITLE);
    case EFI_IFR_TEXT_OP:
      return sizeof(EFI_IFR_TEXT);
    case EFI_IFR_IMAGE_OP:
    case EFI_IFR_ANIMATION_OP:
    case EFI_IFR_VARSTORE_DEVICE_OP:
    case EFI_IFR_QUESTION_REF1_OP:
    case EFI_IFR_STRING_REF1_OP:
    case EFI_IFR_UINT16_OP:
    case EFI_IFR_INCONSISTENT_IF_OP:
    case EFI_IFR_NO_SUBMIT_IF_OP:
      return 4;
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      return kIfrNumericLimitsOffset +
             kNumericLimitCount *
                 (size_t{1} << (IfrU8(op, kIfrQuestionBodyOffset) & EFI_IFR_NUMERIC_SIZE));
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
      return sizeof(EFI_IFR_CHECKBOX);
    case EFI_IFR_PASSWORD_OP:
      return sizeof(EFI_IFR_PASSWORD);
    case EFI_IFR_STRING_OP:
      return sizeof(EFI_IFR_STRING);
    case EFI_IFR_ORDERED_LIST_OP:
      return sizeof(EFI_IFR_ORDERED_LIST);
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_REF_OP:
      return sizeof(EFI_IFR_REF5);
    case EFI_IFR_RESET_BUTTON_OP:
      return sizeof(EFI_IFR_RESET_BUTTON);
    case EFI_IFR_ONE_OF_OPTION_OP:
      return kIfrOptionValueOffset + IfrTypeWidth(IfrU8(op, offsetof(EFI_IFR_ONE_OF_OPTION, type)));
    case EFI_IFR_DEFAULT_OP:
      // A default with its scope open holds an expression instead of a value.
      return IfrOpensScope(op) ? kIfrDefaultValueOffset
                               : kIfrDefaultValueOffset +
                                     IfrTypeWidth(IfrU8(op, offsetof(EFI_IFR_DEFAULT, type)));
    case EFI_IFR_VARSTORE_OP:
      return sizeof(EFI_IFR_VARSTORE) + 1;
    case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      return sizeof(EFI_IFR_VARSTORE_NAME_VALUE);
    case EFI_IFR_VARSTORE_EFI_OP:
      return sizeof(EFI_IFR_VARSTORE_EFI) + 1;
    case EFI_IFR_DEFAULTSTORE_OP:
    case EFI_IFR_EQ_ID_VAL_OP:
    case EFI_IFR_EQ_ID_ID_OP:
    case EFI_IFR_UINT32_OP:
      return 6;
    case EFI_IFR_EQ_ID_VAL_LIST_OP:
      return sizeof(EFI_IFR_EQ_ID_VAL_LIST) +
             sizeof(uint16_t) * IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL_LIST, list_length));
    case EFI_IFR_GUID_OP:
    case EFI_IFR_REFRESH_ID_OP:
    case EFI_IFR_MATCH2_OP:
    case EFI_IFR_SECURITY_OP:
      return sizeof(EFI_IFR_GUID);
    case EFI_IFR_WARNING_IF_OP:
      return sizeof(EFI_IFR_WARNING_IF);
    case EFI_IFR_REFRESH_OP:
    case EFI_IFR_RULE_OP:
    case EFI_IFR_RULE_REF_OP:
    case EFI_IFR_UINT8_OP:
    case EFI_IFR_TO_STRING_OP:
    case EFI_IFR_FIND_OP:
    case EFI_IFR_SPAN_OP:
      return 3;
    case EFI_IFR_UINT64_OP:
      return sizeof(EFI_IFR_UINT64);
    case EFI_IFR_GET_OP:
    case EFI_IFR_SET_OP:
      return sizeof(EFI_IFR_GET);
    default:
      return sizeof(EFI_IFR_OP_HEADER);
  }
}

// A store's ASCII name must end inside its opcode and fit a variable record's name field.
bool HasBoundedName(const uint8_t* op, size_t name_offset) {
  const size_t length = IfrLength(op);
  for (size_t i = name_offset; i < length; ++i) {
    if (op[i] == 0) return i - name_offset < kVariableNameCharacters;
  }
  return false;
}

bool IsSound(const uint8_t* op) {
  if (IfrLength(op) < MinimumLength(op)) return false;
  switch (IfrOpCode(op)) {
    case EFI_IFR_VARSTORE_OP:
      return HasBoundedName(op, sizeof(EFI_IFR_VARSTORE));
    case EFI_IFR_VARSTORE_EFI_OP:
      return HasBoundedName(op, sizeof(EFI_IFR_VARSTORE_EFI));
    case EFI_IFR_END_OP:
      return !IfrOpensScope(op);
    default:
      return true;
  }
}

struct OPEN_SCOPE {
  bool question;
  size_t defaults;
};

}  // namespace

bool IsValidFormsPackage(ByteSpan package) {
  ByteReader reader(package);
  const uint32_t header = reader.Le32();
  if (reader.Failed() || (header & 0xFFFFFF) != package.size() ||
      (header >> 24) != EFI_HII_PACKAGE_FORMS) {
    return false;
  }
  OPEN_SCOPE scopes[kMaxIfrScopeDepth] = {};
  size_t depth = 0;
  while (!reader.AtEnd()) {
    const size_t at = reader.Position();
    if (reader.Remaining() < sizeof(EFI_IFR_OP_HEADER)) return false;
    const uint8_t* op = package.data() + at;
    if (IfrLength(op) < sizeof(EFI_IFR_OP_HEADER) || IfrLength(op) > reader.Remaining() ||
        !IsSound(op)) {
      return false;
    }
    reader.Skip(IfrLength(op));
    if (IfrOpCode(op) == EFI_IFR_DEFAULT_OP) {
      // The default belongs to the innermost question around it.
      for (size_t i = depth; i > 0; --i) {
        if (!scopes[i - 1].question) continue;
        if (++scopes[i - 1].defaults > kMaxQuestionDefaults) return false;
        break;
      }
    }
    if (IfrOpCode(op) == EFI_IFR_END_OP) {
      if (depth == 0) return false;
      --depth;
    }
    if (IfrOpensScope(op)) {
      if (depth == kMaxIfrScopeDepth) return false;
      scopes[depth++] = {IsIfrQuestion(IfrOpCode(op)), 0};
    }
  }
  return depth == 0;
}
