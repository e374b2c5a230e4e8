#include "browser/variables/nvar_store.h"

#include <cstring>

namespace {

constexpr uint8_t kErasedFlags = 0xFF;
constexpr uint16_t kErasedSize = 0xFFFF;

bool PlausibleSize(uint16_t size) {
  return size != kErasedSize && size > sizeof(NVAR_RECORD_HEADER);
}

// The GUID of table entry `index`: the 16 bytes that end 16 x index bytes before the area's end.
// The table grows towards the records, so an entry that reaches into the record that names it
// (or before it) is not one.
std::optional<EFI_GUID> TableGuid(const NVAR_STORE_VIEW& view, uint8_t index, size_t record_end) {
  const size_t from_end = sizeof(EFI_GUID) * (size_t{index} + 1);
  if (from_end > view.area.size() || view.area.size() - from_end < record_end) return std::nullopt;
  ByteReader reader(view.area.subspan(view.area.size() - from_end, sizeof(EFI_GUID)));
  return reader.Guid();
}

bool ChecksumHolds(ByteSpan record) {
  uint8_t sum = record[offsetof(NVAR_RECORD_HEADER, flags)];
  sum = static_cast<uint8_t>(sum + record[offsetof(NVAR_RECORD_HEADER, size)] +
                             record[offsetof(NVAR_RECORD_HEADER, size) + 1]);
  for (size_t i = sizeof(NVAR_RECORD_HEADER); i < record.size(); ++i) {
    sum = static_cast<uint8_t>(sum + record[i]);
  }
  return sum == 0;
}

bool IsLive(const NVAR_RECORD& record) {
  return (record.flags & kNvarValid) != 0 && (record.flags & kNvarDataOnly) == 0;
}

}  // namespace

std::optional<NVAR_RECORD> ReadNvarRecord(const NVAR_STORE_VIEW& view, size_t offset) {
  if (offset >= view.end) return std::nullopt;
  ByteReader header(view.area.subspan(offset, view.end - offset));
  NVAR_RECORD record = {};
  record.offset = offset;
  const uint32_t signature = header.Le32();
  record.size = header.Le16();
  record.next = header.Le24();
  record.flags = header.Le8();
  if (header.Failed() || signature != kNvarSignature || record.flags == kErasedFlags ||
      !PlausibleSize(record.size) || record.size > view.end - offset) {
    return std::nullopt;
  }
  if (record.next != kNvarLastInChain &&
      (record.next < record.size || record.next >= view.end - offset)) {
    return std::nullopt;
  }
  const ByteSpan bytes = view.area.subspan(offset, record.size);
  size_t body_end = record.size;
  if ((record.flags & kNvarExtendedHeader) != 0) {
    const size_t extended = bytes[record.size - 2] | (size_t{bytes[record.size - 1]} << 8);
    if (extended < kNvarExtendedSizeBytes + 1 ||
        extended > record.size - sizeof(NVAR_RECORD_HEADER)) {
      return std::nullopt;
    }
    body_end = record.size - extended;
    const bool checksummed = (bytes[body_end] & kNvarExtendedChecksum) != 0;
    if (checksummed && (record.flags & kNvarValid) != 0 && !ChecksumHolds(bytes)) {
      return std::nullopt;
    }
  }
  ByteReader body(bytes.subspan(0, body_end));
  body.Skip(sizeof(NVAR_RECORD_HEADER));
  if ((record.flags & kNvarDataOnly) == 0) {
    if ((record.flags & kNvarInlineGuid) != 0) {
      record.guid = body.Guid();
    } else {
      const std::optional<EFI_GUID> guid = TableGuid(view, body.Le8(), offset + record.size);
      if (!guid) return std::nullopt;
      record.guid = *guid;
    }
    record.name =
        (record.flags & kNvarAsciiName) != 0 ? body.TerminatedAscii() : body.TerminatedUtf16();
  }
  record.data = body.Rest();
  if (body.Failed()) return std::nullopt;
  return record;
}

