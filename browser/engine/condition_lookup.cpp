#include "browser/engine/condition_lookup.h"

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/setup_data.h"

namespace {

bool IsEquality(uint8_t op_code) {
  return op_code == EFI_IFR_EQ_ID_VAL_OP || op_code == EFI_IFR_EQ_ID_VAL_LIST_OP;
}

bool IsSuppressOrGrayOut(const uint8_t* op) {
  return op != nullptr &&
         (IfrOpCode(op) == EFI_IFR_SUPPRESS_IF_OP || IfrOpCode(op) == EFI_IFR_GRAY_OUT_IF_OP);
}

const CONTROL_RECORD* ControlAt(uint32_t offset) {
  return reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area + offset);
}

// The slot of the first question with that id on the page, 0 when none.
UINTN SlotOnPage(const PAGE_RECORD* page, EFI_QUESTION_ID question_id) {
  for (UINTN i = 0; i < page->control_count; ++i) {
    const CONTROL_RECORD* control = ControlAt(page->ControlOffsets()[i]);
    if (control->question_opcode != 0 && control->question_id == question_id) {
      return control->variable_slot;
    }
  }
  return 0;
}

// The slot of the question that `condition` compares directly: suppress-if or gray-out-if,
// an optional NOT, then an equality.
UINTN QuestionOfCondition(const CONTROL_RECORD* control, const uint8_t* condition) {
  if (!IsSuppressOrGrayOut(condition)) return 0;
  const uint8_t* end = condition + GetConditionLength(condition);
  const uint8_t* op = IfrNext(condition);
  if (op < end && IfrOpCode(op) == EFI_IFR_NOT_OP) op = IfrNext(op);
  if (op >= end || !IsEquality(IfrOpCode(op))) return 0;
  const uint16_t question_id = IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL, question_id));
  PAGE_RECORD* page = nullptr;
  if (!EFI_ERROR(GetPageRecord(control->page_index, &page))) {
    const UINTN slot = SlotOnPage(page, question_id);
    if (slot != 0) return slot;
  }
  for (UINTN index = 0; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
    if (index == control->page_index || page->hii_handle != control->hii_handle) continue;
    const UINTN slot = SlotOnPage(page, question_id);
    if (slot != 0) return slot;
  }
  return 0;
}

// The first equality inside a suppress-if or gray-out-if, before its scope closes.
const uint8_t* FirstEquality(const uint8_t* condition) {
  if (!IsSuppressOrGrayOut(condition)) return nullptr;
  const uint8_t* end = condition + GetConditionLength(condition);
  for (const uint8_t* op = IfrNext(condition); op < end; op = IfrNext(op)) {
    if (IsEquality(IfrOpCode(op))) return op;
  }
  return nullptr;
}

const VARIABLE_KEYED_RECORD* KeyedRecordFor(UINTN slot) {
  const VARIABLE_RECORD* variable = GetVariableRecord(slot);
  const OFFSET_LIST* list = gSetupTables.variable_keyed_list;
  if (variable == nullptr || list == nullptr) return nullptr;
  for (uint32_t i = 0; i < list->count; ++i) {
    const auto* record = reinterpret_cast<const VARIABLE_KEYED_RECORD*>(
        reinterpret_cast<const uint8_t*>(list) + list->Offsets()[i]);
    if (record->guid == variable->guid) return record;
  }
  return nullptr;
}

}  // namespace

uint16_t GetSuppressIfTestValue(const uint8_t* condition, const uint8_t* question) {
  if (condition == nullptr || question == nullptr || condition >= question) {
    return kNoSuppressIfValue;
  }
  const uint8_t* last = nullptr;
  for (const uint8_t* op = condition; op < question; op = IfrNext(op)) {
    if (IfrOpCode(op) == EFI_IFR_SUPPRESS_IF_OP) last = op;
  }
  if (last == nullptr) return kNoSuppressIfValue;
  for (const uint8_t* op = IfrNext(last); op < question; op = IfrNext(op)) {
    if (IfrOpCode(op) == EFI_IFR_EQ_ID_VAL_OP)
      return IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL, value));
  }
  return kNoSuppressIfValue;
}

UINTN FindConditionQuestion(const CONTROL_RECORD* control) {
  return QuestionOfCondition(control, reinterpret_cast<const uint8_t*>(control->condition_opcode));
}

const uint8_t* FindConditionVariableEntry(const CONTROL_RECORD* control, UINTN* slot,
                                          const VARIABLE_KEYED_RECORD** entry) {
  const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
  const auto* condition = reinterpret_cast<const uint8_t*>(control->condition_opcode);
  while (condition != nullptr && question != nullptr && condition < question) {
    const uint8_t* equality = FirstEquality(condition);
    if (equality != nullptr) {
      const VARIABLE_KEYED_RECORD* record = KeyedRecordFor(*slot);
      if (record != nullptr) {
        *entry = record;
        return equality;
      }
    }
    const UINTN length = GetConditionLength(condition);
    if (length == 0) break;
    condition += length;
    if (condition >= question) break;
    *slot = QuestionOfCondition(control, condition);
  }
  return nullptr;
}

uint16_t GetConditionVariable(const CONTROL_RECORD* control, const VARIABLE_KEYED_RECORD** entry) {
  // A caller that wants only the value passes no entry.
  const VARIABLE_KEYED_RECORD* unused = nullptr;
  UINTN slot = FindConditionQuestion(control);
  const uint8_t* equality =
      FindConditionVariableEntry(control, &slot, entry != nullptr ? entry : &unused);
  if (equality == nullptr) return kNoConditionValue;
  return IfrOpCode(equality) == EFI_IFR_EQ_ID_VAL_OP
             ? IfrU16(equality, offsetof(EFI_IFR_EQ_ID_VAL, value))
             : IfrU16(equality, sizeof(EFI_IFR_EQ_ID_VAL_LIST));
}

const uint8_t* GetConditionQuestionRef(const CONTROL_RECORD* control, UINTN* slot) {
  *slot = control->variable_slot;
  const VARIABLE_KEYED_RECORD* entry = nullptr;
  return FindConditionVariableEntry(control, slot, &entry);
}
