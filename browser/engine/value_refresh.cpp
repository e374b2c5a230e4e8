#include "browser/engine/value_refresh.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/hii_config_strings.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/option_list.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/variables/setup_value.h"

namespace {
constexpr uint32_t kDefaultVariableAttributes = 7;

bool HasValue(uint16_t type) {
  switch (type) {
    case kControlOneOf:
    case kControlCheckbox:
    case kControlVendorCheckbox:
    case kControlNumeric:
    case kControlPassword:
    case kControlOrderedList:
    case kControlString:
    case kControlDate:
    case kControlTime:
      return true;
    default:
      return false;
  }
}

// The widths of the cached value and of what is read from the store.
void Widths(const CONTROL_RECORD* control, UINTN* value_width, UINTN* read_width) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if ((control->control_type & kControlTypeMask) == kControlOrderedList) {
    uint8_t type = 0;
    UINTN width = 0;
    if (EFI_ERROR(GetOptionValueType(control, &type, &width))) width = 0;
    *value_width = *read_width = GetControlWidth(control) * width;
    return;
  }
  *value_width = GetStorageWidth(op);
  *read_width = GetControlWidth(control);
}

// The stored bytes at offset for width, in a new pool buffer; null when nothing can be read.
uint8_t* ReadStore(UINTN slot, VARIABLE_RECORD* variable, UINTN offset, UINTN width) {
  if (IsPlainNvramVariable(slot, variable)) {
    if (variable->attributes == 0) variable->attributes = kDefaultVariableAttributes;
    UINTN size = 0;
    PoolPtr<uint8_t> stored(
        static_cast<uint8_t*>(ReadNvramVariable(variable->name, &variable->guid, nullptr, &size)));
    if (stored == nullptr || size < offset + width) return nullptr;
    // The bytes of the range move to the front of the buffer.
    std::memmove(stored.get(), stored.get() + offset, width);
    return stored.release();
  }
  if (variable->size < offset + width) return nullptr;
  uint8_t* bytes = nullptr;
  if (EFI_ERROR(ReadVariableByConfig(variable, &bytes, offset, width))) return nullptr;
  return bytes;
}
}  // namespace

EFI_STATUS RefreshControlValue(const CONTROL_RECORD* control) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  const uint16_t type = control->control_type & kControlTypeMask;
  if (op == nullptr || !HasValue(type)) return EFI_UNSUPPORTED;
  VARIABLE_RECORD* variable = GetVariableRecord(control->variable_slot);
  if (variable == nullptr) return EFI_SUCCESS;
  UINTN value_width = 0;
  UINTN read_width = 0;
  Widths(control, &value_width, &read_width);
  const UINTN offset = GetVariableOffset(control);
  if (read_width == 0) return EFI_SUCCESS;
  const PoolPtr<uint8_t> stored(ReadStore(control->variable_slot, variable, offset, read_width));
  if (stored == nullptr) return EFI_SUCCESS;  // nothing read, nothing done
  if ((type == kControlDate || type == kControlTime) &&
      (IfrU8(op, kIfrQuestionBodyOffset) & EFI_QF_DATE_STORAGE) != QF_DATE_STORAGE_NORMAL) {
    return EFI_SUCCESS;  // the clock is read where it is shown
  }
  if (read_width < value_width) return EFI_UNSUPPORTED;
  const PoolPtr<uint8_t> cached(static_cast<uint8_t*>(AllocZeroedBuffer(value_width)));
  if (cached == nullptr) return EFI_OUT_OF_RESOURCES;
  GetSetupValue(control->variable_slot, offset, value_width, cached.get(), false);
  if (std::memcmp(cached.get(), stored.get(), value_width) != 0) {
    return AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount,
                             control->variable_slot, offset, value_width, stored.get());
  }
  if ((control->flags & kControlInteractive) != 0) {
    ProcessControlCallback(control, control->question_id, 0, kCallbackRetrieve);
  }
  return EFI_SUCCESS;
}
