#include "browser/engine/expression_strings.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/protocol_event.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "uefi/ifr.h"
#include "uefi/unicode_collation.h"

namespace {

constexpr uint64_t kNotFound = ~uint64_t{0};
constexpr uint64_t kMaxToken = 0xFFFF;
constexpr uint8_t kFindCaseSensitive = 0;
constexpr uint8_t kFindCaseInsensitive = 1;
constexpr uint8_t kSpanFirstMatching = 0;
constexpr uint8_t kSpanFirstNonMatching = 1;
constexpr UINTN kCharactersPerPair = 2;

EFI_UNICODE_COLLATION_PROTOCOL* gCollation = nullptr;

EFI_HII_HANDLE HandleOf(const CONTROL_RECORD* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle);
}

bool IsNumber(const EXPRESSION_VALUE& value) { return value.type <= EFI_IFR_TYPE_NUM_SIZE_64; }

// Pops a string operand and fetches its text (owned by *text).
EFI_STATUS PopString(const STRING_OPERANDS& operands, PoolPtr<CHAR16>* text) {
  EXPRESSION_VALUE value = {};
  EFI_STATUS status = PopOperand(operands, &value);
  if (EFI_ERROR(status)) return status;
  if (value.type != EFI_IFR_TYPE_STRING) return EFI_INVALID_PARAMETER;
  text->reset(
      GetHiiString(HandleOf(operands.control), static_cast<EFI_STRING_ID>(value.value), nullptr));
  return *text == nullptr ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS PopNumber(const STRING_OPERANDS& operands, uint64_t* number) {
  EXPRESSION_VALUE value = {};
  EFI_STATUS status = PopOperand(operands, &value);
  if (EFI_ERROR(status)) return status;
  if (!IsNumber(value)) return EFI_INVALID_PARAMETER;
  *number = value.value;
  return EFI_SUCCESS;
}

// The operands of FIND, TOKEN and SPAN: a number on top, then two strings.
EFI_STATUS PopNumberAndTwoStrings(const STRING_OPERANDS& operands, uint64_t* number,
                                  PoolPtr<CHAR16>* upper, PoolPtr<CHAR16>* lower) {
  EFI_STATUS status = PopNumber(operands, number);
  if (!EFI_ERROR(status)) status = PopString(operands, upper);
  if (!EFI_ERROR(status)) status = PopString(operands, lower);
  return status;
}

EFI_STATUS Collation(EFI_UNICODE_COLLATION_PROTOCOL** collation) {
  if (gCollation == nullptr) {
    void* found = nullptr;
    const EFI_STATUS status = LocateUnicodeCollation(&found);
    if (EFI_ERROR(status)) return status;
    gCollation = static_cast<EFI_UNICODE_COLLATION_PROTOCOL*>(found);
  }
  *collation = gCollation;
  return EFI_SUCCESS;
}

void UpperCaseAscii(CHAR16* text) {
  for (; *text != 0; ++text) {
    if (*text >= u'a' && *text <= u'z') *text = static_cast<CHAR16>(*text - u'a' + u'A');
  }
}

// A new pool string of `length` characters of `text`.
PoolPtr<CHAR16> Piece(const CHAR16* text, UINTN length) {
  PoolPtr<CHAR16> piece = AllocateZeroedPool<CHAR16>((length + 1) * sizeof(CHAR16));
  if (piece != nullptr && length != 0) std::memcpy(piece.get(), text, length * sizeof(CHAR16));
  return piece;
}

EFI_STATUS NewPiece(const CONTROL_RECORD* control, const CHAR16* text, UINTN length,
                    EXPRESSION_VALUE* result) {
  const PoolPtr<CHAR16> piece = Piece(text, length);
  if (piece == nullptr) return EFI_OUT_OF_RESOURCES;
  return NewStringValue(control, piece.get(), result);
}

}  // namespace

