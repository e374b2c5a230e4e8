// Feeds arbitrary bytes as the platform's language codes (the variable another driver wrote) to
// the list that setup's language control and every string the engine makes are built from, and
// reads every entry made, so that a code that runs past the value shows under the sanitizers.
#include <cstdint>
#include <cstring>

#include "browser/engine/language_list.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  UseFuzzVariable(ByteSpan(data, size));
  LoadPlatformLanguages();
  // An empty code holds no language.
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    if (std::strlen(gLanguageList[i].ascii_code) == 0) __builtin_trap();
  }
  FreePlatformLanguages();
  ForgetFuzzVariable();
  return 0;
}
