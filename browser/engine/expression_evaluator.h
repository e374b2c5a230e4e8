// The IFR expression evaluator: runs the expression of a condition (suppress-if, gray-out-if,
// disable-if, inconsistent-if, no-submit-if), of an EFI_IFR_VALUE_OP or of a rule over the live
// values of the variable cache. An expression that fails (a wrong operand, a division by zero,
// a missing or self-referring rule, too deep a nesting) has no result and counts as false.
#pragma once

#include "browser/engine/ifr_stacks.h"
#include "browser/engine/setup_data_records.h"
#include "uefi/hii_package.h"

// Rules that refer to rules nest at most this deep.
inline constexpr UINTN kMaxRuleDepth = 16;
inline constexpr uint16_t kIfrVersion = 0x0231;

// Evaluates the condition at the control's condition pointer. EFI_SUCCESS with the result and
// the bytes from the condition opcode through its END; result kExpressionNoValue and 0 bytes
// when the opcode is not one that an expression starts at. The length is reported on failure
// too, so that the caller can step to the next condition.
EFI_STATUS EvaluateCondition(const CONTROL_RECORD* control, EXPRESSION_VALUE* result,
                             UINTN* consumed);

// The bytes of a condition opcode with its whole scope; 0 for any other opcode.
UINTN GetConditionLength(const uint8_t* condition);

// The current value of a question of the page (or of another page of its form set).
// EFI_NOT_FOUND without such a page; EFI_SUCCESS with 0 for a question that is not found.
EFI_STATUS GetQuestionValue(EFI_QUESTION_ID question_id, UINTN page_index, uint64_t* value);
EFI_STATUS SetQuestionValue(EFI_QUESTION_ID question_id, UINTN page_index, uint64_t value);

// Signed comparison of two values (1, 0 or -1 in *order); strings compare as texts.
EFI_STATUS CompareExpressionValues(const EXPRESSION_VALUE& left, const EXPRESSION_VALUE& right,
                                   EFI_HII_HANDLE handle, int* order);

// The own index of the first page of the form set; EFI_INVALID_PARAMETER when there is none.
EFI_STATUS FindPageOfFormSet(const EFI_GUID& formset, UINTN* page_index);

// Evaluates a read, write or value expression of a form-map question; type kExpressionUndefined
// when it has no value.
EXPRESSION_VALUE EvaluateCompiledExpression(const uint8_t* start, const CONTROL_RECORD* control);
