/*
 * Evaluates IFR expressions against the browser's working values on one shared operand stack,
 * gExpressionStack. EvaluateCondition runs conditions and the rules they refer to strictly, where
 * a bad operand ends the expression with an error status; EvaluateCompiledExpression is lenient,
 * can also read and write variable stores, and reports failure as an undefined value. Both step
 * through the opcodes in package order and share the operators in Execute, which pop their
 * operands and push their result. Since evaluations can nest, each notes the stack size on entry
 * as its floor and cuts the stack back to it before returning. Question values come from the
 * page's control records, or from an index across the form set that is rebuilt when the form
 * tables change.
 */
#include "browser/engine/expression_evaluator.h"

#include <map>
#include <utility>

#include "browser/engine/expression_strings.h"
#include "browser/engine/form_table_builders.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/owner_device_path.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/setup_value.h"
#include "uefi/device_path.h"

namespace {

// Values are held in a uint64_t, so wider storage is cut to its first 8 bytes; without the cap a
// read would run past the variable it fills.
constexpr UINTN kMaxValueWidth = sizeof(uint64_t);
// The longest 64-bit number as text, -9223372036854775808, has 20 characters, so there is room for
// it and its terminator.
constexpr UINTN kNumberTextCharacters = 30;
constexpr uint64_t kAllOnes = ~uint64_t{0};
// Multiply, divide and modulo take just this half of their right operand.
constexpr uint64_t kLow32 = 0xFFFFFFFF;
// Keeps a shift count within 0 to 63, as C++ leaves a 64-bit shift by 64 or more undefined. A
// count of 65 therefore shifts by 1.
constexpr uint64_t kShiftMask = 63;
// UEFI numbers its types as the four integer widths, boolean, time, date and then string, so one
// comparison with the date type tells numbers from text. Booleans, times and dates count as
// numeric.
constexpr uint8_t kLastNumericType = EFI_IFR_TYPE_DATE;

// The inconsistent-if or no-submit-if being evaluated: it picks which record stands for the
// question itself.
const uint8_t* gCurrentCondition = nullptr;

// ---- Question look-up ---------------------------------------------------------------------------

CONTROL_RECORD* ControlAt(uint32_t offset) {
  // Offsets are relative to control_area, so a pointer made here is good for as long as that area
  // stays in place.
  return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + offset);
}

bool IsConditionRecord(const CONTROL_RECORD* control) {
  const uint16_t type = control->control_type & kControlTypeMask;
  return type == kControlInconsistentIf || type == kControlNoSubmitIf;
}

// The first control of each question of each form set, in page order, so that a look-up across
// the pages of a form set does not walk the pages of every other form set.
class QuestionIndex {
 public:
  CONTROL_RECORD* Find(uint64_t handle, EFI_QUESTION_ID question_id) {
    // The map holds raw pointers into the form tables, so it has to be rebuilt before use once the
    // tables' generation or their page list has changed.
    if (generation_ != gFormTablesGeneration || list_ != gSetupTables.page_list) Rebuild();
    const auto found = first_.find({handle, question_id});
    return found == first_.end() ? nullptr : found->second;
  }

 private:
  void Rebuild() {
    first_.clear();
    generation_ = gFormTablesGeneration;
    list_ = gSetupTables.page_list;
    PAGE_RECORD* page = nullptr;
    // There is no page count to go by: the walk ends at the first index for which GetPageRecord
    // fails.
    for (UINTN index = 0; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
      for (UINTN i = 0; i < page->control_count; ++i) {
        CONTROL_RECORD* control = ControlAt(page->ControlOffsets()[i]);
        // A rule keeps its rule id in question_id, so rule 5 would otherwise hide question 5 of
        // the same form set.
        if ((control->control_type & kControlTypeMask) == kControlRule) continue;
        // insert leaves an existing entry alone, so when an id occurs on several pages or in
        // several records, the first in page order stays.
        first_.insert({{control->hii_handle, control->question_id}, control});
      }
    }
  }

  std::map<std::pair<uint64_t, EFI_QUESTION_ID>, CONTROL_RECORD*> first_;
  // With the null list_ below, this makes the first Find after the tables exist build the map.
  UINTN generation_ = ~UINTN{0};
  const OFFSET_LIST* list_ = nullptr;
};
QuestionIndex gQuestionIndex;

// The record of a question on the page, else on any page of its form set; rules are never
// questions.
CONTROL_RECORD* FindQuestion(EFI_QUESTION_ID question_id, const PAGE_RECORD* page) {
  for (UINTN i = 0; i < page->control_count; ++i) {
    CONTROL_RECORD* control = ControlAt(page->ControlOffsets()[i]);
    if (control->question_id != question_id ||
        (control->control_type & kControlTypeMask) == kControlRule) {
      continue;
    }
    // Outside an inconsistent-if or no-submit-if, condition records are passed over and the
    // question's own record is found. Inside one, the sole match on the page is the record whose
    // opcode is the very condition being evaluated; its caller then goes from that record to the
    // question. Other questions do not match here during such a condition, even if they are on
    // this page, and come from the index below.
    if (gCurrentCondition == nullptr
            ? !IsConditionRecord(control)
            : IsConditionRecord(control) &&
                  control->condition_opcode == reinterpret_cast<uint64_t>(gCurrentCondition)) {
      return control;
    }
  }
  // The index does not filter condition records out, which is why ResolveQuestion tests what it
  // gets back.
  return gQuestionIndex.Find(page->hii_handle, question_id);
}

bool ConditionUsesThis(const uint8_t* condition) {
  // The length is 0 for a null pointer or an opcode that is no condition, and the answer is then
  // false. The scan covers the condition's own bytes and does not follow rule references, so a
  // THIS inside a rule is not seen.
  const UINTN length = GetConditionLength(condition);
  for (const uint8_t* op = condition; op < condition + length; op = IfrNext(op)) {
    if (IfrOpCode(op) == EFI_IFR_THIS_OP) return true;
  }
  return false;
}

// The question that an inconsistent-if or no-submit-if record stands for: the nearest control
// before it on its page that is not such a record.
const CONTROL_RECORD* QuestionOfConditionRecord(const CONTROL_RECORD* record) {
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(record->page_index, &page))) return nullptr;
  const CONTROL_RECORD* question = nullptr;
  for (UINTN i = 0; i < page->control_count; ++i) {
    const CONTROL_RECORD* control = ControlAt(page->ControlOffsets()[i]);
    // Records are matched by address, so the argument has to be the table's own record and not a
    // copy. With controls Q1, N1, N2, Q2, where N1 and N2 are condition records, both N1 and N2
    // lead to Q1. A condition record that comes first on its page gives null.
    if (control == record) return question;
    if (!IsConditionRecord(control)) question = control;
  }
  return nullptr;
}

// Callers set *value to 0 beforehand and make sure that question_opcode is not 0. The read fills
// just the low `width` bytes, so the preset zero extends a narrow value: a one-byte 0x7F becomes
// 0x7F in 64 bits. A question without storage leaves that 0 in place and still succeeds, as does a
// read that ends with EFI_INVALID_PARAMETER.
EFI_STATUS ReadControlValue(const CONTROL_RECORD* control, uint64_t* value) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  UINTN width = GetStorageWidth(op);
  if (width > kMaxValueWidth) width = kMaxValueWidth;
  if (width == 0) return EFI_SUCCESS;
  EFI_STATUS status =
      GetSetupValue(control->variable_slot, GetVariableOffset(control), width, value, false);
  return status == EFI_INVALID_PARAMETER ? EFI_SUCCESS : status;
}

