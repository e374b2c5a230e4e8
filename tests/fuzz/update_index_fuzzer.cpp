// An index text from the update server.
#include <cstddef>
#include <cstdint>

#include "netupdate/index/update_index.h"
#include "tests/fuzz/fuzz_firmware.h"

// Parses the bytes as an index and traps when the parsed view breaks its own limits: too many
// entries, a newest position outside them, or a nameless entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  const INDEX_VIEW index = ParseUpdateIndex(ByteSpan(data, size));
  if (index.count > kIndexMaxEntries) __builtin_trap();
  if (index.newest && *index.newest >= index.count) __builtin_trap();
  for (uint8_t i = 0; i < index.count; ++i) {
    if (index.entries[i].name.empty()) __builtin_trap();
  }
  return 0;
}
