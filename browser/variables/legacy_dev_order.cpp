#include "browser/variables/legacy_dev_order.h"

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