// ---- Values -------------------------------------------------------------------------------------

EXPRESSION_VALUE Boolean(bool value) { return {EFI_IFR_TYPE_BOOLEAN, value ? 1u : 0u}; }
EXPRESSION_VALUE Number(uint8_t type, uint64_t value) { return {type, value}; }
bool IsNumeric(const EXPRESSION_VALUE& v) { return v.type <= kLastNumericType; }

// What the operators of one walk share. `control` supplies the form set handle, the page and the
// question that THIS means, and it may be a temporary copy made for a rule.
struct EVALUATION {
  const CONTROL_RECORD* control;
  UINTN base;  // operands below this belong to an outer evaluation
  // 0 for the expression itself and one more for each rule reference that led here; EvaluateRule
  // limits it.
  UINTN rule_depth;
};

// Passes the floor on together with the control, because the string operators take their operands
// from the same stack.
STRING_OPERANDS Operands(const EVALUATION& e) { return {e.control, e.base}; }

EFI_STATUS Pop(EVALUATION& e, EXPRESSION_VALUE* value) {
  // Keeps an expression with too few operands from eating those of the expression that referred to
  // it. If three operands were on the stack when a rule began, its base is 3, and an ADD with
  // nothing pushed before it fails here with the three intact.
  if (gExpressionStack.Size() <= e.base) return EFI_INVALID_PARAMETER;
  return PopExpressionValue(value);
}

EFI_STATUS PopBoolean(EVALUATION& e, bool* value) {
  EXPRESSION_VALUE v = {};
  const EFI_STATUS status = Pop(e, &v);
  if (EFI_ERROR(status)) return status;
  // The type has to be boolean: a number 1 is refused, so AND, OR and NOT do not take plain
  // numbers as truth values.
  if (v.type != EFI_IFR_TYPE_BOOLEAN) return EFI_INVALID_PARAMETER;
  *value = (v.value & 1) != 0;
  return EFI_SUCCESS;
}

// A string value on the stack is a string token and not the text, so new text must first be added
// to the form set's strings. The handle has to be the one that StringOf later uses to read the
// token back.
EFI_STATUS NewString(const CONTROL_RECORD* control, const CHAR16* text, EXPRESSION_VALUE* value) {
  const EFI_STRING_ID token =
      AddOrUpdateString(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle), text);
  if (token == kStringWriteFailed) return EFI_OUT_OF_RESOURCES;
  *value = Number(EFI_IFR_TYPE_STRING, token);
  return EFI_SUCCESS;
}

// The control whose value a question id gives on the page (EFI_NOT_FOUND without the page; null
// for a question that is not found). For an inconsistent-if or no-submit-if that refers to THIS,
// the question around it, and *stands_for is set.
EFI_STATUS ResolveQuestion(EFI_QUESTION_ID question_id, UINTN page_index,
                           const CONTROL_RECORD** control, bool* stands_for) {
  *control = nullptr;
  *stands_for = false;
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(page_index, &page))) return EFI_NOT_FOUND;
  const CONTROL_RECORD* found = FindQuestion(question_id, page);
  if (found != nullptr && IsConditionRecord(found)) {
    // A condition that gets at its own question by id, with no THIS anywhere in its scope, ends
    // here with EFI_UNSUPPORTED.
    if (!ConditionUsesThis(reinterpret_cast<const uint8_t*>(found->condition_opcode))) {
      return EFI_UNSUPPORTED;
    }
    // This can turn out null, when no ordinary control comes before the record; callers treat that
    // like a question that was not found.
    found = QuestionOfConditionRecord(found);
    *stands_for = true;
  }
  *control = found;
  return EFI_SUCCESS;
}

// The text of a string question, as a new string of the form set; EFI_NOT_STARTED when empty.
EFI_STATUS StringQuestionValue(const EVALUATION& e, const CONTROL_RECORD* question,
                               EXPRESSION_VALUE* value) {
  const UINTN width = GetStorageWidth(reinterpret_cast<const uint8_t*>(question->question_opcode));
  // The extra zeroed character terminates the text even when it fills the whole storage of the
  // question.
  PoolPtr<CHAR16> text(static_cast<CHAR16*>(AllocZeroedBuffer(width + sizeof(CHAR16))));
  if (text == nullptr) return EFI_OUT_OF_RESOURCES;
  // The status is not used: a read that leaves the buffer zeroed looks like an empty string and
  // ends as EFI_NOT_STARTED below.
  GetSetupValue(question->variable_slot, GetVariableOffset(question), width, text.get(), false);
  if (text.get()[0] == 0) return EFI_NOT_STARTED;
  return NewString(e.control, text.get(), value);
}

EFI_STATUS QuestionValue(EVALUATION& e, EFI_QUESTION_ID question_id, EXPRESSION_VALUE* value) {
  const CONTROL_RECORD* question = nullptr;
  bool stands_for = false;
  *value = Number(EFI_IFR_TYPE_NUM_SIZE_64, 0);
  EFI_STATUS status = ResolveQuestion(question_id, e.control->page_index, &question, &stands_for);
  // A question that is not found, or has no opcode, counts as a 64-bit 0 with success. An
  // EQ_ID_VAL that compares a missing question with 0 is therefore true, while a page that is not
  // found is an error.
  if (EFI_ERROR(status) || question == nullptr || question->question_opcode == 0) return status;
  const auto* op = reinterpret_cast<const uint8_t*>(question->question_opcode);
  // Text is given just for a question reached through its condition record. A string question
  // reached in the ordinary way falls through and yields its first 8 bytes as a number.
  if (stands_for && IfrOpCode(op) == EFI_IFR_STRING_OP) {
    return StringQuestionValue(e, question, value);
  }
  uint64_t number = 0;
  status = ReadControlValue(question, &number);
  *value = Number(EFI_IFR_TYPE_NUM_SIZE_64, number);
  return status;
}

// The callers own the returned buffer, hold it in a PoolPtr and test it for null. The value must
// already be known to be a string, since its low 16 bits are taken as the token.
CHAR16* StringOf(const CONTROL_RECORD* control, const EXPRESSION_VALUE& value) {
  return GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle),
                      static_cast<EFI_STRING_ID>(value.value), nullptr);
}

