// The signature lists of the secure-boot key databases (EFI_SIGNATURE_LIST records back to
// back): the check and count of a whole database, and the walk of its lists.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"
#include "uefi/global_variable.h"

inline constexpr UINTN kMaxKeyDatabaseSize = 0x20000;
inline constexpr UINTN kSignatureListHeaderSize = 28;
inline constexpr UINTN kSignatureOwnerSize = 16;
// The smallest list that holds a header and one signature of an owner and 1 byte.
inline constexpr UINTN kMinSignatureListSize = 45;

struct SIGNATURE_LIST_HEADER {
  EFI_GUID signature_type;
  uint32_t signature_list_size;
  uint32_t signature_header_size;
  uint32_t signature_size;
};
static_assert(sizeof(SIGNATURE_LIST_HEADER) == kSignatureListHeaderSize);
static_assert(offsetof(SIGNATURE_LIST_HEADER, signature_list_size) == 16);
static_assert(offsetof(SIGNATURE_LIST_HEADER, signature_size) == 24);

// The header of the list at `offset`, when all 28 bytes of it lie inside `data`.
std::optional<SIGNATURE_LIST_HEADER> ReadSignatureListHeader(ByteSpan data, size_t offset);

// Checks every list of a key database and counts its signatures. EFI_SECURITY_VIOLATION for an
// empty or oversized database, a list of a type not accepted, a list size outside 45 to 0x20000,
// a header size other than 0 or a signature size of 0. A last list shorter than it says ends the
// walk without an error, unless it is the first.
EFI_STATUS CountSignatureListEntries(ByteSpan data, UINTN* count);
