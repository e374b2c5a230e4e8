#include "tests/fake/hand_off_list.h"

#include <cstring>

#include "uefi/hob.h"

namespace {

template <typename T>
void Append(std::vector<uint64_t>& list, const T& record) {
  static_assert(sizeof(T) % sizeof(uint64_t) == 0);
  const size_t at = list.size();
  list.resize(at + sizeof(T) / sizeof(uint64_t));
  std::memcpy(list.data() + at, &record, sizeof(T));
}

}  // namespace

std::vector<uint64_t> HandOffList(uint32_t boot_mode,
                                  const std::vector<std::span<const uint8_t>>& capsules) {
  std::vector<uint64_t> list;
  EFI_HOB_HANDOFF_INFO_TABLE first{};
  first.header = {EFI_HOB_TYPE_HANDOFF, sizeof(first), 0};
  first.boot_mode = boot_mode;
  Append(list, first);
  for (const std::span<const uint8_t> capsule : capsules) {
    EFI_HOB_UEFI_CAPSULE block{};
    block.header = {EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(block), 0};
    block.base_address = reinterpret_cast<uintptr_t>(capsule.data());
    block.length = capsule.size();
    Append(list, block);
  }
  const EFI_HOB_GENERIC_HEADER end = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(end), 0};
  Append(list, end);
  return list;
}