// All arithmetic is unsigned 64-bit and wraps: 3 - 5 gives 0xFFFFFFFFFFFFFFFE. On an error *result
// is left as it was.
EFI_STATUS Arithmetic(uint8_t op_code, uint64_t left, uint64_t right, uint64_t* result) {
  const uint64_t low_right = right & kLow32;
  switch (op_code) {
    case EFI_IFR_BITWISE_AND_OP:
      *result = left & right;
      return EFI_SUCCESS;
    case EFI_IFR_BITWISE_OR_OP:
      *result = left | right;
      return EFI_SUCCESS;
    case EFI_IFR_SHIFT_LEFT_OP:
      *result = left << (right & kShiftMask);
      return EFI_SUCCESS;
    case EFI_IFR_SHIFT_RIGHT_OP:
      *result = left >> (right & kShiftMask);
      return EFI_SUCCESS;
    case EFI_IFR_ADD_OP:
      *result = left + right;
      return EFI_SUCCESS;
    case EFI_IFR_SUBTRACT_OP:
      *result = left - right;
      return EFI_SUCCESS;
    // Just the right operand is narrowed: 3 times 0x100000002 gives 6, while the left operand
    // counts in full.
    case EFI_IFR_MULTIPLY_OP:
      *result = left * low_right;
      return EFI_SUCCESS;
    // The divisor is the low half of the right operand, so 0x100000000 also counts as a divisor of
    // 0.
    case EFI_IFR_DIVIDE_OP:
    case EFI_IFR_MODULO_OP:
      // A divisor of 0 leaves the expression without a value.
      if (low_right == 0) return EFI_INVALID_PARAMETER;
      *result = op_code == EFI_IFR_DIVIDE_OP ? left / low_right : left % low_right;
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

bool CompareResult(uint8_t op_code, int order) {
  switch (op_code) {
    case EFI_IFR_EQUAL_OP:
      return order == 0;
    case EFI_IFR_NOT_EQUAL_OP:
      return order != 0;
    case EFI_IFR_GREATER_THAN_OP:
      return order > 0;
    case EFI_IFR_GREATER_EQUAL_OP:
      return order >= 0;
    case EFI_IFR_LESS_THAN_OP:
      return order < 0;
    // Stands for less-or-equal, so callers must pass none but the six comparison opcodes. `order`
    // matters by its sign alone.
    default:
      return order <= 0;
  }
}

// The root page of the form set whose owner's device path, as text, is `path_text`. Pages of
// one form set share a handle; two form sets with that path are an error.
EFI_STATUS PageOfDevicePath(const CHAR16* path_text, UINTN* page_index) {
  uint64_t found_handle = 0;
  PAGE_RECORD* page = nullptr;
  for (UINTN index = 1; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
    // Beside child pages and form sets that are gone, this skips further root pages of the form
    // set already matched; they would otherwise count as a second match. found_handle starts at 0,
    // so pages without a handle are skipped too.
    if (page->parent_page != 0 || page->hii_handle == kFormSetAbsent ||
        page->hii_handle == kFormSetWithdrawn || page->hii_handle == found_handle) {
      continue;
    }
    const PoolPtr<CHAR16> text(
        GetOwnerDevicePathText(reinterpret_cast<EFI_HII_HANDLE>(page->hii_handle)));
    // The lengths are compared first because the bounded comparison alone would accept a longer
    // path that merely begins with path_text, such as that of a child device.
    if (text == nullptr || WideLength(text.get()) != WideLength(path_text) ||
        CompareStringN(text.get(), path_text, WideLength(path_text)) != 0) {
      continue;
    }
    // The search goes on after a match in order to notice a second one. *page_index then still
    // holds the first match, so callers must go by the status.
    if (found_handle != 0) return EFI_INVALID_PARAMETER;
    found_handle = page->hii_handle;
    *page_index = index;
  }
  return found_handle == 0 ? EFI_NOT_FOUND : EFI_SUCCESS;
}

// The page on which QUESTION_REF3 looks its question up: that of the form set it names, that
// of the device path it names, else the control's own.
EFI_STATUS QuestionRef3Page(const uint8_t* op, const CONTROL_RECORD* control, UINTN* page_index) {
  *page_index = control->page_index;
  // A form set GUID takes precedence: the device path is looked at when the GUID is all zero, and
  // with neither given the control's own page stands.
  const EFI_GUID formset = IfrGuid(op, offsetof(EFI_IFR_QUESTION_REF3_3, guid));
  if (!(formset == EFI_GUID{})) return FindPageOfFormSet(formset, page_index);
  const EFI_STRING_ID path_token = IfrU16(op, offsetof(EFI_IFR_QUESTION_REF3_2, device_path));
  if (path_token == 0) return EFI_SUCCESS;
  const PoolPtr<CHAR16> path_text(
      GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle), path_token, nullptr));
  if (path_text == nullptr) return EFI_NOT_FOUND;
  return PageOfDevicePath(path_text.get(), page_index);
}

// Declared ahead because it and EvaluateRule call each other, one level deeper per rule reference.
// *consumed receives the length of the expression in bytes, counted from `start`.
EFI_STATUS EvaluateFrom(const CONTROL_RECORD* control, const uint8_t* start, UINTN rule_depth,
                        EXPRESSION_VALUE* result, UINTN* consumed);

// The rules already evaluated within one evaluation, by rule and depth, with their outcome. A
// rule may be referred to many times over (a rule that refers four times to the next, a few
// levels deep, would otherwise be evaluated millions of times); nothing that a rule reads
// changes during one evaluation, except through a SET of a compiled expression, which forgets
// them. The depth is part of the key because a chain that is too deep fails from one depth and
// not from a shallower one.
struct RULE_OUTCOME {
  // Failures are remembered as well, so a rule that fails is not run again for each reference to
  // it.
  EFI_STATUS status;
  EXPRESSION_VALUE value;
};
std::map<std::pair<const CONTROL_RECORD*, UINTN>, RULE_OUTCOME> gRuleOutcomes;
// Raised by the two entry points alone; rule references go straight to EvaluateFrom and share the
// outcomes of the evaluation they belong to.
UINTN gEvaluationNesting = 0;

// One evaluation, from its start to its result; rule outcomes live as long as the outermost.
class CEvaluationScope {
 public:
  CEvaluationScope() {
    // Outcomes are keyed by record address, and values may have changed since the last evaluation,
    // so none may be carried over into a new one.
    if (gEvaluationNesting++ == 0) gRuleOutcomes.clear();
  }
  ~CEvaluationScope() {
    if (--gEvaluationNesting == 0) gRuleOutcomes.clear();
  }
  // A copy would lower the nesting count a second time when destroyed, and the outcomes would be
  // cleared in mid-evaluation or not at all.
  CEvaluationScope(const CEvaluationScope&) = delete;
  CEvaluationScope& operator=(const CEvaluationScope&) = delete;
};

EFI_STATUS EvaluateRule(EVALUATION& e, uint8_t rule_id, EXPRESSION_VALUE* value) {
  if (e.rule_depth >= kMaxRuleDepth) return EFI_INVALID_PARAMETER;  // a rule that refers to itself
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(e.control->page_index, &page))) return EFI_NOT_FOUND;
  for (UINTN i = 0; i < page->control_count; ++i) {
    const CONTROL_RECORD* rule = ControlAt(page->ControlOffsets()[i]);
    if ((rule->control_type & kControlTypeMask) != kControlRule || rule->question_id != rule_id) {
      continue;
    }
    // For example, a chain of three rules first entered at kMaxRuleDepth - 3 just fits, but
    // entered one level deeper its last rule is refused; one shared entry would give the wrong
    // outcome to one of them.
    const std::pair<const CONTROL_RECORD*, UINTN> key = {rule, e.rule_depth};
    const auto known = gRuleOutcomes.find(key);
    if (known != gRuleOutcomes.end()) {
      *value = known->second.value;
      return known->second.status;
    }
    // The rule runs on behalf of the control that refers to it: THIS inside it means that
    // control's question, and strings go to that control's form set. Working on a copy leaves the
    // table's record unchanged.
    CONTROL_RECORD copy = *e.control;
    copy.condition_opcode = rule->condition_opcode;
    UINTN length = 0;
    // Rules run in the strict evaluator even when a compiled expression refers to them, and there
    // a GET, SET or MAP ends the walk.
    const EFI_STATUS status =
        EvaluateFrom(&copy, reinterpret_cast<const uint8_t*>(rule->condition_opcode),
                     e.rule_depth + 1, value, &length);
    gRuleOutcomes[key] = {status, *value};
    return status;
  }
  return EFI_NOT_FOUND;  // no rule with that id: the expression has no value
}

