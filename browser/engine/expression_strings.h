// The string operators of the IFR expression evaluator. Strings are tokens of the form set's
// package; an operator that makes a new string adds it to every language of the package and
// yields the new token. Each operator pops its operands from the expression stack (never below
// the evaluation's base) and writes its result for the caller to push.
#pragma once

#include "browser/engine/ifr_stacks.h"
#include "browser/engine/setup_data_records.h"

struct STRING_OPERANDS {
  const CONTROL_RECORD* control;  // whose package holds the strings
  UINTN base;                     // operands below this belong to an outer evaluation
};

// Pops one operand; EFI_INVALID_PARAMETER when none is left above the base.
EFI_STATUS PopOperand(const STRING_OPERANDS& operands, EXPRESSION_VALUE* value);
// A new string of the package as a value.
EFI_STATUS NewStringValue(const CONTROL_RECORD* control, const CHAR16* text,
                          EXPRESSION_VALUE* value);

// TO_LOWER, TO_UPPER: through the Unicode collation protocol.
EFI_STATUS ExprChangeCase(const STRING_OPERANDS& operands, bool upper, EXPRESSION_VALUE* result);
// MATCH: the string (popped first) against the pattern.
EFI_STATUS ExprMatch(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result);
// CATENATE: the second popped followed by the first popped.
EFI_STATUS ExprCatenate(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result);
// MID: length (popped first), position, string.
EFI_STATUS ExprMid(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result);
// FIND: start index (popped first), the string to find, the string to search; format 0 is
// case-sensitive, 1 compares upper-cased texts.
EFI_STATUS ExprFind(const STRING_OPERANDS& operands, uint8_t format, EXPRESSION_VALUE* result);
// TOKEN: index (popped first), delimiter, string.
EFI_STATUS ExprToken(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result);
// SPAN: index (popped first), character pairs, string; flags 0 stop at the first character in
// a pair's range, 1 at the first in none.
EFI_STATUS ExprSpan(const STRING_OPERANDS& operands, uint8_t flags, EXPRESSION_VALUE* result);
// STRING_REF2: the token popped, when its string exists, else a new empty string.
EFI_STATUS ExprStringRef2(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result);
