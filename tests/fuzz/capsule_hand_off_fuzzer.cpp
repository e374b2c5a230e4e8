// Feeds arbitrary bytes as the capsule block that the platform's early phase left in memory for a
// flash-update boot, the way the flash utility takes it: the hand-off list is found through the
// system table, the block is accepted past its update header, the firmware capsule's header says
// how far the capsule runs and where its image begins, and the image is walked for the flash
// driver. No platform flash service is installed, so nothing is ever started.
#include <cstdint>
#include <span>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "frontend/tools/flash_capsule.h"
#include "tests/fake/hand_off_list.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/configuration_table.h"
#include "uefi/hob.h"

namespace {

void CheckInside(ByteSpan whole, ByteSpan part) {
  if (part.data() < whole.data() || part.data() + part.size() > whole.data() + whole.size()) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  const ByteSpan block(data, size);
  std::vector<uint64_t> hand_off = HandOffList(BOOT_ON_FLASH_UPDATE, {block});
  EFI_CONFIGURATION_TABLE table = {kHobListGuid, hand_off.data()};
  EFI_SYSTEM_TABLE system_table = {};
  system_table.number_of_table_entries = 1;
  system_table.configuration_table = &table;
  gSystemTable = &system_table;
  ByteSpan capsule;
  if (ReadBootMode() == BOOT_ON_FLASH_UPDATE && FindCapsuleHob(&capsule)) {
    CheckInside(block, capsule);
    if (LoadFlashDriverFromCapsule(capsule) == EFI_SUCCESS) __builtin_trap();
  }
  gSystemTable = nullptr;
  return 0;
}
