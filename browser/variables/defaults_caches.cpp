#include "browser/variables/defaults_caches.h"

#include <cstring>
#include <optional>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/variables/boot_options.h"
#include "browser/variables/legacy_dev_order.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_store.h"

VARIABLE_CACHE_ENTRY gKeptLanguage = {};

namespace {

constexpr uint16_t kHardDiskDeviceType = 2;

struct OWNED_VALUE {
  PoolPtr<uint8_t> bytes;
  UINTN size = 0;
};

OWNED_VALUE ReadVariable(const CHAR16* name, const EFI_GUID& guid) {
  OWNED_VALUE value;
  value.bytes.reset(static_cast<uint8_t*>(ReadNvramVariable(name, &guid, nullptr, &value.size)));
  if (value.bytes == nullptr) value.size = 0;
  return value;
}

bool TakesFormDefault(UINTN slot) {
  return slot != kLanguageSlot && slot != kBootOrderSlot && slot != kLegacyDevOrderSlot;
}

// Writes every question's manufacturing and standard default at its place in both caches.
void WriteFormDefaults() {
  const UINTN pages = gSetupTables.page_list == nullptr ? 0 : gSetupTables.page_list->count;
  for (UINTN page = 0; page < pages; ++page) {
    UINTN count = 0;
    if (EFI_ERROR(GetPageControlCount(page, &count))) continue;
    for (UINTN n = 0; n < count; ++n) {
      CONTROL_RECORD* control = nullptr;
      if (!EFI_ERROR(GetPageControl(page, n, &control))) WriteControlFormDefaults(control);
    }
  }
}

void ApplyImage(const CHAR16* name, VARIABLE_CACHE_ENTRY* cache) {
  const OWNED_VALUE image = ReadVariable(name, kDefaultsImageGuid);
  if (image.size == 0) return;
  const NVAR_STORE_VIEW view = InitNvarStore({image.bytes.get(), image.size}, 0);
  for (UINTN slot = 0; slot < gDefaultsCacheCount; ++slot) {
    ApplyNvarDefault(slot, view, &cache[slot]);
  }
}

void TakeDefaultOrder(UINTN slot, const CHAR16* name, const EFI_GUID& guid) {
  if (slot >= gDefaultsCacheCount) return;
  const OWNED_VALUE order = ReadVariable(name, guid);
  if (order.size != 0) SetCacheEntry(&gStandardDefaultsCache[slot], order.bytes.get(), order.size);
}

void TakeDefaultLegacyOrder() {
  if (kLegacyDevOrderSlot >= gDefaultsCacheCount) return;
  const OWNED_VALUE order = ReadVariable(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid);
  if (order.size == 0) return;
  const PoolPtr<uint8_t> converted(ConvertDefaultLegacyDevOrder({order.bytes.get(), order.size}));
  VARIABLE_CACHE_ENTRY& entry = gStandardDefaultsCache[kLegacyDevOrderSlot];
  if (converted == nullptr || !SetCacheEntry(&entry, converted.get(), order.size)) {
    ClearCacheEntry(&entry);
  }
}

bool SameUsbSide(const LEGACY_GROUP& current, ByteSpan current_bytes, const LEGACY_GROUP& candidate,
                 ByteSpan candidate_bytes) {
  if (current.device_type != kHardDiskDeviceType) return true;
  if (current.entry_count == 0 || candidate.entry_count == 0) {
    return current.entry_count == candidate.entry_count;
  }
  const auto first_of = [](ByteSpan bytes, const LEGACY_GROUP& group) {
    return static_cast<uint16_t>(LegacyEntry(bytes, group, 0) & ~kLegacyEntryDisabledMask);
  };
  return gLegacyOrderServices->is_bbs_entry_on_usb(first_of(current_bytes, current)) ==
         gLegacyOrderServices->is_bbs_entry_on_usb(first_of(candidate_bytes, candidate));
}

}  // namespace

UINTN GetFormDefaultWidth(const CONTROL_RECORD* control) {
  if (QuestionOpcode(control) == nullptr || !TakesFormDefault(control->variable_slot)) return 0;
  return control->value_width < control->default_width ? control->value_width
                                                       : control->default_width;
}

