// Reading IFR opcodes in place. Every field read checks the opcode's own length, so a short
// opcode yields 0 for a field it does not hold; walking from opcode to opcode is only done over
// packages that IsValidFormsPackage accepted, and never past the end of the area that holds the
// walk's start.
#pragma once

#include <cstring>

#include "uefi/ifr.h"

// The areas of IFR that the engine walks: the checked copies of forms packages and the engine's
// own copies of questions. Adding an area forgets any that it overlaps (their memory was freed);
// an area is forgotten before its memory is freed.
void AddIfrArea(const uint8_t* start, size_t size);
void ForgetIfrArea(const uint8_t* start);
// The end of the area that holds `op`, which bounds every walk from it; for an opcode outside
// every area, the end of that opcode alone.
const uint8_t* IfrAreaEnd(const uint8_t* op);

inline uint8_t IfrOpCode(const uint8_t* op) { return op[0]; }
inline uint8_t IfrLength(const uint8_t* op) { return op[1] & kIfrLengthMask; }
inline bool IfrOpensScope(const uint8_t* op) { return (op[1] & kIfrScopeBit) != 0; }
inline const uint8_t* IfrNext(const uint8_t* op) { return op + IfrLength(op); }

// The little-endian field of `width` bytes at `offset`, 0 when the opcode is too short for it.
inline uint64_t IfrField(const uint8_t* op, size_t offset, size_t width) {
  if (op == nullptr || offset + width > IfrLength(op)) return 0;
  uint64_t value = 0;
  for (size_t i = width; i > 0; --i) value = (value << 8) | op[offset + i - 1];
  return value;
}
inline uint8_t IfrU8(const uint8_t* op, size_t offset) {
  return static_cast<uint8_t>(IfrField(op, offset, 1));
}
inline uint16_t IfrU16(const uint8_t* op, size_t offset) {
  return static_cast<uint16_t>(IfrField(op, offset, 2));
}
inline uint32_t IfrU32(const uint8_t* op, size_t offset) {
  return static_cast<uint32_t>(IfrField(op, offset, 4));
}
inline EFI_GUID IfrGuid(const uint8_t* op, size_t offset) {
  EFI_GUID guid = {};
  if (op != nullptr && offset + sizeof(guid) <= IfrLength(op)) {
    std::memcpy(&guid, op + offset, sizeof(guid));
  }
  return guid;
}

// True for the opcodes that make a question.
bool IsIfrQuestion(uint8_t op_code);
// True for suppress-if, gray-out-if, disable-if, inconsistent-if and no-submit-if.
bool IsIfrCondition(uint8_t op_code);

// The bytes from `op` through the END that closes its scope (just the opcode when it opens
// none). `end` bounds the walk; 0 when the scope does not close before it.
size_t IfrScopeLength(const uint8_t* op, const uint8_t* end);
