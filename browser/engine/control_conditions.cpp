#include "browser/engine/control_conditions.h"

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "browser/variables/setup_value.h"

namespace {

constexpr uint32_t kAccessBitsShift = 1;
constexpr uint32_t kAccessBitsMask = 0x3;
constexpr uint32_t kAccessGrayForUser = 2;
constexpr uint32_t kAccessHideFromUser = 3;
constexpr uint8_t kMessageBoxOk = 1;
// Scopes a condition walk may pass through on its way to the question.
constexpr UINTN kMaxConditionScopes = 64;
constexpr size_t kErrorTokenOffset = 2;

CONTROL_CONDITION KindOf(uint8_t op_code) {
  switch (op_code) {
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_DISABLE_IF_OP:
      return kConditionSuppressed;
    case EFI_IFR_GRAY_OUT_IF_OP:
      return kConditionGrayedOut;
    case EFI_IFR_INCONSISTENT_IF_OP:
      return kConditionInconsistent;
    case EFI_IFR_NO_SUBMIT_IF_OP:
      return kConditionNoSubmit;
    default:
      return kConditionShown;
  }
}

// A condition that fails to evaluate counts as false.
bool Holds(const CONTROL_RECORD& control, const uint8_t* condition) {
  CONTROL_RECORD at = control;
  at.condition_opcode = reinterpret_cast<uint64_t>(condition);
  EXPRESSION_VALUE result = {};
  UINTN consumed = 0;
  if (EFI_ERROR(EvaluateCondition(&at, &result, &consumed))) return false;
  return result.type == EFI_IFR_TYPE_BOOLEAN && (result.value & 1) != 0;
}

CONTROL_CONDITION AccessRule(uint32_t access) {
  if (gPostServices->status().access_level != kAccessLevelUser) return kConditionShown;
  if (access == kAccessGrayForUser) return kConditionGrayedOut;
  if (access == kAccessHideFromUser) return kConditionSuppressed;
  return kConditionShown;
}

// Inner scopes decide first; a suppressing scope outside a grayed-out one still suppresses.
CONTROL_CONDITION Fold(CONTROL_CONDITION result, CONTROL_CONDITION scope) {
  switch (result) {
    case kConditionShown:
    case kConditionInconsistent:
    case kConditionNoSubmit:
      return scope;
    case kConditionGrayedOut:
      return scope != kConditionShown ? scope : result;
    default:
      return result;
  }
}

CONTROL_CONDITION WalkConditions(const CONTROL_RECORD& control, const uint8_t* start,
                                 const uint8_t* question) {
  CONTROL_CONDITION scopes[kMaxConditionScopes];
  UINTN depth = 0;
  CONTROL_CONDITION result = kConditionShown;
  const uint8_t* op = start;
  if (IsIfrCondition(IfrOpCode(op))) {
    if (Holds(control, op)) {
      const CONTROL_CONDITION kind = KindOf(IfrOpCode(op));
      if (kind != kConditionGrayedOut) return kind;
      scopes[depth++] = kind;
    } else {
      scopes[depth++] = kConditionShown;
    }
    op = IfrNext(op);
  }
  // Questions lie after their conditions; a walk that passes the question has lost its way.
  while (question != nullptr && op < question && IfrLength(op) != 0) {
    const uint8_t op_code = IfrOpCode(op);
    if (op_code == EFI_IFR_FORM_OP || op_code == EFI_IFR_FORM_MAP_OP) {
      op = IfrNext(op);
    } else if (IsIfrCondition(op_code)) {
      const CONTROL_CONDITION kind = Holds(control, op) ? KindOf(op_code) : kConditionShown;
      if (depth < kMaxConditionScopes) scopes[depth++] = kind;
      if (kind == kConditionInconsistent || kind == kConditionNoSubmit) break;
      op = IfrNext(op);
    } else if (op_code == EFI_IFR_END_OP) {
      if (depth > 0) --depth;
      op = IfrNext(op);
    } else {
      const size_t length = IfrScopeLength(op, question);
      if (length == 0) break;
      op += length;
    }
  }
  while (depth > 0) result = Fold(result, scopes[--depth]);
  return result;
}

// Read expressions set the question's value and write expressions run, before its conditions
// are decided; a default with a value expression is evaluated too.
void RunStoreExpressions(const CONTROL_RECORD& control) {
  const auto* question = reinterpret_cast<const uint8_t*>(control.question_opcode);
  if (question == nullptr || !IfrOpensScope(question)) return;
  const size_t length = IfrScopeLength(question, IfrAreaEnd(question));
  const uint8_t* end = question + length;
  for (const uint8_t* op = IfrNext(question); op < end && IfrLength(op) != 0; op = IfrNext(op)) {
    const uint8_t op_code = IfrOpCode(op);
    if (op_code == EFI_IFR_READ_OP) {
      const EXPRESSION_VALUE value = EvaluateCompiledExpression(op, &control);
      if (value.type != kExpressionUndefined) {
        SetQuestionValue(control.question_id, control.page_index, value.value);
      }
    } else if (op_code == EFI_IFR_WRITE_OP) {
      EvaluateCompiledExpression(op, &control);
    } else if (op_code == EFI_IFR_DEFAULT_OP && IfrNext(op) < end &&
               IfrOpCode(IfrNext(op)) == EFI_IFR_VALUE_OP) {
      EvaluateCompiledExpression(IfrNext(op), &control);
    }
  }
}

const CONTROL_RECORD* ControlOf(const PAGE_RECORD& page, UINTN index) {
  return reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                 page.ControlOffsets()[index]);
}