EFI_STATUS PopOperand(const STRING_OPERANDS& operands, EXPRESSION_VALUE* value) {
  if (gExpressionStack.Size() <= operands.base) return EFI_INVALID_PARAMETER;
  return PopExpressionValue(value);
}

EFI_STATUS NewStringValue(const CONTROL_RECORD* control, const CHAR16* text,
                          EXPRESSION_VALUE* value) {
  const EFI_STRING_ID token = AddOrUpdateString(HandleOf(control), text);
  if (token == kStringWriteFailed) return EFI_OUT_OF_RESOURCES;
  *value = {EFI_IFR_TYPE_STRING, token};
  return EFI_SUCCESS;
}

EFI_STATUS ExprChangeCase(const STRING_OPERANDS& operands, bool upper, EXPRESSION_VALUE* result) {
  EXPRESSION_VALUE value = {};
  EFI_STATUS status = PopOperand(operands, &value);
  if (EFI_ERROR(status)) return status;
  if (value.type != EFI_IFR_TYPE_STRING) return EFI_UNSUPPORTED;
  const PoolPtr<CHAR16> text(
      GetHiiString(HandleOf(operands.control), static_cast<EFI_STRING_ID>(value.value), nullptr));
  if (text == nullptr) return EFI_NOT_FOUND;
  EFI_UNICODE_COLLATION_PROTOCOL* collation = nullptr;
  status = Collation(&collation);
  if (EFI_ERROR(status)) return status;
  if (upper) {
    collation->str_upr(collation, text.get());
  } else {
    collation->str_lwr(collation, text.get());
  }
  return NewStringValue(operands.control, text.get(), result);
}

EFI_STATUS ExprMatch(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result) {
  PoolPtr<CHAR16> string;
  PoolPtr<CHAR16> pattern;
  EFI_STATUS status = PopString(operands, &string);
  if (!EFI_ERROR(status)) status = PopString(operands, &pattern);
  if (EFI_ERROR(status)) return status;
  EFI_UNICODE_COLLATION_PROTOCOL* collation = nullptr;
  status = Collation(&collation);
  if (EFI_ERROR(status)) return status;
  const bool matches = collation->metai_match(collation, string.get(), pattern.get()) != 0;
  *result = {EFI_IFR_TYPE_BOOLEAN, matches ? 1u : 0u};
  return EFI_SUCCESS;
}

