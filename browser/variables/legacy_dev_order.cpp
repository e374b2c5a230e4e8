#include "browser/variables/legacy_dev_order.h"

#include <cstring>

namespace {

constexpr size_t kNodeHeaderSize = 4;
constexpr uint8_t kEndNodeType = 0x7F;

}  // namespace

std::optional<LEGACY_GROUP> ReadLegacyGroup(ByteSpan value, size_t offset) {
  if (offset > value.size()) return std::nullopt;
  ByteReader reader(value.subspan(offset));
  LEGACY_GROUP group = {};
  group.offset = offset;
  group.device_type = reader.Le32();
  const uint16_t length = reader.Le16();
  if (reader.Failed() || length < kLegacyGroupLengthSize || length % 2 != 0 ||
      length >= value.size()) {
    return std::nullopt;
  }
  group.entries = offset + kLegacyGroupHeaderSize;
  group.entry_count = (length - kLegacyGroupLengthSize) / sizeof(uint16_t);
  group.next = offset + sizeof(uint32_t) + length;
  if (group.next > value.size()) return std::nullopt;
  return group;
}

uint16_t LegacyEntry(ByteSpan value, const LEGACY_GROUP& group, size_t index) {
  const size_t at = group.entries + index * sizeof(uint16_t);
  return static_cast<uint16_t>(value[at] | (value[at + 1] << 8));
}

void SetLegacyEntry(MutableByteSpan value, const LEGACY_GROUP& group, size_t index,
                    uint16_t entry) {
  const size_t at = group.entries + index * sizeof(uint16_t);
  value[at] = static_cast<uint8_t>(entry);
  value[at + 1] = static_cast<uint8_t>(entry >> 8);
}

size_t FirstPathSize(ByteSpan paths) {
  for (size_t at = 0; at + kNodeHeaderSize <= paths.size();) {
    const uint16_t length = static_cast<uint16_t>(paths[at + 2] | (paths[at + 3] << 8));
    if (length < kNodeHeaderSize || length > paths.size() - at) return 0;
    if (paths[at] == kEndNodeType) return at + length;
    at += length;
  }
  return 0;
}

bool DevicePathListHolds(ByteSpan list, ByteSpan path) {
  for (size_t at = 0; at < list.size();) {
    const size_t size = FirstPathSize(list.subspan(at));
    if (size == 0) return false;
    if (size == path.size() && std::memcmp(list.data() + at, path.data(), size) == 0) return true;
    at += size;
  }
  return false;
}
