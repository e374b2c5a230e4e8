// Feeds arbitrary text to the readers of configuration strings that drivers answer with: the
// response check, the block parser and the hexadecimal conversions.
#include <cstring>
#include <vector>

#include "browser/engine/hii_config_strings.h"
#include "browser/lib/pool.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {
constexpr size_t kVariableSize = 32;
constexpr size_t kMaxWidth = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  if (size < 1) return 0;
  // The first byte picks a width from 1 to 64, never 0: a byte of 63 gives 64 and a byte of 64
  // gives 1 again.
  const size_t width = 1 + data[0] % kMaxWidth;
  // The extra element is the terminating zero. An odd last byte is dropped: an input of 6 bytes
  // leaves 5 of text, which is two characters and the terminator.
  std::vector<CHAR16> text((size - 1) / sizeof(CHAR16) + 1, 0);
  std::memcpy(text.data(), data + 1, (size - 1) / sizeof(CHAR16) * sizeof(CHAR16));

  CheckConfigResponse(text.data(), false);
  CheckConfigResponse(text.data(), true);
  uint8_t variable[kVariableSize] = {};
  ParseConfigValue(variable, sizeof(variable), text.data());

  uint8_t bytes[kVariableSize] = {};
  UINTN room = sizeof(bytes);
  UINTN digits = 0;
  HexStringToBuffer(bytes, &room, text.data(), &digits);
  // The size went in by pointer, so it is set again to the full buffer for the second conversion.
  room = sizeof(bytes);
  HexToUtf16Buffer(bytes, &room, text.data(), &digits);

  uint8_t* value = nullptr;
  UINTN value_size = 0;
  ConfigHexToValue(&value, &value_size, text.data(), width);
  FreeAndNull(&value);
  ConfigHexToBuffer(&value, &value_size, text.data());
  FreeAndNull(&value);
  return 0;
}