EFI_STATUS ExprCatenate(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result) {
  PoolPtr<CHAR16> second;
  PoolPtr<CHAR16> first;
  EFI_STATUS status = PopString(operands, &second);
  if (!EFI_ERROR(status)) status = PopString(operands, &first);
  if (EFI_ERROR(status)) return status;
  const UINTN first_length = WideLength(first.get());
  const UINTN second_length = WideLength(second.get());
  PoolPtr<CHAR16> joined = Piece(first.get(), first_length + second_length);
  if (joined == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(joined.get() + first_length, second.get(), second_length * sizeof(CHAR16));
  return NewStringValue(operands.control, joined.get(), result);
}

EFI_STATUS ExprMid(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result) {
  uint64_t length = 0;
  uint64_t position = 0;
  PoolPtr<CHAR16> text;
  EFI_STATUS status = PopNumber(operands, &length);
  if (!EFI_ERROR(status)) status = PopNumber(operands, &position);
  if (!EFI_ERROR(status)) status = PopString(operands, &text);
  if (EFI_ERROR(status)) return status;
  const UINTN text_length = WideLength(text.get());
  if (length == 0 || position >= text_length) return NewPiece(operands.control, u"", 0, result);
  const UINTN rest = text_length - static_cast<UINTN>(position);
  const UINTN taken = length < rest ? static_cast<UINTN>(length) : rest;
  return NewPiece(operands.control, text.get() + position, taken, result);
}

EFI_STATUS ExprFind(const STRING_OPERANDS& operands, uint8_t format, EXPRESSION_VALUE* result) {
  if (format != kFindCaseSensitive && format != kFindCaseInsensitive) return EFI_UNSUPPORTED;
  uint64_t start = 0;
  PoolPtr<CHAR16> needle;
  PoolPtr<CHAR16> haystack;
  const EFI_STATUS status = PopNumberAndTwoStrings(operands, &start, &needle, &haystack);
  if (EFI_ERROR(status)) return status;
  if (format == kFindCaseInsensitive) {
    UpperCaseAscii(needle.get());
    UpperCaseAscii(haystack.get());
  }
  *result = {EFI_IFR_TYPE_NUM_SIZE_64, kNotFound};
  if (start > WideLength(haystack.get())) return EFI_SUCCESS;
  const CHAR16* found = FindSubstring(haystack.get() + start, needle.get());
  if (found != nullptr) result->value = static_cast<uint64_t>(found - haystack.get());
  return EFI_SUCCESS;
}

EFI_STATUS ExprToken(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result) {
  uint64_t index = 0;
  PoolPtr<CHAR16> delimiter;
  PoolPtr<CHAR16> text;
  const EFI_STATUS status = PopNumberAndTwoStrings(operands, &index, &delimiter, &text);
  if (EFI_ERROR(status)) return status;
  const UINTN delimiter_length = WideLength(delimiter.get());
  const CHAR16* piece = text.get();
  for (uint64_t i = 0; i < index; ++i) {
    const CHAR16* next = delimiter_length == 0 ? nullptr : FindSubstring(piece, delimiter.get());
    if (next == nullptr) return NewPiece(operands.control, u"", 0, result);
    piece = next + delimiter_length;
  }
  const CHAR16* end = delimiter_length == 0 ? nullptr : FindSubstring(piece, delimiter.get());
  const UINTN length = end == nullptr ? WideLength(piece) : static_cast<UINTN>(end - piece);
  return NewPiece(operands.control, piece, length, result);
}

EFI_STATUS ExprSpan(const STRING_OPERANDS& operands, uint8_t flags, EXPRESSION_VALUE* result) {
  if (flags != kSpanFirstMatching && flags != kSpanFirstNonMatching) return EFI_UNSUPPORTED;
  uint64_t index = 0;
  PoolPtr<CHAR16> pairs;
  PoolPtr<CHAR16> text;
  const EFI_STATUS status = PopNumberAndTwoStrings(operands, &index, &pairs, &text);
  if (EFI_ERROR(status)) return status;
  const UINTN length = WideLength(text.get());
  if (index >= length) return EFI_UNSUPPORTED;
  const UINTN pair_count = WideLength(pairs.get()) / kCharactersPerPair;
  UINTN at = static_cast<UINTN>(index);
  for (; at < length; ++at) {
    bool inside = false;
    for (UINTN p = 0; p < pair_count && !inside; ++p) {
      const CHAR16 low = pairs.get()[p * kCharactersPerPair];
      const CHAR16 high = pairs.get()[p * kCharactersPerPair + 1];
      inside = text.get()[at] >= low && text.get()[at] <= high;
    }
    if (inside == (flags == kSpanFirstMatching)) break;
  }
  *result = {EFI_IFR_TYPE_NUM_SIZE_64, at};
  return EFI_SUCCESS;
}

EFI_STATUS ExprStringRef2(const STRING_OPERANDS& operands, EXPRESSION_VALUE* result) {
  EXPRESSION_VALUE value = {};
  EFI_STATUS status = PopOperand(operands, &value);
  if (EFI_ERROR(status)) return status;
  if (!IsNumber(value) || value.value > kMaxToken) return EFI_NOT_FOUND;
  const auto token = static_cast<EFI_STRING_ID>(value.value);
  const PoolPtr<CHAR16> text(token == 0 ? nullptr
                                        : GetHiiString(HandleOf(operands.control), token, nullptr));
  if (text != nullptr) {
    *result = {EFI_IFR_TYPE_STRING, token};
    return EFI_SUCCESS;
  }
  return NewStringValue(operands.control, u"", result);
}
