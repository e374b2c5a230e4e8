#include "browser/engine/ifr_stacks.h"

#include "browser/lib/pool.h"

OPCODE_SCOPE_STACK gScopeStack;
EXPRESSION_STACK gExpressionStack;

template <typename T>
EFI_STATUS IfrStack<T>::Push(const T& entry) {
  if (size_ == capacity_) {
    const UINTN capacity = capacity_ + kIfrStackStep;
    auto* grown =
        static_cast<T*>(ReallocPool(entries_, capacity_ * sizeof(T), capacity * sizeof(T)));
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    entries_ = grown;
    capacity_ = capacity;
  }
  entries_[size_++] = entry;
  return EFI_SUCCESS;
}

template <typename T>
EFI_STATUS IfrStack<T>::Pop(T* entry) {
  if (size_ == 0) {
    *entry = T{};
    return EFI_ACCESS_DENIED;
  }
  *entry = entries_[--size_];
  return EFI_SUCCESS;
}

template <typename T>
void IfrStack<T>::Release() {
  FreeAndNull(&entries_);
  size_ = 0;
  capacity_ = 0;
}

template class IfrStack<SCOPE_ENTRY>;
template class IfrStack<EXPRESSION_VALUE>;

EFI_STATUS PushScopeOpcode(uint8_t op_code) { return gScopeStack.Push({op_code}); }

EFI_STATUS PopScopeOpcode(uint8_t* op_code) {
  SCOPE_ENTRY entry = {};
  const EFI_STATUS status = gScopeStack.Pop(&entry);
  *op_code = entry.op_code;
  return status;
}

EFI_STATUS PushExpressionValue(const EXPRESSION_VALUE& value) {
  return gExpressionStack.Push(value);
}

EFI_STATUS PopExpressionValue(EXPRESSION_VALUE* value) { return gExpressionStack.Pop(value); }
