#include "browser/engine/option_list.h"

#include <cstring>

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/string_tokens.h"

namespace {

constexpr UINTN kInitialOptions = 10;
constexpr UINTN kCheckboxOptions = 2;
constexpr UINTN kOptionGrowth = 10;

// An option's value by its type: 16, 32 or 64 bits for types 1 to 3, else 8 bits.
UINTN OptionWidth(uint8_t type) {
  switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_16:
      return sizeof(uint16_t);
    case EFI_IFR_TYPE_NUM_SIZE_32:
      return sizeof(uint32_t);
    case EFI_IFR_TYPE_NUM_SIZE_64:
      return sizeof(uint64_t);
    default:
      return sizeof(uint8_t);
  }
}

bool Suppresses(const CONTROL_RECORD* control, const uint8_t* suppress_if) {
  CONTROL_RECORD copy = *control;
  copy.condition_opcode = reinterpret_cast<uint64_t>(suppress_if);
  EXPRESSION_VALUE result = {};
  UINTN consumed = 0;
  return !EFI_ERROR(EvaluateCondition(&copy, &result, &consumed)) &&
         result.type == EFI_IFR_TYPE_BOOLEAN && (result.value & 1) != 0;
}

// Calls `visit(option)` for each option of the question's scope that no suppress-if inside the
// question hides, until it returns false.
template <typename Visit>
void ForEachShownOption(const CONTROL_RECORD* control, Visit visit) {
  const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (!IfrOpensScope(question)) return;
  const uint8_t* end = question + IfrScopeLength(question, IfrAreaEnd(question));
  for (const uint8_t* op = IfrNext(question); op < end;) {
    if (IfrOpCode(op) == EFI_IFR_SUPPRESS_IF_OP && Suppresses(control, op)) {
      const size_t length = IfrScopeLength(op, end);
      op = length == 0 ? end : op + length;
      continue;
    }
    if (IfrOpCode(op) == EFI_IFR_ONE_OF_OPTION_OP && !visit(op)) return;
    op = IfrNext(op);
  }
}

bool Grow(OPTION_LIST* list, UINTN capacity) {
  auto tokens = AllocateZeroedPool<EFI_STRING_ID>(capacity * sizeof(EFI_STRING_ID));
  auto values = AllocateZeroedPool<uint64_t>(capacity * sizeof(uint64_t));
  if (tokens == nullptr || values == nullptr) return false;
  if (list->count != 0) {
    std::memcpy(tokens.get(), list->tokens.get(), list->count * sizeof(EFI_STRING_ID));
    std::memcpy(values.get(), list->values.get(), list->count * sizeof(uint64_t));
  }
  list->tokens = std::move(tokens);
  list->values = std::move(values);
  return true;
}

}  // namespace

EFI_STATUS GetOptionList(const CONTROL_RECORD* control, OPTION_LIST* list) {
  *list = OPTION_LIST{};
  const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (question == nullptr) return EFI_INVALID_PARAMETER;
  if ((IfrU8(question, kIfrQuestionFlagsOffset) & EFI_IFR_FLAG_CALLBACK) != 0) {
    list->interactive = true;
    list->question_id = IfrU16(question, kIfrQuestionIdOffset);
  }
  if (IfrOpCode(question) == EFI_IFR_CHECKBOX_OP) {
    if (!Grow(list, kCheckboxOptions)) return EFI_OUT_OF_RESOURCES;
    list->handle = gEngineHiiHandle;
    list->tokens.get()[0] = kStrDisabled;
    list->values.get()[0] = 0;
    list->tokens.get()[1] = kStrEnabled;
    list->values.get()[1] = 1;
    list->count = kCheckboxOptions;
    return EFI_SUCCESS;
  }
  list->handle = reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle);
  UINTN capacity = kInitialOptions;
  if (!Grow(list, capacity)) return EFI_OUT_OF_RESOURCES;
  bool failed = false;
  ForEachShownOption(control, [&](const uint8_t* option) {
    if (list->count == capacity) {
      capacity += kOptionGrowth;
      if (!Grow(list, capacity)) {
        failed = true;
        return false;
      }
    }
    const uint8_t type = IfrU8(option, offsetof(EFI_IFR_ONE_OF_OPTION, type));
    list->tokens.get()[list->count] = IfrU16(option, offsetof(EFI_IFR_ONE_OF_OPTION, option));
    list->values.get()[list->count] = IfrField(option, kIfrOptionValueOffset, OptionWidth(type));
    ++list->count;
    return true;
  });
  return failed ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS GetOptionValueType(const CONTROL_RECORD* control, uint8_t* type, UINTN* width) {
  if (control->question_opcode == 0) return EFI_INVALID_PARAMETER;
  bool found = false;
  ForEachShownOption(control, [&](const uint8_t* option) {
    const uint8_t option_type = IfrU8(option, offsetof(EFI_IFR_ONE_OF_OPTION, type));
    *width = OptionWidth(option_type);
    *type = option_type <= EFI_IFR_TYPE_NUM_SIZE_64 ? option_type : EFI_IFR_TYPE_NUM_SIZE_8;
    found = true;
    return false;
  });
  return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

uint8_t* DetachControlIfr(UINTN room, CONTROL_RECORD* control, uint8_t** buffer) {
  const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
  const auto* condition = reinterpret_cast<const uint8_t*>(control->condition_opcode);
  *buffer = nullptr;
  if (question == nullptr) return nullptr;
  const UINTN prefix =
      condition != nullptr && condition < question ? static_cast<UINTN>(question - condition) : 0;
  const UINTN size = prefix + IfrLength(question) + room;
  auto* copy = static_cast<uint8_t*>(AllocZeroedBuffer(size));
  if (copy == nullptr) return nullptr;
  AddIfrArea(copy, size);
  if (prefix != 0) std::memcpy(copy, condition, prefix);
  std::memcpy(copy + prefix, question, IfrLength(question));
  if (prefix != 0) control->condition_opcode = reinterpret_cast<uint64_t>(copy);
  control->question_opcode = reinterpret_cast<uint64_t>(copy + prefix);
  *buffer = copy;
  return copy + prefix + IfrLength(question);
}