void WriteControlFormDefaults(const CONTROL_RECORD* control) {
  const UINTN width = GetFormDefaultWidth(control);
  if (width == 0) return;
  const UINTN offset = GetVariableOffset(control);
  auto* manufacturing = const_cast<uint8_t*>(control->DefaultArea());
  uint8_t* standard = manufacturing + control->default_width;
  AccessCacheBuffer(kCacheWrite, gManufacturingDefaultsCache, gDefaultsCacheCount,
                    control->variable_slot, offset, width, manufacturing);
  AccessCacheBuffer(kCacheWrite, gStandardDefaultsCache, gDefaultsCacheCount,
                    control->variable_slot, offset, width, standard);
}

// Installed passwords stay what they are: a record that holds both fields gives them to the
// image's value. Without one, the image's fields stand, so a board's default password is kept.
void KeepPasswordFields(UINTN slot, const VARIABLE_CACHE_ENTRY& current, uint8_t* value,
                        UINTN size) {
  if (slot != kPasswordSlot || size <= kPasswordFieldsBytes ||
      current.size <= kPasswordFieldsBytes) {
    return;
  }
  std::memcpy(value, current.buffer, kPasswordFieldsBytes);
}

void ApplyNvarDefault(UINTN slot, const NVAR_STORE_VIEW& view, VARIABLE_CACHE_ENTRY* entry) {
  const VARIABLE_RECORD* record = GetVariableRecord(slot);
  if (record == nullptr) return;
  UINTN size = 0;
  if (GetNvarVariable(record->name, &record->guid, &size, nullptr, view) != EFI_BUFFER_TOO_SMALL) {
    return;
  }
  PoolPtr<uint8_t> value = AllocatePool<uint8_t>(size);
  if (value == nullptr ||
      EFI_ERROR(GetNvarVariable(record->name, &record->guid, &size, value.get(), view))) {
    return;
  }
  KeepPasswordFields(slot, *entry, value.get(), size);
  if (entry->size < size) {
    FreePoolBuffer(entry->buffer);
    entry->buffer = value.release();
    entry->size = size;
  } else if (size != 0) {
    std::memcpy(entry->buffer, value.get(), size);
  }
}

EFI_STATUS FillDefaultsCaches() {
  const UINTN count = VariableCount();
  FreeCache(&gStandardDefaultsCache, gDefaultsCacheCount);
  FreeCache(&gManufacturingDefaultsCache, gDefaultsCacheCount);
  gDefaultsCacheCount = 0;
  gStandardDefaultsCache = AllocateCache(count);
  gManufacturingDefaultsCache = AllocateCache(count);
  if (gStandardDefaultsCache == nullptr || gManufacturingDefaultsCache == nullptr) {
    FreeAndNull(&gStandardDefaultsCache);
    FreeAndNull(&gManufacturingDefaultsCache);
    return EFI_OUT_OF_RESOURCES;
  }
  gDefaultsCacheCount = count;
  EFI_STATUS status = EFI_SUCCESS;
  for (UINTN slot = 0; slot < count; ++slot) {
    UINTN size = 0;
    gStandardDefaultsCache[slot].buffer = ReadSetupVariable(slot, &size);
    if (gStandardDefaultsCache[slot].buffer == nullptr) continue;
    gStandardDefaultsCache[slot].size = size;
    if (!SetCacheEntry(&gManufacturingDefaultsCache[slot], gStandardDefaultsCache[slot].buffer,
                       size)) {
      status = EFI_OUT_OF_RESOURCES;
    }
  }
  WriteFormDefaults();
  ApplyImage(u"StdDefaults", gStandardDefaultsCache);
  ApplyImage(u"MfgDefaults", gManufacturingDefaultsCache);
  return status;
}

