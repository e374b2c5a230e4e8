#include "browser/engine/setup_data_validation.h"

#include <cstddef>

#include "browser/engine/setup_data_records.h"

namespace {

constexpr size_t kListAlignment = 4;
constexpr size_t kRecordAlignment = 8;
constexpr size_t kFormSetEntryAlignment = 4;

bool IsAligned(size_t offset, size_t alignment) { return offset % alignment == 0; }

// Reads an OFFSET_LIST at `offset`; its entries are left in `entries`. Empty on failure.
struct ListView {
  bool valid = false;
  uint32_t count = 0;
  size_t entries_offset = 0;
};

ListView ReadList(ByteSpan image, size_t offset) {
  ByteReader reader(image);
  if (!IsAligned(offset, kListAlignment)) return {};
  reader.Seek(offset);
  ListView list;
  list.count = reader.Le32();
  list.entries_offset = reader.Position();
  reader.Skip(size_t{list.count} * sizeof(uint32_t));
  list.valid = !reader.Failed();
  return list;
}

uint32_t ListEntry(ByteSpan image, const ListView& list, uint32_t index) {
  ByteReader reader(image);
  reader.Seek(list.entries_offset + size_t{index} * sizeof(uint32_t));
  return reader.Le32();
}

// True when `size` bytes at `offset` lie inside the image.
bool Fits(ByteSpan image, size_t offset, size_t size) {
  return offset <= image.size() && size <= image.size() - offset;
}

bool ValidControl(ByteSpan image, size_t control_offset, uint32_t variable_count) {
  if (!IsAligned(control_offset, kRecordAlignment) ||
      !Fits(image, control_offset, sizeof(CONTROL_RECORD))) {
    return false;
  }
  ByteReader reader(image);
  reader.Seek(control_offset + offsetof(CONTROL_RECORD, variable_slot));
  const uint32_t slot = reader.Le32();
  reader.Seek(control_offset + offsetof(CONTROL_RECORD, default_count));
  const uint8_t default_count = reader.Le8();
  reader.Seek(control_offset + offsetof(CONTROL_RECORD, default_width));
  const uint16_t default_width = reader.Le16();
  return !reader.Failed() && slot < variable_count &&
         Fits(image, control_offset, CONTROL_RECORD::SizeFor(default_width, default_count));
}

bool ValidPage(ByteSpan image, size_t page_offset, size_t control_area, uint32_t variable_count,
               uint32_t formset_count) {
  if (!IsAligned(page_offset, kRecordAlignment)) return false;
  ByteReader reader(image);
  reader.Seek(page_offset + offsetof(PAGE_RECORD, formset_index));
  const uint16_t formset_index = reader.Le16();
  reader.Seek(page_offset + offsetof(PAGE_RECORD, control_count));
  const uint32_t control_count = reader.Le32();
  if (reader.Failed() || formset_index >= formset_count) return false;
  for (uint32_t i = 0; i < control_count; ++i) {
    const uint32_t control = reader.Le32();
    if (reader.Failed() || !ValidControl(image, control_area + control, variable_count)) {
      return false;
    }
  }
  return true;
}

// Every record of a list whose offsets count from the list itself.
bool ValidRecords(ByteSpan image, size_t list_offset, const ListView& list, size_t record_size,
                  size_t alignment) {
  for (uint32_t i = 0; i < list.count; ++i) {
    const size_t record = list_offset + ListEntry(image, list, i);
    if (!IsAligned(record, alignment) || !Fits(image, record, record_size)) return false;
  }
  return true;
}

}  // namespace

EFI_STATUS ValidateSetupData(ByteSpan image) {
  ByteReader header(image);
  header.Seek(offsetof(SETUP_DATA_HEADER, screen_strings_offset));
  const uint32_t screen_strings = header.Le32();
  const uint32_t page_list_offset = header.Le32();
  const uint32_t control_area = header.Le32();
  const uint32_t variable_list_offset = header.Le32();
  const uint32_t package_lengths = header.Le32();
  const uint32_t keyed_list_offset = header.Le32();
  const uint32_t formset_list_offset = header.Le32();
  if (header.Failed() || !Fits(image, screen_strings, sizeof(SETUP_SCREEN_STRINGS)) ||
      !IsAligned(screen_strings, alignof(SETUP_SCREEN_STRINGS)) || control_area > image.size() ||
      !IsAligned(control_area, kRecordAlignment)) {
    return EFI_VOLUME_CORRUPTED;
  }

  const ListView pages = ReadList(image, page_list_offset);
  const ListView variables = ReadList(image, variable_list_offset);
  const ListView keyed = ReadList(image, keyed_list_offset);
  const ListView formsets = ReadList(image, formset_list_offset);
  if (!pages.valid || !variables.valid || !keyed.valid || !formsets.valid || variables.count == 0 ||
      variables.count > kMaxVariableRecords || formsets.count == 0) {
    return EFI_VOLUME_CORRUPTED;
  }

  // The package-length table ends where the keyed list begins and covers form sets 1 on.
  if (package_lengths > keyed_list_offset || !IsAligned(package_lengths, kListAlignment) ||
      keyed_list_offset - package_lengths <
          size_t{formsets.count - 1} * sizeof(PACKAGE_LENGTH_ENTRY)) {
    return EFI_VOLUME_CORRUPTED;
  }

  if (!ValidRecords(image, variable_list_offset, variables, sizeof(VARIABLE_RECORD),
                    kRecordAlignment) ||
      !ValidRecords(image, keyed_list_offset, keyed, sizeof(VARIABLE_KEYED_RECORD),
                    kListAlignment) ||
      !ValidRecords(image, formset_list_offset, formsets, sizeof(FORMSET_GUID_ENTRY),
                    kFormSetEntryAlignment)) {
    return EFI_VOLUME_CORRUPTED;
  }

  for (uint32_t i = 0; i < pages.count; ++i) {
    if (!ValidPage(image, ListEntry(image, pages, i), control_area, variables.count,
                   formsets.count)) {
      return EFI_VOLUME_CORRUPTED;
    }
  }
  return EFI_SUCCESS;
}
