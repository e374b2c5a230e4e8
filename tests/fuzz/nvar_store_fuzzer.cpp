// Feeds arbitrary bytes to the NVAR store reader as a defaults image: walks every record, looks a
// variable up and reads its value the way the defaults build does.
#include <cstdint>
#include <vector>

#include "browser/variables/nvar_store.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/board_contract.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  const ByteSpan area(data, size);
  const NVAR_STORE_VIEW view = InitNvarStore(area, 0);
  for (std::optional<NVAR_RECORD> record = FirstNvarRecord(view); record;
       record = NextNvarRecord(*record, view)) {
    const ByteSpan value = GetNvarData(*record, view);
    volatile uint8_t sink = value.empty() ? 0 : value[value.size() - 1];
    (void)sink;
  }
  UINTN needed = 0;
  if (GetNvarVariable(u"Setup", &kSetupVariableGuid, &needed, nullptr, view) ==
      EFI_BUFFER_TOO_SMALL) {
    std::vector<uint8_t> buffer(needed);
    GetNvarVariable(u"Setup", &kSetupVariableGuid, &needed, buffer.data(), view);
  }
  return 0;
}
