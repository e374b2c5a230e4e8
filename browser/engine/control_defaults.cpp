#include "browser/engine/control_defaults.h"

#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/setup_value.h"

EFI_STATUS BuildDefaultsFromControls(VARIABLE_CACHE_ENTRY* cache, UINTN count, uint32_t mask) {
  PAGE_RECORD* page = nullptr;
  for (UINTN index = 0; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
    for (UINTN i = 0; i < page->control_count; ++i) {
      auto* control =
          reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + page->ControlOffsets()[i]);
      const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
      UINTN width = GetStorageWidth(op);
      if (width == 0 || control->default_width == 0) continue;
      if (IsPlainNvramVariable(control->variable_slot, GetVariableRecord(control->variable_slot))) {
        continue;
      }
      // The record holds no more than its default width.
      if (width > control->default_width) width = control->default_width;
      const uint8_t* value = (mask & kManufacturingDefaults) != 0
                                 ? control->DefaultArea()
                                 : control->DefaultArea() + control->default_width;
      const EFI_STATUS status =
          AccessCacheBuffer(kCacheWrite, cache, count, control->variable_slot,
                            GetVariableOffset(control), width, const_cast<uint8_t*>(value));
      if (status == EFI_OUT_OF_RESOURCES) return status;
    }
  }
  return EFI_SUCCESS;
}