EFI_STATUS ExprToString(EVALUATION& e, uint8_t format, EXPRESSION_VALUE* value) {
  EXPRESSION_VALUE operand = {};
  EFI_STATUS status = Pop(e, &operand);
  if (EFI_ERROR(status)) return status;
  CHAR16 text[kNumberTextCharacters] = {};
  // Just the four integer types are formatted as numbers; a time or a date reaches the last branch
  // and is unsupported.
  if (operand.type <= EFI_IFR_TYPE_NUM_SIZE_64) {
    const CHAR16* pattern = format <= EFI_IFR_STRING_SIGNED_DEC      ? u"%ld"
                            : format == EFI_IFR_STRING_LOWERCASE_HEX ? u"%lx"
                            : format == EFI_IFR_STRING_UPPERCASE_HEX ? u"%lX"
                                                                     : nullptr;
    if (pattern == nullptr) return EFI_UNSUPPORTED;
    SPrintWide(text, kNumberTextCharacters, pattern, operand.value);
  } else if (operand.type == EFI_IFR_TYPE_BOOLEAN) {
    SPrintWide(text, kNumberTextCharacters, (operand.value & 1) ? u"True" : u"False");
  } else if (operand.type == EFI_IFR_TYPE_STRING) {
    *value = operand;
    // Text already: the same token goes back and no new string is added.
    return EFI_SUCCESS;
  } else {
    return EFI_UNSUPPORTED;
  }
  return NewString(e.control, text, value);
}

EFI_STATUS ExprToUint(EVALUATION& e, EXPRESSION_VALUE* value) {
  EXPRESSION_VALUE operand = {};
  EFI_STATUS status = Pop(e, &operand);
  if (EFI_ERROR(status)) return status;
  if (operand.type > EFI_IFR_TYPE_STRING) return EFI_UNSUPPORTED;
  // Integers, booleans, times and dates keep their bits and merely become 64-bit numbers.
  if (operand.type != EFI_IFR_TYPE_STRING) {
    *value = Number(EFI_IFR_TYPE_NUM_SIZE_64, operand.value);
    return EFI_SUCCESS;
  }
  const PoolPtr<CHAR16> text(StringOf(e.control, operand));
  if (text == nullptr) return EFI_NOT_FOUND;
  uint64_t number = 0;
  const CHAR16* at = text.get();
  // Looks for the first "0x" or "0X" anywhere in the text. Testing both characters for the
  // terminator keeps at[1] within the string, also when the text is empty.
  for (; at[0] != 0 && at[1] != 0; ++at) {
    if (at[0] == u'0' && (at[1] == u'x' || at[1] == u'X')) break;
  }
  // Without a prefix the loop stopped at the end of the text and the result stays 0, so "25" gives
  // 0. "Size 0x1F KB" gives 31: the digits 1 and F are taken and the space ends the number. Beyond
  // 16 digits the leading ones are shifted out.
  if (at[0] != 0 && at[1] != 0) {
    for (at += 2; *at != 0; ++at) {
      const CHAR16 c = *at;
      const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                        : c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
      if (digit < 0) break;
      number = (number << 4) | static_cast<uint64_t>(digit);
    }
  }
  *value = Number(EFI_IFR_TYPE_NUM_SIZE_64, number);
  return EFI_SUCCESS;
}

EFI_STATUS ToBooleanValue(EVALUATION& e, EXPRESSION_VALUE* value) {
  EXPRESSION_VALUE operand = {};
  EFI_STATUS status = Pop(e, &operand);
  if (EFI_ERROR(status)) return status;
  if (IsNumeric(operand) && operand.type != EFI_IFR_TYPE_BOOLEAN) {
    *value = Boolean(operand.value != 0);
  } else if (operand.type == EFI_IFR_TYPE_STRING) {
    const PoolPtr<CHAR16> text(StringOf(e.control, operand));
    // The counts of 5 and 6 take in the terminator, so "trueish" is not taken for "true". Other
    // text, or a string that cannot be read, becomes a value of type kExpressionNoValue and not an
    // error; a comparison refuses it later.
    const bool is_true = text != nullptr && CompareStringN(text.get(), u"true", 5) == 0;
    const bool is_false = text != nullptr && CompareStringN(text.get(), u"false", 6) == 0;
    *value = is_true || is_false ? Boolean(is_true) : Number(kExpressionNoValue, 0);
  } else {
    *value = operand;
  }
  return EFI_SUCCESS;
}

