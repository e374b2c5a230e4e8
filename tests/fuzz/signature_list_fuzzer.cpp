// Feeds arbitrary bytes to the key-database check as a whole database, and walks the headers it
// accepted, so that a list size or signature size taken from the bytes that reaches outside them
// shows under the sanitizers.
#include <cstdint>

#include "post/board/signature_list.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  const ByteSpan database(data, size);
  UINTN count = 0;
  if (CountSignatureListEntries(database, &count) != EFI_SUCCESS) return 0;
  size_t signatures = 0;
  for (size_t offset = 0; offset < database.size();) {
    const auto list = ReadSignatureListHeader(database, offset);
    if (!list || list->signature_list_size > database.size() - offset) break;
    for (size_t at = kSignatureListHeaderSize; at < list->signature_list_size;
         at += list->signature_size) {
      ++signatures;
    }
    offset += list->signature_list_size;
  }
  if (signatures != count) __builtin_trap();
  return 0;
}
