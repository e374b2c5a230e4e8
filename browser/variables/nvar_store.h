// The reader of NVRAM store images in the NVAR record format, in which the firmware build keeps
// the defaults images: records back to back from the start of the area, each variable's current
// value at the end of a chain of records, and a table of GUIDs growing backwards from the end.
// The image comes from a variable, so every field is checked against the record and the area.
#pragma once

#include <optional>

#include "platform/byte_reader.h"
#include "uefi/base.h"

inline constexpr uint32_t kNvarSignature = 0x5241564E;  // "NVAR"

// Record flags.
inline constexpr uint8_t kNvarAsciiName = 0x02;
inline constexpr uint8_t kNvarInlineGuid = 0x04;
inline constexpr uint8_t kNvarDataOnly = 0x08;
inline constexpr uint8_t kNvarExtendedHeader = 0x10;
inline constexpr uint8_t kNvarValid = 0x80;
inline constexpr uint8_t kNvarExtendedChecksum = 0x01;  // in the extended area's flags byte

inline constexpr uint32_t kNvarLastInChain = 0xFFFFFF;

// The fixed start of every record.
#pragma pack(push, 1)
struct NVAR_RECORD_HEADER {
  uint32_t signature;
  uint16_t size;
  uint8_t next[3];  // 24-bit offset to the next record of the chain
  uint8_t flags;
};
#pragma pack(pop)
static_assert(sizeof(NVAR_RECORD_HEADER) == 10);
static_assert(offsetof(NVAR_RECORD_HEADER, size) == 4);
static_assert(offsetof(NVAR_RECORD_HEADER, next) == 6);
static_assert(offsetof(NVAR_RECORD_HEADER, flags) == 9);

inline constexpr size_t kNvarGuidIndexSize = 1;
inline constexpr size_t kNvarExtendedSizeBytes = 2;

// A store image as the reader walks it; offsets count from the start of `area`.
struct NVAR_STORE_VIEW {
  ByteSpan area;
  size_t end;     // the records end here; the GUID table ends at area.size()
  size_t first;   // the first record; `end` when the store is empty
  uint32_t kind;  // caller values
  size_t start_offset;
};

// One record taken apart. `data` lies inside the view's area.
struct NVAR_RECORD {
  size_t offset;
  uint16_t size;
  uint32_t next;
  uint8_t flags;
  EFI_GUID guid;
  ByteSpan name;  // without its terminator; ASCII or UTF-16 bytes by the flags
  ByteSpan data;
};

// The view of `area` whose first record is the first valid, live, non-continuation record at or
// after `start_offset`. When there is none and the record at the offset is not valid, the store
// counts as empty.
NVAR_STORE_VIEW InitNvarStore(ByteSpan area, size_t start_offset, uint32_t kind = 0);

// The record at `offset` when it is valid: signature, flags, size, next offset, GUID index,
// name terminator, extended area and checksum all agree with the record and the area.
std::optional<NVAR_RECORD> ReadNvarRecord(const NVAR_STORE_VIEW& view, size_t offset);

std::optional<NVAR_RECORD> FirstNvarRecord(const NVAR_STORE_VIEW& view);
// The next valid, live, non-continuation record after `record`.
std::optional<NVAR_RECORD> NextNvarRecord(const NVAR_RECORD& record, const NVAR_STORE_VIEW& view);

// True when the record's name (ASCII or UTF-16) and GUID are `name` and `guid`.
bool NvarRecordMatches(const NVAR_RECORD& record, const CHAR16* name, const EFI_GUID& guid);
std::optional<NVAR_RECORD> FindNvarRecord(const CHAR16* name, const EFI_GUID& guid,
                                          const NVAR_STORE_VIEW& view);
// The current value of the record's variable: the data of the last valid record of its chain.
ByteSpan GetNvarData(const NVAR_RECORD& record, const NVAR_STORE_VIEW& view);

// GetVariable over the image: EFI_INVALID_PARAMETER for a missing name, GUID or size, or no
// buffer with a size other than 0; EFI_NOT_FOUND; EFI_BUFFER_TOO_SMALL with the size needed.
EFI_STATUS GetNvarVariable(const CHAR16* name, const EFI_GUID* guid, UINTN* size, void* buffer,
                           const NVAR_STORE_VIEW& view);