// Runs one operator. *handled is false for an opcode that ends the walk.
EFI_STATUS Execute(EVALUATION& e, const uint8_t* op, bool* handled) {
  const uint8_t op_code = IfrOpCode(op);
  EXPRESSION_VALUE value = {};
  EXPRESSION_VALUE left = {};
  EXPRESSION_VALUE right = {};
  EFI_STATUS status = EFI_SUCCESS;
  *handled = true;
  // A case leaves a status and a value, and the value is pushed after the switch if the status is
  // no error. What a case computes after a failed pop is thus thrown away, which is why some work
  // out `value` without testing the status first.
  switch (op_code) {
    case EFI_IFR_EQ_ID_VAL_OP: {
      status = QuestionValue(e, IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL, question_id)), &left);
      int order = 0;
      if (!EFI_ERROR(status)) {
        // A string question that yields its text cannot equal a number: the comparison fails and
        // the expression ends, instead of giving false.
        status = CompareExpressionValues(
            left, Number(EFI_IFR_TYPE_NUM_SIZE_16, IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL, value))),
            nullptr, &order);
      }
      value = Boolean(order == 0);
      break;
    }
    case EFI_IFR_EQ_ID_ID_OP: {
      status = QuestionValue(e, IfrU16(op, offsetof(EFI_IFR_EQ_ID_ID, question_id_1)), &left);
      if (!EFI_ERROR(status)) {
        status = QuestionValue(e, IfrU16(op, offsetof(EFI_IFR_EQ_ID_ID, question_id_2)), &right);
      }
      int order = 0;
      if (!EFI_ERROR(status)) status = CompareExpressionValues(left, right, nullptr, &order);
      value = Boolean(order == 0);
      break;
    }
    case EFI_IFR_EQ_ID_VAL_LIST_OP: {
      status = QuestionValue(e, IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL_LIST, question_id)), &left);
      const UINTN count = IfrU16(op, offsetof(EFI_IFR_EQ_ID_VAL_LIST, list_length));
      bool found = false;
      for (UINTN i = 0; i < count && !found; ++i) {
        // The list follows the fixed part of the opcode. Just the low 16 bits of the question's
        // value are compared, so a stored 0x10005 matches an entry of 5, whereas EQ_ID_VAL above
        // compares the full 64 bits.
        found = static_cast<uint16_t>(left.value) ==
                IfrU16(op, sizeof(EFI_IFR_EQ_ID_VAL_LIST) + i * sizeof(uint16_t));
      }
      value = Boolean(found);
      break;
    }
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP: {
      bool a = false;
      bool b = false;
      // Both operands are popped whatever the first one says; stopping early would leave the other
      // on the stack and upset the operators that follow.
      status = PopBoolean(e, &b);
      if (!EFI_ERROR(status)) status = PopBoolean(e, &a);
      value = Boolean(op_code == EFI_IFR_AND_OP ? a && b : a || b);
      break;
    }
    case EFI_IFR_NOT_OP: {
      bool a = false;
      status = PopBoolean(e, &a);
      value = Boolean(!a);
      break;
    }
    case EFI_IFR_VERSION_OP:
      value = Number(EFI_IFR_TYPE_NUM_SIZE_16, kIfrVersion);
      break;
    case EFI_IFR_EQUAL_OP:
    case EFI_IFR_NOT_EQUAL_OP:
    case EFI_IFR_GREATER_THAN_OP:
    case EFI_IFR_GREATER_EQUAL_OP:
    case EFI_IFR_LESS_THAN_OP:
    case EFI_IFR_LESS_EQUAL_OP: {
      // The operand pushed last is the right one. For the sequence 5, 3, GREATER_THAN this pops
      // right = 3 and left = 5, and the result is true; swapping the pops would turn the ordering
      // around.
      status = Pop(e, &right);
      if (!EFI_ERROR(status)) status = Pop(e, &left);
      int order = 0;
      if (!EFI_ERROR(status)) {
        status = CompareExpressionValues(
            left, right, reinterpret_cast<EFI_HII_HANDLE>(e.control->hii_handle), &order);
      }
      value = Boolean(CompareResult(op_code, order));
      break;
    }
    case EFI_IFR_BITWISE_AND_OP:
    case EFI_IFR_BITWISE_OR_OP:
    case EFI_IFR_SHIFT_LEFT_OP:
    case EFI_IFR_SHIFT_RIGHT_OP:
    case EFI_IFR_ADD_OP:
    case EFI_IFR_SUBTRACT_OP:
    case EFI_IFR_MULTIPLY_OP:
    case EFI_IFR_DIVIDE_OP:
    case EFI_IFR_MODULO_OP: {
      status = Pop(e, &right);
      if (!EFI_ERROR(status)) status = Pop(e, &left);
      // Strings are refused here, as their value is a token number and adding to it would mean
      // nothing.
      if (!EFI_ERROR(status) && (!IsNumeric(left) || !IsNumeric(right))) {
        status = EFI_INVALID_PARAMETER;
      }
      uint64_t number = 0;
      if (!EFI_ERROR(status)) status = Arithmetic(op_code, left.value, right.value, &number);
      value = Number(EFI_IFR_TYPE_NUM_SIZE_64, number);
      break;
    }
    case EFI_IFR_BITWISE_NOT_OP:
      status = Pop(e, &left);
      if (!EFI_ERROR(status) && !IsNumeric(left)) status = EFI_INVALID_PARAMETER;
      // The complement covers all 64 bits whatever the operand's type: for a one-byte 0x0F it is
      // 0xFFFFFFFFFFFFFFF0.
      value = Number(EFI_IFR_TYPE_NUM_SIZE_64, ~left.value);
      break;
    case EFI_IFR_RULE_REF_OP:
      status = EvaluateRule(e, IfrU8(op, offsetof(EFI_IFR_RULE_REF, rule_id)), &value);
      break;
    case EFI_IFR_QUESTION_REF1_OP:
      status = QuestionValue(e, IfrU16(op, offsetof(EFI_IFR_QUESTION_REF1, question_id)), &value);
      break;
    case EFI_IFR_QUESTION_REF2_OP:
      status = Pop(e, &left);
      // Question ids have 16 bits. Without this test the cast below would turn 0x10005 into
      // question 5. A boolean is refused as an id too.
      if (!EFI_ERROR(status) && (left.type > EFI_IFR_TYPE_NUM_SIZE_64 || left.value > 0xFFFF)) {
        status = EFI_NOT_FOUND;
      }
      if (!EFI_ERROR(status)) status = QuestionValue(e, static_cast<uint16_t>(left.value), &value);
      break;
    case EFI_IFR_UINT8_OP:
    case EFI_IFR_UINT16_OP:
    case EFI_IFR_UINT32_OP:
    case EFI_IFR_UINT64_OP: {
      // The four opcodes and the four integer types are both numbered in order of width. UINT32 is
      // 2 above UINT8, so its width is 1 << 2 = 4 bytes and its type is the third.
      const UINTN width = UINTN{1} << (op_code - EFI_IFR_UINT8_OP);
      value = Number(static_cast<uint8_t>(op_code - EFI_IFR_UINT8_OP),
                     IfrField(op, sizeof(EFI_IFR_OP_HEADER), width));
      break;
    }
    case EFI_IFR_TRUE_OP:
    case EFI_IFR_FALSE_OP:
      value = Boolean(op_code == EFI_IFR_TRUE_OP);
      break;
    case EFI_IFR_ZERO_OP:
    case EFI_IFR_ONE_OP:
      value = Number(EFI_IFR_TYPE_NUM_SIZE_8, op_code == EFI_IFR_ONE_OP ? 1 : 0);
      break;
    case EFI_IFR_ONES_OP:
      value = Number(EFI_IFR_TYPE_NUM_SIZE_64, kAllOnes);
      break;
    // Pushes a value without content and lets the walk go on. EvaluateCompiledExpression stops at
    // this opcode before it gets here, except inside a rule or among the pairs of a MAP.
    case EFI_IFR_UNDEFINED_OP:
      value = Number(kExpressionNoValue, 0);
      break;
    case EFI_IFR_TO_UINT_OP:
      status = ExprToUint(e, &value);
      break;
    case EFI_IFR_TO_STRING_OP:
      status = ExprToString(e, IfrU8(op, offsetof(EFI_IFR_TO_STRING, format)), &value);
      break;
    case EFI_IFR_TO_BOOLEAN_OP:
      status = ToBooleanValue(e, &value);
      break;
    case EFI_IFR_STRING_REF1_OP:
      value = Number(EFI_IFR_TYPE_STRING, IfrU16(op, offsetof(EFI_IFR_STRING_REF1, string_id)));
      break;
    case EFI_IFR_CONDITIONAL_OP: {
      EXPRESSION_VALUE top = {};
      EXPRESSION_VALUE middle = {};
      bool condition = false;
      // Operands are pushed as condition, middle, top. After TRUE, 10, 20 the result is 20, and
      // after FALSE, 10, 20 it is 10.
      status = Pop(e, &top);
      if (!EFI_ERROR(status)) status = Pop(e, &middle);
      if (!EFI_ERROR(status)) status = PopBoolean(e, &condition);
      value = condition ? top : middle;
      break;
    }
    case EFI_IFR_LENGTH_OP: {
      status = Pop(e, &left);
      if (!EFI_ERROR(status) && left.type != EFI_IFR_TYPE_STRING) status = EFI_INVALID_PARAMETER;
      // Leaves before StringOf, which would take the bits of a value that is no string for a
      // token.
      if (EFI_ERROR(status)) break;
      const PoolPtr<CHAR16> text(StringOf(e.control, left));
      if (text == nullptr) status = EFI_NOT_FOUND;
      value = Number(EFI_IFR_TYPE_NUM_SIZE_64, text == nullptr ? 0 : WideLength(text.get()));
      break;
    }
    case EFI_IFR_DUP_OP:
      status = Pop(e, &value);
      // Pushed once here and once more after the switch, so one operand becomes two.
      if (!EFI_ERROR(status)) status = PushExpressionValue(value);
      break;
    case EFI_IFR_THIS_OP:
      // Inside a rule, this is the question of the control that referred to the rule.
      status = QuestionValue(e, e.control->question_id, &value);
      break;
    case EFI_IFR_QUESTION_REF3_OP: {
      status = Pop(e, &left);
      if (!EFI_ERROR(status) && (left.type > EFI_IFR_TYPE_NUM_SIZE_64 || left.value > 0xFFFF)) {
        status = EFI_NOT_FOUND;
      }
      UINTN page_index = 0;
      if (!EFI_ERROR(status)) status = QuestionRef3Page(op, e.control, &page_index);
      uint64_t number = 0;
      if (!EFI_ERROR(status)) {
        // The question may be on another form set's page, so the page is given explicitly. This
        // path gives a number even for a string question.
        status = GetQuestionValue(static_cast<uint16_t>(left.value), page_index, &number);
      }
      value = Number(EFI_IFR_TYPE_NUM_SIZE_64, number);
      break;
    }
    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP:
      status = ExprChangeCase(Operands(e), op_code == EFI_IFR_TO_UPPER_OP, &value);
      break;
    case EFI_IFR_MATCH_OP:
      status = ExprMatch(Operands(e), &value);
      break;
    case EFI_IFR_CATENATE_OP:
      status = ExprCatenate(Operands(e), &value);
      break;
    case EFI_IFR_MID_OP:
      status = ExprMid(Operands(e), &value);
      break;
    case EFI_IFR_FIND_OP:
      status = ExprFind(Operands(e), IfrU8(op, offsetof(EFI_IFR_FIND, format)), &value);
      break;
    case EFI_IFR_TOKEN_OP:
      status = ExprToken(Operands(e), &value);
      break;
    case EFI_IFR_SPAN_OP:
      status = ExprSpan(Operands(e), IfrU8(op, offsetof(EFI_IFR_SPAN, flags)), &value);
      break;
    case EFI_IFR_STRING_REF2_OP:
      status = ExprStringRef2(Operands(e), &value);
      break;
    default:
      *handled = false;
      // Nothing is pushed, and success lets the caller judge what is on the stack. A condition's
      // END comes here, and so does the first statement that the condition governs, since such
      // statements follow the expression within the same scope.
      return EFI_SUCCESS;
  }
  if (EFI_ERROR(status)) return status;
  return PushExpressionValue(value);
}

