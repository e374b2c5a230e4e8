/*
 * Searches firmware data in place, the configuration table by index and the HOB list by adding
 * each record's length to its address, and hands back pointers rather than copies.
 */
#include "browser/lib/firmware_tables.h"

#include <cstring>

#include "browser/lib/firmware_services.h"

namespace {

constexpr uint16_t kHobTypeCapsule = 0x000B;
constexpr uint16_t kHobTypeEndOfList = 0xFFFF;
constexpr size_t kHobLengthOffset = 2;

// memcpy allows for an unaligned address.
uint16_t Read16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

}  // namespace

void* GetConfigurationTable(const EFI_GUID& guid) {
  if (gSystemTable == nullptr) return nullptr;
  for (UINTN i = 0; i < gSystemTable->number_of_table_entries; ++i) {
    const EFI_CONFIGURATION_TABLE& entry = gSystemTable->configuration_table[i];
    if (entry.vendor_guid == guid) return entry.vendor_table;
  }
  return nullptr;
}

EFI_STATUS GetNextCapsuleHob(const void*, const uint8_t** hob) {
  if (hob == nullptr || *hob == nullptr) return EFI_INVALID_PARAMETER;
  const uint8_t* at = *hob;
  while (true) {
    if (Read16(at) == kHobTypeEndOfList) return EFI_NOT_FOUND;
    const uint16_t length = Read16(at + kHobLengthOffset);
    // A HOB without a length would hold the walk in place.
    if (length == 0) return EFI_NOT_FOUND;
    // Steps before testing, so passing the last result back finds the following capsule; on
    // EFI_NOT_FOUND *hob is unchanged.
    at += length;
    if (Read16(at) == kHobTypeCapsule) {
      *hob = at;
      return EFI_SUCCESS;
    }
  }
}
