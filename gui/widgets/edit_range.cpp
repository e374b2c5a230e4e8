#include "gui/widgets/edit_range.h"

#include <algorithm>

#include "gui/framework/setup_value_text.h"

std::optional<EDIT_LIMITS> EditLimitsFor(const CEditRange& range, uint32_t type) {
  if (IsIntegerValueType(type)) {
    const uint32_t mode = range.mode;
    if (mode != kIntegerDecimal && mode != kIntegerDecimalUnsigned && mode != kIntegerHex) {
      return std::nullopt;
    }
    const int16_t least = CountValueDigits(&range.minimum, sizeof(range.minimum), mode, type);
    const int16_t most = CountValueDigits(&range.maximum, sizeof(range.maximum), mode, type);
    const bool negative_minimum = IsSignedValueType(type) && range.minimum < 0;
    return EDIT_LIMITS{negative_minimum ? uint16_t{0} : static_cast<uint16_t>(least),
                       static_cast<uint16_t>(std::max<int16_t>({least, most, 1}))};
  }
  if (type == kValueText || type == kValueEntryText) {
    return EDIT_LIMITS{static_cast<uint16_t>(range.minimum), static_cast<uint16_t>(range.maximum)};
  }
  return EDIT_LIMITS{0, 0};
}
