// Feeds arbitrary bytes to the description of a disk from its ATA identify data, as any drive
// plugged into a SATA or M.2 port answers it; the line made must fit the port's text.
#include <cstdint>

#include "frontend/tools/storage_ports.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  const std::optional<std::u16string> text = DescribeIdentifyData(ByteSpan(data, size));
  if (text && text->size() >= kStorageTextCharacters) __builtin_trap();
  return 0;
}
