// Feeds arbitrary bytes to the device-path text of the driver-health list: any node kind, length
// or nesting must give a bounded text or a refusal, never a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/lib/device_path_text.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  // A copy of exactly the input, so that any read past it is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  CHAR16* text = DevicePathToText(ByteSpan(bytes));
  if (text != nullptr && WideLength(text) >= kDevicePathTextCharacters) __builtin_trap();
  FreePoolBuffer(text);
  return 0;
}
