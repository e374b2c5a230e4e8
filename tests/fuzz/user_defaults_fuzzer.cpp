// Feeds arbitrary bytes as the stored user defaults, the image that "Save as User Defaults" wrote
// and "Restore User Defaults" reads back: with the board's setup data registered and the working
// cache built, the image is the cache's value of its slot, and every record it holds is matched
// to a variable and restored. Every value of the cache is read afterwards, so that a record that
// reaches outside the image, or a value restored at a size other than its own, shows under the
// sanitizers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "browser/engine/form_tables.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/user_defaults.h"
#include "browser/variables/variable_cache.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

uint8_t ReadCache() {
  uint8_t folded = 0;
  for (UINTN slot = 0; slot < gVariableCacheCount; ++slot) {
    const auto* bytes = static_cast<const uint8_t*>(gVariableCache[slot].buffer);
    for (uint64_t i = 0; i < gVariableCache[slot].size; ++i) folded = folded ^ bytes[i];
  }
  return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  UseFuzzPackageList({});  // a database that holds no driver's forms
  std::vector<uint8_t> setup_data;
  if (!UseBuiltSetupData(FOYER_SETUP_DATA, &setup_data)) {
    std::fprintf(stderr, "the built setup data (%s) is missing or not sound\n", FOYER_SETUP_DATA);
    std::abort();
  }
  if (RegisterFormsPackages() == EFI_SUCCESS && BuildVariableCache(nullptr) == EFI_SUCCESS &&
      gVariableCacheCount > kUserDefaultsSlot &&
      SetCacheEntry(&gVariableCache[kUserDefaultsSlot], data, size)) {
    LoadUserDefaults();
    volatile uint8_t sink = ReadCache();
    (void)sink;
  }
  ReleaseFormTables();
  FreeVariableCache();
  UnloadSetupData();
  ForgetFuzzPackageList();
  return 0;
}
