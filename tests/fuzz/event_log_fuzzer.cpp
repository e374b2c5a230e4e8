// Feeds arbitrary bytes as the stored "BiosEventLog", the log of the last saved changes that the
// "Last Modified" list shows: its strings must be written back as the same bytes' meaning, so that
// a log read and stored again never changes what it says.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/change_list.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  const std::vector<std::u16string> strings = DecodeEventLog(ByteSpan(data, size));
  if (DecodeEventLog(EncodeEventLog(strings)) != strings) __builtin_trap();
  return 0;
}