// Opcodes that head an expression and open its scope without being operators: EvaluateFrom starts
// after one, and ExecuteCompiled steps over one.
bool StartsExpression(uint8_t op_code) {
  return IsIfrCondition(op_code) || op_code == EFI_IFR_VALUE_OP || op_code == EFI_IFR_RULE_OP;
}

EFI_STATUS EvaluateFrom(const CONTROL_RECORD* control, const uint8_t* start, UINTN rule_depth,
                        EXPRESSION_VALUE* result, UINTN* consumed) {
  *result = Number(kExpressionNoValue, 0);
  *consumed = 0;
  // A control without a condition is no error: the result has no value and *consumed is 0.
  if (start == nullptr || !StartsExpression(IfrOpCode(start))) return EFI_SUCCESS;
  *consumed = GetConditionLength(start);
  // GetConditionLength gives 0 for a VALUE or RULE opcode, so their scope is measured directly. If
  // the scope has no length either, the loop does not run and the empty stack gives
  // EFI_INVALID_PARAMETER.
  if (*consumed == 0) *consumed = IfrScopeLength(start, IfrAreaEnd(start));
  // The stack may already hold operands of an outer expression; its present size becomes the floor
  // for this one.
  EVALUATION e = {control, gExpressionStack.Size(), rule_depth};
  const uint8_t* end = start + *consumed;
  EFI_STATUS status = EFI_SUCCESS;
  for (const uint8_t* op = IfrNext(start); op < end; op = IfrNext(op)) {
    bool handled = false;
    status = Execute(e, op, &handled);
    if (EFI_ERROR(status) || !handled) break;
  }
  if (!EFI_ERROR(status)) {
    // A well-formed expression leaves exactly one value. None at all, or operands that no operator
    // used, makes it invalid.
    status =
        gExpressionStack.Size() == e.base + 1 ? PopExpressionValue(result) : EFI_INVALID_PARAMETER;
  }
  // Needed after a failure too: operands left behind would be taken for its own by the outer
  // expression.
  gExpressionStack.Truncate(e.base);
  if (EFI_ERROR(status)) *result = Number(kExpressionNoValue, 0);
  return status;
}

}  // namespace

UINTN GetConditionLength(const uint8_t* condition) {
  // The length counts from the condition opcode itself through its closing END, so the condition
  // plus its length is the next opcode after the scope.
  if (condition == nullptr || !IsIfrCondition(IfrOpCode(condition))) return 0;
  return IfrScopeLength(condition, IfrAreaEnd(condition));
}

EFI_STATUS EvaluateCondition(const CONTROL_RECORD* control, EXPRESSION_VALUE* result,
                             UINTN* consumed) {
  const auto* start = reinterpret_cast<const uint8_t*>(control->condition_opcode);
  // Saved and put back because conditions can nest; FindQuestion must see the outer condition
  // again afterwards. A condition of another kind leaves the current setting as it is.
  const uint8_t* saved = gCurrentCondition;
  if (start != nullptr && (IfrOpCode(start) == EFI_IFR_INCONSISTENT_IF_OP ||
                           IfrOpCode(start) == EFI_IFR_NO_SUBMIT_IF_OP)) {
    gCurrentCondition = start;
  }
  const CEvaluationScope evaluation;
  const EFI_STATUS status = EvaluateFrom(control, start, 0, result, consumed);
  gCurrentCondition = saved;
  return status;
}

// Gives a number for any question, even a string one, whose first 8 bytes are taken. A question
// that is not found gives 0 with the status of the look-up, which is success if the page exists.
EFI_STATUS GetQuestionValue(EFI_QUESTION_ID question_id, UINTN page_index, uint64_t* value) {
  *value = 0;
  const CONTROL_RECORD* control = nullptr;
  bool stands_for = false;
  const EFI_STATUS status = ResolveQuestion(question_id, page_index, &control, &stands_for);
  if (EFI_ERROR(status) || control == nullptr || control->question_opcode == 0) return status;
  return ReadControlValue(control, value);
}

EFI_STATUS SetQuestionValue(EFI_QUESTION_ID question_id, UINTN page_index, uint64_t value) {
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(page_index, &page))) return EFI_NOT_FOUND;
  const CONTROL_RECORD* control = FindQuestion(question_id, page);
  // Setting a question that does not exist, or has no storage, does nothing and reports success.
  if (control == nullptr || control->question_opcode == 0) return EFI_SUCCESS;
  UINTN width = GetStorageWidth(reinterpret_cast<const uint8_t*>(control->question_opcode));
  if (width > kMaxValueWidth) width = kMaxValueWidth;
  if (width == 0) return EFI_SUCCESS;
  // Writes the low `width` bytes of the value: 0x1234 into a one-byte question stores 0x34.
  // Storage wider than 8 bytes has just its first 8 replaced.
  return SetSetupValue(control->variable_slot, GetVariableOffset(control), width, &value);
}