void ShowRefusal(uint16_t title_token, const CONTROL_RECORD& record) {
  POST_MANAGER_PROTOCOL* post = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kPostManagerProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&post)))) {
    return;
  }
  const auto* condition = reinterpret_cast<const uint8_t*>(record.condition_opcode);
  const PoolPtr<CHAR16> title(GetHiiString(gEngineHiiHandle, title_token, nullptr));
  const PoolPtr<CHAR16> text(GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(record.hii_handle),
                                          IfrU16(condition, kErrorTokenOffset), nullptr));
  uint8_t chosen = 0;
  post->show_post_message_box(title != nullptr ? title.get() : u"",
                              text != nullptr ? text.get() : u"", kMessageBoxOk, &chosen);
}

// The first condition record of `type` on the page that gives `refusal`, or null.
const CONTROL_RECORD* FindHoldingCondition(const PAGE_RECORD& page, uint16_t type,
                                           CONTROL_CONDITION refusal) {
  if (page.hii_handle == kFormSetAbsent || page.hii_handle == kFormSetWithdrawn) return nullptr;
  for (UINTN i = 0; i < page.control_count; ++i) {
    const CONTROL_RECORD* control = ControlOf(page, i);
    if ((control->control_type & kControlTypeMask) != type) continue;
    if (EvaluateControlConditions(control) == refusal) return control;
  }
  return nullptr;
}

}  // namespace

CONTROL_CONDITION EvaluateConditionAt(const CONTROL_RECORD* control, const uint8_t* condition,
                                      const uint8_t* question) {
  const uint32_t access = (control->flags >> kAccessBitsShift) & kAccessBitsMask;
  if (access != 0) return AccessRule(access);
  if (condition == nullptr) return kConditionShown;
  return WalkConditions(*control, condition, question);
}

CONTROL_CONDITION EvaluateControlConditions(const CONTROL_RECORD* control) {
  if ((control->flags & kControlHasExpressions) != 0) RunStoreExpressions(*control);
  return EvaluateConditionAt(control, reinterpret_cast<const uint8_t*>(control->condition_opcode),
                             reinterpret_cast<const uint8_t*>(control->question_opcode));
}

bool CheckNoSubmitConditions() {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  for (UINTN index = 0; pages != nullptr && index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page))) continue;
    const CONTROL_RECORD* holding =
        FindHoldingCondition(*page, kControlNoSubmitIf, kConditionNoSubmit);
    if (holding == nullptr) continue;
    ShowRefusal(kStrSubmitError, *holding);
    return true;
  }
  return false;
}

bool CheckInconsistentPage(UINTN page_index) {
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(page_index, &page))) return false;
  const CONTROL_RECORD* holding =
      FindHoldingCondition(*page, kControlInconsistentIf, kConditionInconsistent);
  if (holding == nullptr) return false;
  ShowRefusal(kStrInconsistencyError, *holding);
  return true;
}
