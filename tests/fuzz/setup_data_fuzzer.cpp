// Feeds arbitrary bytes to the check of the setup data that the board's volume holds, and when it
// passes, sets the table pointers and reads every page, control (with its default area), variable
// and form set they lead to, so that a record the check let through outside the image shows under
// the sanitizers.
#include <cstdint>
#include <vector>

#include "browser/engine/setup_data.h"
#include "browser/engine/setup_data_records.h"
#include "browser/engine/setup_data_validation.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

uint8_t ReadAll(const uint8_t* bytes, size_t size) {
  uint8_t folded = 0;
  for (size_t i = 0; i < size; ++i) folded = folded ^ bytes[i];
  return folded;
}

uint8_t ReadTables() {
  uint8_t folded = 0;
  PAGE_RECORD* page = nullptr;
  for (UINTN index = 0; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
    folded ^= ReadAll(reinterpret_cast<const uint8_t*>(page), sizeof(PAGE_RECORD));
    for (UINTN i = 0; i < page->control_count; ++i) {
      const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                    page->ControlOffsets()[i]);
      folded ^= ReadAll(reinterpret_cast<const uint8_t*>(control),
                        CONTROL_RECORD::SizeFor(control->default_width, control->default_count));
    }
  }
  for (UINTN slot = 0; slot < VariableCount(); ++slot) {
    folded ^=
        ReadAll(reinterpret_cast<const uint8_t*>(GetVariableRecord(slot)), sizeof(VARIABLE_RECORD));
  }
  const OFFSET_LIST* formsets = gSetupTables.formset_list;
  for (uint32_t i = 0; i < formsets->count; ++i) {
    folded ^= ReadAll(reinterpret_cast<const uint8_t*>(formsets) + formsets->Offsets()[i],
                      sizeof(FORMSET_GUID_ENTRY));
  }
  return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  // The section's buffer is the pool's, so the image starts as aligned as the pool allocates.
  std::vector<uint8_t> image(data, data + size);
  if (ValidateSetupData(ByteSpan(image)) != EFI_SUCCESS) return 0;
  gSetupTables.base = image.data();
  gSetupTables.size = image.size();
  if (!EFI_ERROR(SetSetupDataPointers())) {
    volatile uint8_t sink = ReadTables();
    (void)sink;
  }
  UnloadSetupData();
  return 0;
}
