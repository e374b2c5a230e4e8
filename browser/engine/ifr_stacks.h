// The two stacks that the engine's IFR walks share: the opcodes of the scopes a walk is inside,
// and the operands of the expression evaluators. Both live in pool memory and grow by a fixed
// number of entries; a push that cannot grow fails instead.
#pragma once

#include <cstdint>

#include "uefi/base.h"

// A typed value of an IFR expression: a number in `value`, a boolean in its low byte, a string
// as a string token in its low 16 bits. `type` is an EFI_IFR_TYPE_*, or one of the two kinds of
// "no value" below.
struct EXPRESSION_VALUE {
  uint8_t type;
  uint64_t value;
};
// The condition evaluator's "no value" (nothing pushed yet, or EFI_IFR_UNDEFINED_OP).
inline constexpr uint8_t kExpressionNoValue = 8;
// The compiled-expression evaluator's undefined result.
inline constexpr uint8_t kExpressionUndefined = 9;

inline constexpr UINTN kIfrStackStep = 100;

template <typename T>
class IfrStack {
 public:
  IfrStack() = default;
  IfrStack(const IfrStack&) = delete;
  IfrStack& operator=(const IfrStack&) = delete;
  // The stacks live as long as the driver; Release() gives their memory back.
  ~IfrStack() = default;

  EFI_STATUS Push(const T& entry);
  // EFI_ACCESS_DENIED, with a zeroed entry, when the stack is empty.
  EFI_STATUS Pop(T* entry);
  UINTN Size() const { return size_; }
  // Drops the entries above `size`.
  void Truncate(UINTN size) {
    if (size < size_) size_ = size;
  }
  const T& Top() const { return entries_[size_ - 1]; }
  void Release();

 private:
  T* entries_ = nullptr;
  UINTN size_ = 0;
  UINTN capacity_ = 0;
};

struct SCOPE_ENTRY {
  uint8_t op_code;
};

// The opcodes of the scopes an IFR walk is inside, and the expression evaluators' operands.
using OPCODE_SCOPE_STACK = IfrStack<SCOPE_ENTRY>;
using EXPRESSION_STACK = IfrStack<EXPRESSION_VALUE>;

extern OPCODE_SCOPE_STACK gScopeStack;
extern EXPRESSION_STACK gExpressionStack;

EFI_STATUS PushScopeOpcode(uint8_t op_code);
// EFI_ACCESS_DENIED and opcode 0 when the stack is empty.
EFI_STATUS PopScopeOpcode(uint8_t* op_code);
EFI_STATUS PushExpressionValue(const EXPRESSION_VALUE& value);
EFI_STATUS PopExpressionValue(EXPRESSION_VALUE* value);