EFI_STATUS BuildDefaultsCaches() {
  const EFI_STATUS status = FillDefaultsCaches();
  for (const UINTN slot : {kBootOrderSlot, kLegacyDevOrderSlot, kDriverOrderSlot}) {
    if (slot >= gDefaultsCacheCount) continue;
    ClearCacheEntry(&gStandardDefaultsCache[slot]);
    ClearCacheEntry(&gManufacturingDefaultsCache[slot]);
  }
  UINTN size = 0;
  uint8_t* language = ReadSetupVariable(kLanguageSlot, &size);
  if (language != nullptr) {
    ClearCacheEntry(&gKeptLanguage);
    gKeptLanguage = {language, size};
  }
  if (gDefaultsCacheCount != 0) {
    TakeDefaultOrder(kBootOrderSlot, u"DefaultBootOrder", kDefaultBootOrderGuid);
    TakeDefaultOrder(kDriverOrderSlot, u"DefaultDriverOrder", kDefaultDriverOrderGuid);
    TakeDefaultLegacyOrder();
  }
  CallHook(HOOK_AFTER_BUILD_DEFAULTS, EmptyHook);
  return status;
}

uint8_t* ConvertDefaultLegacyDevOrder(ByteSpan order) {
  const OWNED_VALUE current = ReadVariable(kLegacyDevOrderName, kLegacyDevOrderGuid);
  if (current.size == 0 || current.size != order.size()) return nullptr;
  const ByteSpan current_bytes(current.bytes.get(), current.size);
  for (size_t offset = 0; offset < order.size();) {
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(order, offset);
    if (!group) return nullptr;
    offset = group->next;
  }
  PoolPtr<uint8_t> result = AllocateZeroedPool<uint8_t>(order.size());
  if (result == nullptr) return nullptr;
  // Each default group is taken once, so a repeated device type cannot overrun the result.
  bool used[256] = {};
  size_t filled = 0;
  for (size_t at = 0; at < current.size;) {
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(current_bytes, at);
    if (!group) break;
    size_t index = 0;
    for (size_t from = 0; from < order.size(); ++index) {
      const LEGACY_GROUP candidate = *ReadLegacyGroup(order, from);
      from = candidate.next;
      if (index < std::size(used) && !used[index] && candidate.device_type == group->device_type &&
          SameUsbSide(*group, current_bytes, candidate, order)) {
        const size_t length = candidate.next - candidate.offset;
        if (filled + length <= order.size()) {
          std::memcpy(result.get() + filled, order.data() + candidate.offset, length);
          filled += length;
          used[index] = true;
        }
        break;
      }
    }
    at = group->next;
  }
  if (filled != order.size()) std::memcpy(result.get(), current.bytes.get(), current.size);
  return result.release();
}

EFI_STATUS LoadAllDefaults() {
  EFI_STATUS first_failure = RegisterFormsPackages();
  if (!EFI_ERROR(first_failure)) {
    SendFormOpenClose(kCallbackFormOpen);
    EFI_STATUS status = BuildDefaultsCaches();
    if (!EFI_ERROR(first_failure)) first_failure = status;
    status = BuildVariableCache(gStandardDefaultsCache);
    if (!EFI_ERROR(first_failure)) first_failure = status;
    SendFormOpenClose(kCallbackRetrieve);
    UINTN size = 0;
    const PoolPtr<uint8_t> stored(ReadSetupVariable(kPasswordSlot, &size));
    if (size <= kPasswordFieldsBytes && VariableCount() > kPasswordSlot) {
      uint8_t record[kPasswordFieldsBytes + 1] = {};
      UINTN cached_size = 0;
      const PoolPtr<uint8_t> cached(GetCachedVariable(kPasswordSlot, &cached_size));
      if (cached != nullptr) {
        std::memcpy(record, cached.get(),
                    cached_size < sizeof(record) ? cached_size : sizeof(record));
      }
      status = WriteSetupVariable(kPasswordSlot, record, sizeof(record));
      if (!EFI_ERROR(first_failure)) first_failure = status;
      if (gDefaultsCacheCount > kPasswordSlot) {
        ReloadCacheEntry(&gStandardDefaultsCache[kPasswordSlot], kPasswordSlot);
        ReloadCacheEntry(&gManufacturingDefaultsCache[kPasswordSlot], kPasswordSlot);
      }
    }
  }
  FreeStoredValueSnapshot();
  return first_failure;
}