NVAR_STORE_VIEW InitNvarStore(ByteSpan area, size_t start_offset, uint32_t kind) {
  NVAR_STORE_VIEW view = {};
  view.area = area;
  view.end = area.size();
  view.kind = kind;
  view.start_offset = start_offset;
  view.first = view.end;
  const std::optional<NVAR_RECORD> at_start = ReadNvarRecord(view, start_offset);
  if (at_start && IsLive(*at_start)) {
    view.first = start_offset;
    return view;
  }
  if (!at_start) {
    // Nothing valid at the start: the area is empty from there.
    view.end = start_offset < area.size() ? start_offset : area.size();
    view.first = view.end;
    return view;
  }
  const std::optional<NVAR_RECORD> next = NextNvarRecord(*at_start, view);
  if (next) view.first = next->offset;
  return view;
}

std::optional<NVAR_RECORD> FirstNvarRecord(const NVAR_STORE_VIEW& view) {
  return ReadNvarRecord(view, view.first);
}

std::optional<NVAR_RECORD> NextNvarRecord(const NVAR_RECORD& record, const NVAR_STORE_VIEW& view) {
  size_t position = record.offset + record.size;
  while (position < view.end) {
    const std::optional<NVAR_RECORD> candidate = ReadNvarRecord(view, position);
    if (candidate) {
      if (IsLive(*candidate)) return candidate;
      position += candidate->size;
      continue;
    }
    // Step over a damaged record only when its size is plausible.
    ByteReader header(view.area.subspan(position, view.end - position));
    header.Skip(offsetof(NVAR_RECORD_HEADER, size));
    const uint16_t size = header.Le16();
    if (header.Failed() || !PlausibleSize(size) || size > view.end - position) return std::nullopt;
    position += size;
  }
  return std::nullopt;
}

bool NvarRecordMatches(const NVAR_RECORD& record, const CHAR16* name, const EFI_GUID& guid) {
  const bool ascii = (record.flags & kNvarAsciiName) != 0;
  const size_t unit = ascii ? 1 : 2;
  const size_t length = record.name.size() / unit;
  for (size_t i = 0; i < length; ++i) {
    const CHAR16 character =
        ascii ? record.name[i]
              : static_cast<CHAR16>(record.name[2 * i] | (record.name[2 * i + 1] << 8));
    if (name[i] != character || name[i] == 0) return false;
  }
  if (name[length] != 0) return false;
  return std::memcmp(&record.guid, &guid, sizeof(guid)) == 0;
}

std::optional<NVAR_RECORD> FindNvarRecord(const CHAR16* name, const EFI_GUID& guid,
                                          const NVAR_STORE_VIEW& view) {
  for (std::optional<NVAR_RECORD> record = FirstNvarRecord(view); record;
       record = NextNvarRecord(*record, view)) {
    if (NvarRecordMatches(*record, name, guid)) return record;
  }
  return std::nullopt;
}

ByteSpan GetNvarData(const NVAR_RECORD& record, const NVAR_STORE_VIEW& view) {
  NVAR_RECORD current = record;
  // Each next offset is at least the record's size, so the chain only moves forward.
  while (current.next != kNvarLastInChain) {
    const std::optional<NVAR_RECORD> later = ReadNvarRecord(view, current.offset + current.next);
    if (!later) break;
    current = *later;
  }
  return current.data;
}

EFI_STATUS GetNvarVariable(const CHAR16* name, const EFI_GUID* guid, UINTN* size, void* buffer,
                           const NVAR_STORE_VIEW& view) {
  if (name == nullptr || guid == nullptr || size == nullptr || (buffer == nullptr && *size != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  const std::optional<NVAR_RECORD> record = FindNvarRecord(name, *guid, view);
  if (!record) return EFI_NOT_FOUND;
  const ByteSpan data = GetNvarData(*record, view);
  if (*size < data.size()) {
    *size = data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  *size = data.size();
  return EFI_SUCCESS;
}
