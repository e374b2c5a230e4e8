#include "browser/engine/expression_defaults.h"

#include <cstring>

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"

namespace {

// Expression results are at most 64-bit numbers.
constexpr UINTN kExpressionValueBytes = sizeof(uint64_t);

const uint8_t* FirstDefaultOf(const uint8_t* question) {
  if (question == nullptr || !IfrOpensScope(question)) return nullptr;
  const uint8_t* end = question + IfrScopeLength(question, IfrAreaEnd(question));
  UINTN depth = 0;
  for (const uint8_t* op = IfrNext(question); op < end && IfrLength(op) != 0; op = IfrNext(op)) {
    if (depth == 0 && IfrOpCode(op) == EFI_IFR_DEFAULT_OP) return op;
    if (IfrOpensScope(op)) ++depth;
    if (IfrOpCode(op) == EFI_IFR_END_OP && depth > 0) --depth;
  }
  return nullptr;
}

EXPRESSION_VALUE EvaluateDefault(const CONTROL_RECORD& control, const uint8_t* default_op) {
  const uint8_t* nested = IfrNext(default_op);
  if (IfrOpCode(nested) == EFI_IFR_VALUE_OP) {
    CONTROL_RECORD header = {};
    std::memcpy(&header, &control, sizeof(header));
    header.condition_opcode = reinterpret_cast<uint64_t>(nested);
    EXPRESSION_VALUE result = {kExpressionNoValue, 0};
    UINTN consumed = 0;
    if (EFI_ERROR(EvaluateCondition(&header, &result, &consumed))) {
      result.type = kExpressionNoValue;
    }
    return result;
  }
  return EvaluateCompiledExpression(default_op, &control);
}

const CONTROL_RECORD* ControlOf(const PAGE_RECORD& page, UINTN index) {
  return reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                 page.ControlOffsets()[index]);
}

EFI_STATUS WriteDefault(const CONTROL_RECORD& control, const uint8_t* value, UINTN width) {
  return SetSetupValue(control.variable_slot, GetVariableOffset(&control), width, value);
}

// The control's value in the standard defaults, written into the working cache; `status` stays
// when the control has no storage to take a default from.
EFI_STATUS WriteStandardDefault(const CONTROL_RECORD& control, EFI_STATUS status) {
  const UINTN width = GetStorageWidth(reinterpret_cast<const uint8_t*>(control.question_opcode));
  uint8_t value[kExpressionValueBytes] = {};
  if (width == 0 || width > sizeof(value) ||
      EFI_ERROR(GetSetupValue(control.variable_slot, GetVariableOffset(&control), width, value,
                              /*use_defaults=*/true))) {
    return status;
  }
  return WriteDefault(control, value, width);
}

}  // namespace

UINTN GetDefaultByExpression(const CONTROL_RECORD* control, uint8_t* out, UINTN capacity) {
  const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
  const uint8_t* default_op = FirstDefaultOf(question);
  if (default_op == nullptr || !IfrOpensScope(default_op)) return 0;
  const EXPRESSION_VALUE result = EvaluateDefault(*control, default_op);
  if (result.type >= kExpressionNoValue) return 0;
  // The result's own width, cut to the question's storage where that is smaller.
  UINTN width = IfrTypeWidth(result.type);
  const UINTN storage = GetStorageWidth(question);
  if (storage != 0 && storage < width) width = storage;
  if (width > capacity) width = capacity;
  std::memset(out, 0, capacity);
  std::memcpy(out, &result.value, width);  // little-endian: the low bytes come first
  return width;
}

EFI_STATUS ApplyResetButtonDefaults(const CONTROL_RECORD* button, uint16_t default_id) {
  PAGE_RECORD* page = nullptr;
  if (button == nullptr || EFI_ERROR(GetPageRecord(button->page_index, &page)) ||
      page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn) {
    return EFI_UNSUPPORTED;
  }
  EFI_STATUS status = EFI_SUCCESS;
  for (UINTN i = 0; i < page->control_count; ++i) {
    const CONTROL_RECORD& control = *ControlOf(*page, i);
    if (control.question_opcode == 0) continue;
    const UINTN width = control.default_width;
    const uint8_t* entry = control.DefaultArea() + 2 * width;
    bool stored = false;
    for (UINTN d = 0; d < control.default_count; ++d, entry += sizeof(uint16_t) + width) {
      uint16_t id = 0;
      std::memcpy(&id, entry, sizeof(id));
      if (id == default_id && width != 0) {
        status = WriteDefault(control, entry + sizeof(uint16_t), width);
        stored = true;
      }
    }
    // A standard default given by an option's or a check box's flag has no stored entry; the
    // standard defaults hold it, as they hold the board's own defaults.
    if (!stored && default_id == EFI_HII_DEFAULT_CLASS_STANDARD) {
      status = WriteStandardDefault(control, status);
    }
    if ((control.flags & kControlDefaultByExpression) == 0) continue;
    uint8_t value[kExpressionValueBytes] = {};
    const UINTN written = GetDefaultByExpression(&control, value, sizeof(value));
    if (written == 0) continue;
    status = WriteDefault(control, value, written);
    if (default_id == kResetToStandardDefaultId) {
      AccessCacheBuffer(kCacheWrite, gStandardDefaultsCache, gDefaultsCacheCount,
                        control.variable_slot, GetVariableOffset(&control), written, value);
    }
  }
  return status;
}
