/*
 * Finds the firmware's SMBIOS table through the system table and reduces it to processor clocks
 * and memory modules. FindSmbiosTable yields the table's bytes, and ParseSmbiosTable walks them
 * record by record, each a formatted area followed by its strings. A field that is absent or
 * marked unknown becomes 0, and a missing string becomes empty.
 */
#include "reference-board/drivers/sensors/smbios_facts.h"

#include <algorithm>
#include <cstring>

#include "uefi/configuration_table.h"

namespace {

constexpr uint8_t kTypeProcessor = 4;
constexpr uint8_t kTypeMemoryDevice = 17;
constexpr uint8_t kTypeEnd = 127;
// Type, length and a two-byte handle; the length byte counts these four bytes too.
constexpr size_t kHeaderSize = 4;

// Offsets within a processor record.
constexpr size_t kProcessorExternalClock = 0x12;
constexpr size_t kProcessorCurrentSpeed = 0x16;
// Offsets within a memory-device record.
constexpr size_t kMemorySize = 0x0C;
constexpr size_t kMemoryLocator = 0x10;
constexpr size_t kMemorySpeed = 0x15;
constexpr size_t kMemoryManufacturer = 0x17;
constexpr size_t kMemoryPartNumber = 0x1A;
constexpr size_t kMemoryExtendedSize = 0x1C;
constexpr size_t kMemoryConfiguredSpeed = 0x20;

constexpr uint16_t kSizeUnknown = 0xFFFF;
constexpr uint16_t kSizeInKilobytes = 0x8000;
constexpr uint16_t kSizeExtended = 0x7FFF;
constexpr uint16_t kSpeedUnknown = 0xFFFF;
constexpr uint32_t kKilobytesPerMegabyte = 1024;

// Entry points: the 2.1 one names a 32-bit table, the 3.0 one a 64-bit one.
constexpr size_t kEntry21Length = 0x16;
constexpr size_t kEntry21Address = 0x18;
constexpr size_t kEntry21Size = 0x1F;
constexpr size_t kEntry30Length = 0x0C;
constexpr size_t kEntry30Address = 0x10;
constexpr size_t kEntry30Size = 0x18;

// A field of the formatted area, or 0 when the record is too short to hold it.
uint32_t Field(ByteSpan record, size_t offset, size_t width) {
  // Records grew over the SMBIOS versions, so a short one is normal. The extended size, four bytes
  // at 0x1C, needs a record of at least 32 bytes.
  if (offset + width > record.size()) return 0;
  ByteReader reader(record.subspan(offset, width));
  return width == 1 ? reader.Le8() : width == 2 ? reader.Le16() : reader.Le32();
}

// String `index` (from 1) of the string set, copied with the trailing spaces cut.
void CopyString(ByteSpan strings, uint8_t index, char* out) {
  out[0] = '\0';
  // Index 0 means that the record names no string.
  if (index == 0) return;
  ByteReader reader(strings);
  ByteSpan text;
  // Strings have no offsets, so reaching number 3 means reading the two before it.
  for (uint8_t i = 0; i < index; ++i) {
    text = reader.TerminatedAscii();
    if (reader.Failed() || text.empty()) return;
  }
  // Leaves room for the terminator: at most 39 characters are kept, and spaces are trimmed after
  // that cut.
  size_t length = std::min(text.size(), kSmbiosTextCharacters - 1);
  while (length > 0 && text[length - 1] == ' ') --length;
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

uint64_t MemorySizeMb(ByteSpan record) {
  const uint32_t size = Field(record, kMemorySize, 2);
  // The unknown mark also has the kilobyte bit set, so it must be tested before that bit. It gives
  // 0, the same as an empty slot.
  if (size == 0 || size == kSizeUnknown) return 0;
  if (size == kSizeExtended) return Field(record, kMemoryExtendedSize, 4);
  // 0x8400 is 0x400 kilobytes, which gives 1 MB.
  if (size & kSizeInKilobytes) return (size & ~kSizeInKilobytes) / kKilobytesPerMegabyte;
  return size;
}

uint32_t Speed(uint32_t value) { return value == kSpeedUnknown ? 0 : value; }

void ReadMemoryDevice(ByteSpan record, ByteSpan strings, SMBIOS_MEMORY_DEVICE& slot) {
  slot.size_mb = MemorySizeMb(record);
  slot.speed_mhz = Speed(Field(record, kMemoryConfiguredSpeed, 2));
  // The configured speed is 0 when unknown or when the record ends before it; the module's own
  // speed then serves.
  if (slot.speed_mhz == 0) slot.speed_mhz = Speed(Field(record, kMemorySpeed, 2));
  CopyString(strings, static_cast<uint8_t>(Field(record, kMemoryLocator, 1)), slot.locator);
  CopyString(strings, static_cast<uint8_t>(Field(record, kMemoryManufacturer, 1)),
             slot.manufacturer);
  CopyString(strings, static_cast<uint8_t>(Field(record, kMemoryPartNumber, 1)), slot.part_number);
}

// The string set after a record: up to and including the double NUL.
ByteSpan StringSet(ByteReader& reader) {
  const size_t start = reader.Position();
  const ByteSpan rest = reader.Rest();
  for (size_t at = 0; at + 1 < rest.size(); ++at) {
    // For the bytes "AB", NUL, NUL the match is at 2: the span returned is "AB" with its own NUL,
    // and the reader moves on 4 bytes to the next record. A record without strings still has two
    // NULs and gives a span of one NUL.
    if (rest[at] == 0 && rest[at + 1] == 0) {
      reader.Seek(start + at + 2);
      return rest.first(at + 1);
    }
  }
  // Without a double NUL the next record cannot be found, so the failure ends the caller's walk.
  reader.Fail();
  return {};
}

}  // namespace

SMBIOS_FACTS ParseSmbiosTable(ByteSpan table) {
  SMBIOS_FACTS facts;
  ByteReader reader(table);
  while (!reader.Failed() && reader.Remaining() >= kHeaderSize) {
    const size_t start = reader.Position();
    const uint8_t type = reader.Le8();
    const uint8_t length = reader.Le8();
    // A length below the header size cannot describe a record, so the walk stops.
    if (length < kHeaderSize) break;
    // Back to the record's start, because field offsets count from its type byte.
    reader.Seek(start);
    const ByteSpan record = reader.Bytes(length);
    const ByteSpan strings = StringSet(reader);
    // Tested before the record is used, so one that is cut short adds nothing to the facts.
    if (reader.Failed() || type == kTypeEnd) break;
    // The first processor with a known speed wins; one that reads 0 leaves the place to a later
    // record.
    if (type == kTypeProcessor && facts.cpu_mhz == 0) {
      facts.cpu_mhz = Speed(Field(record, kProcessorCurrentSpeed, 2));
      facts.external_clock_mhz = Speed(Field(record, kProcessorExternalClock, 2));
    } else if (type == kTypeMemoryDevice && facts.slot_count < kSmbiosMemorySlots) {
      // An empty slot is counted as well. Once all the slots are filled, further memory devices
      // are passed over.
      ReadMemoryDevice(record, strings, facts.slots[facts.slot_count++]);
    }
  }
  return facts;
}

std::optional<ByteSpan> FindSmbiosTable(const EFI_SYSTEM_TABLE* system_table) {
  const uint8_t* entry21 = nullptr;
  const uint8_t* entry30 = nullptr;
  for (UINTN i = 0; i < system_table->number_of_table_entries; ++i) {
    const EFI_CONFIGURATION_TABLE& entry = system_table->configuration_table[i];
    // The loop runs to the end, so both kinds of entry point are noted whatever their order.
    if (entry.vendor_guid == kSmbios3TableGuid) entry30 = static_cast<uint8_t*>(entry.vendor_table);
    if (entry.vendor_guid == kSmbiosTableGuid) entry21 = static_cast<uint8_t*>(entry.vendor_table);
  }
  if (entry30 != nullptr) {
    ByteReader reader(ByteSpan(entry30, kEntry30Size));
    reader.Seek(kEntry30Length);
    const uint32_t size = reader.Le32();
    reader.Seek(kEntry30Address);
    const uint64_t address = reader.Le64();
    // An entry point without an address or size is passed over, and the 2.1 one gets its turn.
    if (!reader.Failed() && address != 0 && size != 0) {
      // The span refers to the firmware's own memory; nothing is copied.
      return ByteSpan(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)), size);
    }
  }
  if (entry21 != nullptr) {
    ByteReader reader(ByteSpan(entry21, kEntry21Size));
    reader.Seek(kEntry21Length);
    const uint16_t size = reader.Le16();
    reader.Seek(kEntry21Address);
    const uint32_t address = reader.Le32();
    if (!reader.Failed() && address != 0 && size != 0) {
      return ByteSpan(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)), size);
    }
  }
  return std::nullopt;
}
