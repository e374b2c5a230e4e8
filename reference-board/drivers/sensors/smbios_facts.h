// The facts the board reads from the firmware's SMBIOS table: the processor's clocks and the
// memory modules in their slots. The parser is a pure function of the table's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"
#include "uefi/system_table.h"

inline constexpr size_t kSmbiosMemorySlots = 4;
inline constexpr size_t kSmbiosTextCharacters = 40;

struct SMBIOS_MEMORY_DEVICE {
  char locator[kSmbiosTextCharacters];
  char manufacturer[kSmbiosTextCharacters];
  char part_number[kSmbiosTextCharacters];
  uint64_t size_mb;    // 0: the slot is empty
  uint32_t speed_mhz;  // the configured speed, else the module's; 0 when unknown
};

struct SMBIOS_FACTS {
  uint32_t cpu_mhz = 0;             // current speed; 0 when unknown
  uint32_t external_clock_mhz = 0;  // 0 when unknown
  SMBIOS_MEMORY_DEVICE slots[kSmbiosMemorySlots] = {};
  size_t slot_count = 0;  // memory-device records seen, empty slots included
};

// The facts of a structure table; structures cut short end the walk with what was read so far.
SMBIOS_FACTS ParseSmbiosTable(ByteSpan table);

// The structure table that the system table's SMBIOS entry point names (the 64-bit entry point
// first); nullopt when there is none.
std::optional<ByteSpan> FindSmbiosTable(const EFI_SYSTEM_TABLE* system_table);