EFI_STATUS CompareExpressionValues(const EXPRESSION_VALUE& left, const EXPRESSION_VALUE& right,
                                   EFI_HII_HANDLE handle, int* order) {
  *order = 0;
  // Values without content have the highest type codes and equal nothing, not even each other; the
  // caller gets an error and no order.
  if (left.type >= kExpressionNoValue || right.type >= kExpressionNoValue) {
    return EFI_INVALID_PARAMETER;
  }
  const bool left_string = left.type == EFI_IFR_TYPE_STRING;
  const bool right_string = right.type == EFI_IFR_TYPE_STRING;
  if (!left_string && !right_string) {
    // The order is the sign of the wrapped difference, which is right for operands less than 2^63
    // apart: 3 against 5 gives -2 and so -1. The integer types need not agree.
    const auto difference = static_cast<int64_t>(left.value - right.value);
    *order = difference > 0 ? 1 : difference < 0 ? -1 : 0;
    return EFI_SUCCESS;
  }
  if (left_string != right_string) return EFI_INVALID_PARAMETER;
  const auto left_token = static_cast<EFI_STRING_ID>(left.value);
  const auto right_token = static_cast<EFI_STRING_ID>(right.value);
  if (left_token == 0 || right_token == 0) return EFI_INVALID_PARAMETER;
  // The same token is the same string, so *order stays 0 and neither text has to be read.
  if (left_token == right_token) return EFI_SUCCESS;
  const PoolPtr<CHAR16> a(GetHiiString(handle, left_token, nullptr));
  const PoolPtr<CHAR16> b(GetHiiString(handle, right_token, nullptr));
  if (a == nullptr || b == nullptr) return EFI_INVALID_PARAMETER;
  // Stops at the first difference or at the end of the left text. "abc" against "abd" gives -1,
  // and a text that is a prefix of the other comes first, as its terminator is compared with a
  // real character. The result is not limited to -1, 0 and 1.
  UINTN i = 0;
  while (a.get()[i] != 0 && a.get()[i] == b.get()[i]) ++i;
  *order = static_cast<int>(a.get()[i]) - static_cast<int>(b.get()[i]);
  return EFI_SUCCESS;
}

