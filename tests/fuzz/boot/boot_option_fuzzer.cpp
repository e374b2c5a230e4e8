// Feeds arbitrary bytes to the load-option, key-option and path parsers, and walks whatever they
// accept the way the boot code does, so that an accepted view that reaches outside its bytes, or a
// path walk that runs past its end, shows under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "post/boot/load_option.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/device_path.h"

namespace {

// Walks every node of an accepted list, reading each header from a copy of exactly its bytes.
void WalkPaths(ByteSpan list) {
  while (!list.empty()) {
    const ByteSpan path = FirstDevicePath(list);
    if (path.empty()) __builtin_trap();  // Accepted lists are made of whole paths
    for (size_t at = 0; at < path.size();) {
      ByteReader reader(path.subspan(at));
      reader.Skip(2);
      const uint16_t length = reader.Le16();
      if (reader.Failed() || length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || length > path.size() - at)
        __builtin_trap();
      at += length;
    }
    list = list.subspan(path.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  // A copy of exactly the input, so that any read past it is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  const ByteSpan input(bytes);
  if (const auto option = ParseLoadOption(input)) {
    if (option->description.size() % 2 != 0) __builtin_trap();
    WalkPaths(option->file_path_list);
  }
  if (IsValidFilePathList(input)) WalkPaths(input);
  (void)ParseKeyOption(input);
  return 0;
}
