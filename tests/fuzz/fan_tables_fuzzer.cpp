// Feeds arbitrary bytes as the fan tools' two variables in the engine's working cache: the first
// byte is the length of "ZFan", the rest of it "ZFanConfig" (and also the value of every stored
// variable read, the calibration and the board's fan features among them). The four fan tables
// and the active pair are built from them as the fan tools' start does; every curve is read
// afterwards, so that a table filled from outside either variable shows under the sanitizers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "browser/engine/form_tables.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/variable_cache.h"
#include "frontend/tools/fan_tables.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

// The working cache's entry of the variable `name`, or null when the board has none.
VARIABLE_CACHE_ENTRY* CacheEntryOf(std::u16string_view name) {
  for (UINTN slot = 0; slot < VariableCount() && slot < gVariableCacheCount; ++slot) {
    const VARIABLE_RECORD* record = GetVariableRecord(slot);
    if (record != nullptr && std::u16string_view(record->name) == name) {
      return &gVariableCache[slot];
    }
  }
  return nullptr;
}

uint32_t ReadTables() {
  uint32_t folded = 0;
  for (const FAN_TABLE& table : gFanTables) {
    for (const FAN_CURVE& curve : table.curves) {
      for (int i = 0; i < kFanCurvePoints; ++i) folded ^= curve.temperature[i] ^ curve.duty[i];
    }
    folded ^= table.mode ^ table.minimum_duty;
  }
  for (const FAN_TABLE& table : gActiveFanTables) folded ^= table.mode ^ table.curve_type;
  return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  if (size == 0) return 0;
  const size_t zfan_size = data[0] < size - 1 ? data[0] : size - 1;
  const ByteSpan zfan(data + 1, zfan_size);
  const ByteSpan config(data + 1 + zfan_size, size - 1 - zfan_size);
  UseFuzzFirmware();
  UseFuzzPackageList({});  // a database that holds no driver's forms
  UseFuzzVariable(config);
  std::vector<uint8_t> setup_data;
  if (!UseBuiltSetupData(FOYER_SETUP_DATA, &setup_data)) {
    std::fprintf(stderr, "the built setup data (%s) is missing or not sound\n", FOYER_SETUP_DATA);
    std::abort();
  }
  if (RegisterFormsPackages() == EFI_SUCCESS && BuildVariableCache(nullptr) == EFI_SUCCESS) {
    VARIABLE_CACHE_ENTRY* zfan_entry = CacheEntryOf(u"ZFan");
    VARIABLE_CACHE_ENTRY* config_entry = CacheEntryOf(u"ZFanConfig");
    if (zfan_entry == nullptr || config_entry == nullptr) {
      std::fprintf(stderr, "the board's setup data has no fan variables\n");
      std::abort();
    }
    if (SetCacheEntry(zfan_entry, zfan.data(), zfan.size()) &&
        SetCacheEntry(config_entry, config.data(), config.size())) {
      LoadFanTables();
      volatile uint32_t sink = ReadTables();
      (void)sink;
    }
  }
  ReleaseFormTables();
  FreeVariableCache();
  UnloadSetupData();
  ForgetFuzzVariable();
  ForgetFuzzPackageList();
  return 0;
}
