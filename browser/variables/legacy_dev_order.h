// The layout of "LegacyDevOrder": groups {u32 BBS device type, u16 length, u16 entries} back to
// back, each entry a BBS index in the low byte with the high byte 0xFF for a disabled device.
// Every reader of the variable or of its cached copy walks the groups through this one check.
#pragma once

#include <optional>

#include "platform/byte_reader.h"
#include "uefi/base.h"
#include "uefi/board_contract.h"

inline constexpr EFI_GUID kLegacyDevOrderGuid = {
    0xA56074DB, 0x65FE, 0x45F7, {0xBD, 0x21, 0x2D, 0x2B, 0xDD, 0x8E, 0x96, 0x52}};
inline constexpr CHAR16 kLegacyDevOrderName[] = u"LegacyDevOrder";
// "DisabledDevs", under the boot manager's GUID: the device paths, each with its end node, of the
// legacy devices disabled.
inline constexpr CHAR16 kDisabledDevsName[] = u"DisabledDevs";

inline constexpr size_t kLegacyGroupHeaderSize = 6;  // type and length
inline constexpr size_t kLegacyGroupLengthSize = 2;  // the length counts itself
inline constexpr uint16_t kLegacyEntryDisabled = 0xFF00;
inline constexpr uint16_t kLegacyEntryDisabledMask = 0xFF00;

struct LEGACY_GROUP {
  size_t offset;  // of the group's type field
  uint32_t device_type;
  size_t entries;      // offset of the first entry
  size_t entry_count;  // (length - 2) / 2
  size_t next;         // offset of the following group
};

// The group at `offset` of `value`, or nothing when it is malformed (length below 2, odd, not
// below the value's size, or reaching past the value) or there is no room for a header.
std::optional<LEGACY_GROUP> ReadLegacyGroup(ByteSpan value, size_t offset);

// Entry `index` of a group; the caller keeps the index below entry_count.
uint16_t LegacyEntry(ByteSpan value, const LEGACY_GROUP& group, size_t index);
void SetLegacyEntry(MutableByteSpan value, const LEGACY_GROUP& group, size_t index, uint16_t entry);

// The size of the first device path of `paths`, its end node included; 0 when the bytes hold no
// whole path.
size_t FirstPathSize(ByteSpan paths);
// True when one path of a list of device paths (each with its end node, as "DisabledDevs" and a
// FilePathList hold them) has the same size and bytes as `path`.
bool DevicePathListHolds(ByteSpan list, ByteSpan path);