EFI_STATUS FindPageOfFormSet(const EFI_GUID& formset, UINTN* page_index) {
  PAGE_RECORD* page = nullptr;
  if (gSetupTables.formset_list == nullptr) return EFI_INVALID_PARAMETER;
  for (UINTN index = 0; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
    // A page whose form set index lies outside the list is skipped, since the offset table has no
    // entry for it.
    if (page->formset_index >= gSetupTables.formset_list->count) continue;
    const auto* entry = reinterpret_cast<const FORMSET_GUID_ENTRY*>(
        reinterpret_cast<const uint8_t*>(gSetupTables.formset_list) +
        gSetupTables.formset_list->Offsets()[page->formset_index]);
    // The first page in order that belongs to the form set wins. What is returned is its page_id,
    // which callers go on to use as a page index, so the two must agree.
    if (entry->guid == formset) {
      *page_index = page->page_id;
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

namespace {

// The variable slot that a GET or SET names for this control: its own variable when the store
// ids agree, else the store of that id declared by the control's form set; EFI_NOT_FOUND.
EFI_STATUS FindVariableByStoreIdOfHandle(const CONTROL_RECORD* control, uint32_t store_id,
                                         UINTN* slot) {
  const VARIABLE_RECORD* own = GetVariableRecord(control->variable_slot);
  if (own != nullptr && own->store_id == store_id) {
    *slot = control->variable_slot;
    return EFI_SUCCESS;
  }
  // Store ids are numbered per form set, so two form sets may both have a store 1. Without the
  // handle test a GET could read, and a SET overwrite, a store of another form set.
  for (UINTN i = 0; i < VariableCount(); ++i) {
    const VARIABLE_RECORD* record = GetVariableRecord(i);
    if (record->store_id == store_id && record->hii_handle == control->hii_handle) {
      *slot = i;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

// GET and SET read and write at most 8 bytes of the store, typed by VarStoreType.
UINTN StoreWidth(uint8_t type) {
  // A width of 0 tells CompiledGet and CompiledSet that there is nothing to read or write for the
  // type.
  const UINTN width = IfrTypeWidth(type);
  return width > kMaxValueWidth ? kMaxValueWidth : width;
}

EFI_STATUS CompiledGet(EVALUATION& e, const uint8_t* op) {
  const uint8_t type = IfrU8(op, offsetof(EFI_IFR_GET, var_store_type));
  const uint16_t info = IfrU16(op, offsetof(EFI_IFR_GET, var_store_info));
  UINTN slot = 0;
  uint64_t number = 0;
  const UINTN width = StoreWidth(type);
  // An unknown type, a store that is not found and a failed read all push an undefined value, so
  // the expression carries on and later operators decide what becomes of it.
  if (width == 0 ||
      EFI_ERROR(FindVariableByStoreIdOfHandle(
          e.control, IfrU16(op, offsetof(EFI_IFR_GET, var_store_id)), &slot)) ||
      EFI_ERROR(GetSetupValue(slot, info, width, &number, false))) {
    return PushExpressionValue({kExpressionUndefined, 0});
  }
  // Integer types keep their own type; others that have a width, such as a boolean or a date,
  // become 64-bit numbers. `number` began as 0, so narrow reads are zero-extended.
  return PushExpressionValue(
      Number(type <= EFI_IFR_TYPE_NUM_SIZE_64 ? type : EFI_IFR_TYPE_NUM_SIZE_64, number));
}

EFI_STATUS CompiledSet(EVALUATION& e, const uint8_t* op) {
  EXPRESSION_VALUE value = {};
  EFI_STATUS status = Pop(e, &value);
  if (EFI_ERROR(status)) return status;
  const uint8_t type = IfrU8(op, offsetof(EFI_IFR_SET, var_store_type));
  UINTN slot = 0;
  const UINTN width = StoreWidth(type);
  // An undefined value is not written, so a GET that failed cannot overwrite a store through a
  // SET. The popped value is pushed back below in either case and stays available to the operators
  // that follow.
  if (value.type != kExpressionUndefined && width != 0 &&
      !EFI_ERROR(FindVariableByStoreIdOfHandle(
          e.control, IfrU16(op, offsetof(EFI_IFR_SET, var_store_id)), &slot))) {
    SetSetupValue(slot, IfrU16(op, offsetof(EFI_IFR_SET, var_store_info)), width, &value.value);
    gRuleOutcomes.clear();  // what the rules read may have changed
  }
  return PushExpressionValue(value);
}

// MAP: the pairs of constants in its scope; the result of the first whose match equals the
// value popped, else undefined. *next is the MAP's closing END.
EFI_STATUS CompiledMap(EVALUATION& e, const uint8_t* map, const uint8_t** next) {
  EXPRESSION_VALUE value = {};
  EFI_STATUS status = Pop(e, &value);
  if (EFI_ERROR(status)) return status;
  const size_t length = IfrScopeLength(map, IfrAreaEnd(map));
  // A MAP that opens no scope holds no pairs, and one whose scope does not close in its package
  // has none that can be trusted: the walk goes on after the MAP itself.
  if (!IfrOpensScope(map) || length == 0) {
    *next = map;
    return PushExpressionValue({kExpressionUndefined, 0});
  }
  const uint8_t* end = map + length;
  // Stands in for the closing END until the loop has seen the real one.
  const uint8_t* closing = IfrNext(map);
  EXPRESSION_VALUE pair[2] = {};
  UINTN filled = 0;
  EXPRESSION_VALUE mapped = {kExpressionUndefined, 0};
  bool matched = false;
  for (const uint8_t* op = IfrNext(map); op < end; op = IfrNext(op)) {
    // Kept up to date even after a match, because the caller has to continue behind the MAP's END.
    // Leaving the loop early would make it run the remaining pairs as ordinary operands.
    closing = op;
    if (matched || IfrOpCode(op) == EFI_IFR_END_OP) continue;
    bool handled = false;
    // A constant is run as an operator, which pushes it, and is popped again at once into the
    // pair. One that fails is skipped and the next takes its place.
    if (EFI_ERROR(Execute(e, op, &handled)) || !handled || EFI_ERROR(Pop(e, &pair[filled]))) {
      continue;
    }
    // With a popped value of 2 and the pairs (1, 10) and (2, 20), the first pair does not match
    // and `filled` goes back to 0; the second maps to 20. Later pairs are passed over.
    if (++filled < 2) continue;
    filled = 0;
    int order = 0;
    if (!EFI_ERROR(CompareExpressionValues(value, pair[0], nullptr, &order)) && order == 0) {
      mapped = pair[1];
      matched = true;
    }
  }
  *next = closing;
  return PushExpressionValue(mapped);
}

bool IsComparison(uint8_t op_code) {
  // Relies on the six comparison opcodes having consecutive values in IFR. The EQ_ID opcodes lie
  // outside this range and keep their boolean result.
  return op_code >= EFI_IFR_EQUAL_OP && op_code <= EFI_IFR_LESS_EQUAL_OP;
}

// Lists the operators that take two operands, in step with Arithmetic. BITWISE_NOT must stay out,
// as the recovery in ExecuteCompiled drops two operands.
bool IsArithmetic(uint8_t op_code) {
  switch (op_code) {
    case EFI_IFR_BITWISE_AND_OP:
    case EFI_IFR_BITWISE_OR_OP:
    case EFI_IFR_SHIFT_LEFT_OP:
    case EFI_IFR_SHIFT_RIGHT_OP:
    case EFI_IFR_ADD_OP:
    case EFI_IFR_SUBTRACT_OP:
    case EFI_IFR_MULTIPLY_OP:
    case EFI_IFR_DIVIDE_OP:
    case EFI_IFR_MODULO_OP:
      return true;
    default:
      return false;
  }
}

// Runs one operator of the compiled evaluator; *next is where the walk goes on from.
EFI_STATUS ExecuteCompiled(EVALUATION& e, const uint8_t* op, const uint8_t** next) {
  const uint8_t op_code = IfrOpCode(op);
  *next = op;
  switch (op_code) {
    case EFI_IFR_CONDITIONAL_OP: {
      // As the condition evaluator: the top operand when the condition holds.
      EXPRESSION_VALUE top = {};
      EXPRESSION_VALUE middle = {};
      EXPRESSION_VALUE condition = {};
      EFI_STATUS status = Pop(e, &top);
      if (!EFI_ERROR(status)) status = Pop(e, &middle);
      // Unlike Execute, this takes a condition of any type and looks at its low byte, because
      // comparisons here give 8-bit numbers and not booleans. A condition of 0x100 counts as
      // false.
      if (!EFI_ERROR(status)) status = Pop(e, &condition);
      if (EFI_ERROR(status)) return status;
      return PushExpressionValue((condition.value & 0xFF) != 0 ? top : middle);
    }
    case EFI_IFR_GET_OP:
      return CompiledGet(e, op);
    case EFI_IFR_SET_OP:
      return CompiledSet(e, op);
    case EFI_IFR_MAP_OP:
      return CompiledMap(e, op, next);
    // Passed over without touching the stack; the walk goes on with the next opcode.
    case EFI_IFR_READ_OP:
    case EFI_IFR_WRITE_OP:
    case EFI_IFR_DEFAULT_OP:
      return EFI_SUCCESS;
    default:
      break;
  }
  // The heading opcode has no effect on the stack; the scope it opens is counted by the caller.
  if (StartsExpression(op_code)) return EFI_SUCCESS;
  // Taken before the operator pops anything, so that after a failure both operands can be removed
  // however far it got. With 3 values on the stack and a floor of 0, a division by 0 leaves 1 and
  // then pushes 0 as its result. With fewer than two operands the stack goes back to the floor.
  const UINTN before = gExpressionStack.Size();
  bool handled = true;
  EFI_STATUS status = Execute(e, op, &handled);
  if (IsArithmetic(op_code) && EFI_ERROR(status)) {
    // Operands without a number give 0 here rather than ending the expression.
    gExpressionStack.Truncate(before >= e.base + 2 ? before - 2 : e.base);
    return PushExpressionValue(Number(EFI_IFR_TYPE_NUM_SIZE_8, 0));
  }
  if (EFI_ERROR(status)) return status;
  if (IsComparison(op_code)) {
    EXPRESSION_VALUE compared = {};
    status = PopExpressionValue(&compared);
    if (EFI_ERROR(status)) return status;
    // The boolean of a comparison becomes an 8-bit number 0 or 1 in a compiled expression.
    return PushExpressionValue(Number(EFI_IFR_TYPE_NUM_SIZE_8, compared.value & 1));
  }
  return EFI_SUCCESS;
}

}  // namespace

EXPRESSION_VALUE EvaluateCompiledExpression(const uint8_t* start, const CONTROL_RECORD* control) {
  EXPRESSION_VALUE result = {kExpressionUndefined, 0};
  if (start == nullptr) return result;
  const CEvaluationScope evaluation;
  const UINTN base = gExpressionStack.Size();
  EVALUATION e = {control, base, 0};
  // Counts the scopes that are open. For VALUE, UINT8 5, END it goes to 1 at VALUE, 5 is pushed,
  // and the END brings it back to 0, which ends the walk with 5 as the result.
  UINTN depth = 0;
  const uint8_t* const end = IfrAreaEnd(start);
  // An opcode is run once its header fits in the area, its length covers at least that header and
  // all of it lies before the end. A length of 0 would otherwise keep the walk on the same opcode
  // for ever.
  for (const uint8_t* op = start; op + sizeof(EFI_IFR_OP_HEADER) <= end &&
                                  IfrLength(op) >= sizeof(EFI_IFR_OP_HEADER) &&
                                  IfrNext(op) <= end;) {
    const uint8_t op_code = IfrOpCode(op);
    if (op_code == EFI_IFR_END_OP) {
      // Ends at the END that closes the outermost scope; the END of an inner scope just lowers the
      // depth.
      if (depth == 0 || --depth == 0) break;
      op = IfrNext(op);
      continue;
    }
    // One UNDEFINED makes the whole expression undefined at once, whatever was computed before it.
    if (op_code == EFI_IFR_UNDEFINED_OP) {
      gExpressionStack.Truncate(base);
      return result;
    }
    const uint8_t* next = op;
    if (EFI_ERROR(ExecuteCompiled(e, op, &next))) {
      gExpressionStack.Truncate(base);
      return result;
    }
    // A MAP consumed its scope up to its END: its depth is not counted.
    if (IfrOpensScope(op) && next == op) ++depth;
    // If the first opcode opens no scope, it is the whole expression and the walk must not run on
    // into the opcodes after it.
    if (depth == 0) break;
    op = IfrNext(next);
  }
  // Takes the top value and tolerates others beneath it, where EvaluateFrom demands exactly one.
  // If nothing was pushed the result stays undefined.
  if (gExpressionStack.Size() > base) result = gExpressionStack.Top();
  gExpressionStack.Truncate(base);
  return result;
}
