// The board's parsers of outside bytes: the image archive's index and the SMBIOS structure table.
// The first byte chooses the parser; every image handed out must lie inside the input.
#include <cstddef>
#include <cstdint>

#include "reference-board/drivers/images/image_archive.h"
#include "reference-board/drivers/sensors/smbios_facts.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

void CheckInside(ByteSpan whole, ByteSpan part) {
  if (part.empty()) return;
  if (part.data() < whole.data() || part.data() + part.size() > whole.data() + whole.size()) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  if (size == 0) return 0;
  const ByteSpan input(data + 1, size - 1);
  if (data[0] & 1) {
    const SMBIOS_FACTS facts = ParseSmbiosTable(input);
    if (facts.slot_count > kSmbiosMemorySlots) __builtin_trap();
    for (size_t i = 0; i < facts.slot_count; ++i) {
      if (facts.slots[i].part_number[kSmbiosTextCharacters - 1] != '\0') __builtin_trap();
    }
    return 0;
  }
  const std::optional<ImageArchive> archive = ImageArchive::Parse(input);
  if (!archive) return 0;
  for (uint32_t id = 0; id <= UINT16_MAX; id += 97) CheckInside(input, archive->Find(id));
  return 0;
}
