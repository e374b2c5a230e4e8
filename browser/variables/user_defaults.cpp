#include "browser/variables/user_defaults.h"
#include "browser/variables/setup_changes.h"

#include <cstring>
#include <string_view>

#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/pool.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "browser/variables/variable_store.h"
#include "platform/byte_reader.h"

namespace {

constexpr uint16_t kMaxRecordData = 0xFFFF;

bool IsLeftOut(UINTN slot) {
  return slot == kUserDefaultsSlot || slot == kSetupFormListSlot || slot == kBootOrderSlot ||
         slot == kLegacyDevOrderSlot || slot == kBootManagerSlot || slot == kBootNowCountSlot;
}

// A value longer than a record's size field can hold is not saved.
bool FitsARecord(UINTN slot) { return gVariableCache[slot].size <= kMaxRecordData; }

// The slot that takes a record: its own when size, GUID and name still fit, else the first
// variable of that GUID and name whose declared size is the data's size.
bool FindTarget(const USER_DEFAULTS_RECORD& header, UINTN* slot) {
  CHAR16 name[kVariableNameCharacters] = {};
  std::memcpy(name, header.name, sizeof(name));
  name[kVariableNameCharacters - 1] = 0;
  if (header.slot < gVariableCacheCount) {
    const VARIABLE_RECORD* record = GetVariableRecord(header.slot);
    if (record != nullptr && gVariableCache[header.slot].size == header.size &&
        std::memcmp(&record->guid, &header.guid, sizeof(EFI_GUID)) == 0 &&
        std::u16string_view(record->name) == std::u16string_view(name)) {
      *slot = header.slot;
      return true;
    }
  }
  for (UINTN i = 0; i < gVariableCacheCount; ++i) {
    const VARIABLE_RECORD* record = GetVariableRecord(i);
    if (record != nullptr && record->size == header.size &&
        std::memcmp(&record->guid, &header.guid, sizeof(EFI_GUID)) == 0 &&
        std::u16string_view(record->name) == std::u16string_view(name)) {
      *slot = i;
      return true;
    }
  }
  return false;
}

void Restore(UINTN slot, ByteSpan data) {
  PoolPtr<uint8_t> value = AllocatePool<uint8_t>(data.size());
  if (value == nullptr) return;
  std::memcpy(value.get(), data.data(), data.size());
  VARIABLE_CACHE_ENTRY& entry = gVariableCache[slot];
  KeepPasswordFields(slot, entry, value.get(), data.size());
  FreePoolBuffer(entry.buffer);
  entry.buffer = value.release();
  entry.size = data.size();
}

}  // namespace

EFI_STATUS SaveUserDefaults() {
  if (gVariableCache == nullptr || gVariableCacheCount <= kUserDefaultsSlot) return EFI_NOT_READY;
  ClearCacheEntry(&gVariableCache[kUserDefaultsSlot]);
  UINTN size = sizeof(uint32_t);
  for (UINTN slot = 0; slot < gVariableCacheCount; ++slot) {
    if (!IsLeftOut(slot) && FitsARecord(slot)) {
      size += sizeof(USER_DEFAULTS_RECORD) + gVariableCache[slot].size;
    }
  }
  PoolPtr<uint8_t> image = AllocateZeroedPool<uint8_t>(size);
  if (image == nullptr) return EFI_OUT_OF_RESOURCES;
  uint32_t count = 0;
  UINTN at = sizeof(uint32_t);
  for (UINTN slot = 0; slot < gVariableCacheCount; ++slot) {
    const VARIABLE_RECORD* record = GetVariableRecord(slot);
    // A slot without a value has a record of size 0 too.
    if (IsLeftOut(slot) || !FitsARecord(slot) || record == nullptr) continue;
    USER_DEFAULTS_RECORD header = {};  // the name field is zero past its terminator
    header.slot = static_cast<uint32_t>(slot);
    header.size = static_cast<uint16_t>(gVariableCache[slot].size);
    header.guid = record->guid;
    std::memcpy(header.name, record->name, sizeof(header.name));
    header.name[kVariableNameCharacters - 1] = 0;
    std::memcpy(image.get() + at, &header, sizeof(header));
    if (header.size != 0) {
      std::memcpy(image.get() + at + sizeof(header), gVariableCache[slot].buffer, header.size);
    }
    at += sizeof(header) + header.size;
    ++count;
  }
  std::memcpy(image.get(), &count, sizeof(count));
  SetCacheEntry(&gVariableCache[kUserDefaultsSlot], image.get(), size);
  return WriteSetupVariable(kUserDefaultsSlot, image.get(), size);
}

EFI_STATUS LoadUserDefaults() {
  if (gVariableCache == nullptr || gVariableCacheCount <= kUserDefaultsSlot) return EFI_NOT_READY;
  const VARIABLE_CACHE_ENTRY& cached = gVariableCache[kUserDefaultsSlot];
  if (cached.buffer == nullptr) return EFI_NOT_FOUND;
  // The image is read from a copy: restoring a record may replace cache entries.
  UINTN size = 0;
  const PoolPtr<uint8_t> image(GetCachedVariable(kUserDefaultsSlot, &size));
  if (image == nullptr) return EFI_OUT_OF_RESOURCES;
  ByteReader reader({image.get(), size});
  const uint32_t count = reader.Le32();
  for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
    USER_DEFAULTS_RECORD header = {};
    const ByteSpan raw = reader.Bytes(sizeof(header));
    if (raw.empty()) break;
    std::memcpy(&header, raw.data(), sizeof(header));
    const ByteSpan data = reader.Bytes(header.size);
    if (reader.Failed()) break;
    if (header.size == 0) continue;  // a slot that had no value: nothing to copy
    UINTN slot = 0;
    if (IsLeftOut(header.slot) || !FindTarget(header, &slot) || IsLeftOut(slot)) continue;
    Restore(slot, data);
  }
  CallHook(HOOK_AFTER_RESTORE_USER_DEFAULTS, EmptyHook);
  RequireReset();
  return EFI_SUCCESS;
}
