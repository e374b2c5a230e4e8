#include "browser/engine/value_refresh.h"

#include <cstring>

#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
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
}  // namespace

EFI_STATUS RefreshControlValue(const CONTROL_RECORD* control) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  const uint16_t type = control->control_type & kControlTypeMask;
  if (op == nullptr || !HasValue(type)) return EFI_UNSUPPORTED;
  if ((type == kControlDate || type == kControlTime) &&
      (IfrU8(op, kIfrQuestionBodyOffset) & EFI_QF_DATE_STORAGE) != QF_DATE_STORAGE_NORMAL) {
    return EFI_SUCCESS;  // the clock is read where it is shown
  }
  VARIABLE_RECORD* variable = GetVariableRecord(control->variable_slot);
  if (variable == nullptr || !IsPlainNvramVariable(control->variable_slot, variable)) {
    return EFI_SUCCESS;  // a driver's store is read through its configuration access
  }
  const UINTN width = GetControlWidth(control);
  const UINTN offset = GetVariableOffset(control);
  if (width == 0) return EFI_UNSUPPORTED;
  if (variable->attributes == 0) variable->attributes = kDefaultVariableAttributes;
  UINTN size = 0;
  const PoolPtr<uint8_t> stored(
      static_cast<uint8_t*>(ReadNvramVariable(variable->name, &variable->guid, nullptr, &size)));
  if (stored == nullptr || size < offset + width) return EFI_SUCCESS;
  const PoolPtr<uint8_t> cached(static_cast<uint8_t*>(AllocZeroedBuffer(width)));
  if (cached == nullptr) return EFI_OUT_OF_RESOURCES;
  GetSetupValue(control->variable_slot, offset, width, cached.get(), false);
  if (std::memcmp(cached.get(), stored.get() + offset, width) != 0) {
    return AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount,
                             control->variable_slot, offset, width, stored.get() + offset);
  }
  return EFI_SUCCESS;
}
