#include "browser/variables/save_changes.h"

#include <cstring>
#include <optional>
#include <span>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/control_conditions.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/protocol_event.h"
#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "browser/variables/boot_options.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/legacy_dev_order.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_store.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"

BOOT_OPTION* gCurrentBbsGroup = nullptr;

namespace {

constexpr EFI_GUID kDefaultsLoadedEvent = {
    0x855FBEB3, 0x0535, 0x4A69, {0x9B, 0x6C, 0x2A, 0x90, 0xE5, 0x73, 0x97, 0x07}};
constexpr EFI_GUID kChangesDiscardedEvent = {
    0xAD138458, 0xC1BF, 0x4D2A, {0xA6, 0x04, 0x6D, 0xFD, 0xA0, 0x04, 0x20, 0x4F}};

constexpr uint32_t kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr uint32_t kDisabledDevsAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINTN kOptionNameCharacters = 9;  // "Boot####" and the terminator
constexpr uint16_t kResetMarkerValue = 1;

// The first failure of a walk that goes on after it.
struct SAVE_RESULT {
  EFI_STATUS first = EFI_SUCCESS;
  void Take(EFI_STATUS status) {
    if (EFI_ERROR(status) && !EFI_ERROR(first)) first = status;
  }
};

struct ORDER_KIND {
  BOOT_OPTION* options;
  UINTN count;
  uint16_t placeholder;
  const CHAR16* option_format;
  const CHAR16* order_name;
  bool signals_change;
};

bool IsHidden(const BOOT_OPTION& option) { return (option.attributes & LOAD_OPTION_HIDDEN) != 0; }
bool IsActive(const BOOT_OPTION& option) { return (option.attributes & LOAD_OPTION_ACTIVE) != 0; }

// Writes the option's attributes into its load option, keeping the rest as read.
EFI_STATUS WriteOptionAttributes(const ORDER_KIND& kind, const BOOT_OPTION& option) {
  CHAR16 name[kOptionNameCharacters];
  SPrintWide(name, kOptionNameCharacters, kind.option_format, option.number);
  UINTN size = 0;
  uint32_t attributes = 0;
  const PoolPtr<uint8_t> load_option(
      static_cast<uint8_t*>(ReadNvramVariable(name, &kGlobalVariableGuid, &attributes, &size)));
  if (load_option == nullptr || size < sizeof(uint32_t)) return EFI_SUCCESS;  // nothing to mark
  std::memcpy(load_option.get(), &option.attributes, sizeof(uint32_t));
  return gRuntimeServices->set_variable(name, &kGlobalVariableGuid, kOrderAttributes, size,
                                        load_option.get());
}

// The cached order back into its stored form: active bits from the positions, each placeholder
// replaced by the next inactive option, and the order written. A placeholder for which no
// inactive option is left is dropped, so none ever reaches the store.
EFI_STATUS SaveOrder(const ORDER_KIND& kind, const VARIABLE_CACHE_ENTRY& entry) {
  if (entry.buffer == nullptr || entry.size < sizeof(uint16_t)) return EFI_SUCCESS;
  const std::span<const uint16_t> cached(static_cast<const uint16_t*>(entry.buffer),
                                         static_cast<size_t>(entry.size / sizeof(uint16_t)));
  SAVE_RESULT result;
  for (UINTN i = 0; i < kind.count; ++i) {
    BOOT_OPTION& option = kind.options[i];
    if (IsHidden(option)) continue;
    bool listed = false;
    for (const uint16_t number : cached) listed = listed || number == option.number;
    option.attributes =
        listed ? option.attributes | LOAD_OPTION_ACTIVE : option.attributes & ~LOAD_OPTION_ACTIVE;
  }
  for (UINTN i = 0; i < kind.count; ++i) result.Take(WriteOptionAttributes(kind, kind.options[i]));

  PoolPtr<uint16_t> order = AllocatePool<uint16_t>(cached.size() * sizeof(uint16_t));
  if (order == nullptr) return EFI_OUT_OF_RESOURCES;
  UINTN length = 0;
  UINTN next_inactive = 0;
  for (const uint16_t number : cached) {
    if (number != kind.placeholder) {
      order.get()[length++] = number;
      continue;
    }
    while (next_inactive < kind.count &&
           (IsActive(kind.options[next_inactive]) || IsHidden(kind.options[next_inactive]))) {
      ++next_inactive;
    }
    if (next_inactive < kind.count) order.get()[length++] = kind.options[next_inactive++].number;
  }
  const UINTN bytes = length * sizeof(uint16_t);
  if (kind.signals_change) {
    UINTN stored_size = 0;
    const PoolPtr<uint8_t> stored(static_cast<uint8_t*>(
        ReadNvramVariable(kind.order_name, &kGlobalVariableGuid, nullptr, &stored_size)));
    if (stored == nullptr || stored_size != bytes ||
        std::memcmp(stored.get(), order.get(), bytes) != 0) {
      SignalProtocolEvent(BOOT_ORDER_CHANGED_EVENT);
    }
  }
  result.Take(gRuntimeServices->set_variable(kind.order_name, &kGlobalVariableGuid,
                                             kOrderAttributes, bytes, order.get()));
  return result.first;
}

bool AppendBytes(PoolPtr<uint8_t>* buffer, UINTN* size, const void* bytes, UINTN count) {
  void* grown = ReallocPool(buffer->get(), *size, *size + count);
  if (grown == nullptr) return false;
  static_cast<void>(buffer->release());  // ReallocPool freed it
  buffer->reset(static_cast<uint8_t*>(grown));
  std::memcpy(buffer->get() + *size, bytes, count);
  *size += count;
  return true;
}

uint16_t RememberedBbsGroup() {
  for (UINTN i = 0; gCurrentBbsGroup != nullptr && i < gBootOptionCount; ++i) {
    if (&gBootOptions[i] == gCurrentBbsGroup) return gCurrentBbsGroup->number;
  }
  gCurrentBbsGroup = nullptr;
  return 0;
}

void RestoreBbsGroup(uint16_t number) {
  gCurrentBbsGroup = number == 0 ? nullptr : gBootOptionServices->find_boot_option(number);
  if (gCurrentBbsGroup != nullptr && gVariableCacheCount > kBbsDeviceCountSlot) {
    SetSetupValueQuiet(kBbsDeviceCountSlot, 0, sizeof(uint16_t), &gCurrentBbsGroup->device_count);
  }
}

// Slots that a load of defaults never touches.
bool KeepsValueOnDefaults(UINTN slot) {
  switch (slot) {
    case 1:
    case 3:
    case 6:
    case 9:
    case 10:
    case 13:
    case 15:
    case 24:
    case 25:
      return true;
    default:
      return false;
  }
}

void LoadControlDefault(CONTROL_RECORD* control, const VARIABLE_CACHE_ENTRY* defaults) {
  const UINTN slot = control->variable_slot;
  if (slot >= gDefaultsCacheCount || slot >= gVariableCacheCount || KeepsValueOnDefaults(slot)) {
    return;
  }
  // An ordered list holds its containers' count of elements, each as wide as its options' type.
  const uint8_t* question = QuestionOpcode(control);
  const UINTN width = IfrOpCode(question) == EFI_IFR_ORDERED_LIST_OP ? GetValueWidth(question)
                                                                     : GetControlWidth(control);
  const UINTN offset = GetVariableOffset(control);
  const VARIABLE_CACHE_ENTRY& value = defaults[slot];
  if (width == 0 || offset == 0xFFFF || value.size < offset + width) return;
  if (slot == kBootOrderSlot || slot == kDriverOrderSlot) {
    SetCacheEntry(&gVariableCache[slot], value.buffer, value.size);
  } else if (slot == kLegacyDevOrderSlot) {
    gLegacyOrderServices->reorder(&gVariableCache[slot], &value);
  } else if (slot == kPasswordSlot) {
    if (offset + width <= kPasswordFieldsBytes) return;
    const UINTN from = offset < kPasswordFieldsBytes ? kPasswordFieldsBytes : offset;
    AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount, slot, from,
                      offset + width - from, static_cast<uint8_t*>(value.buffer) + from);
  } else {
    AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount, slot, offset, width,
                      static_cast<uint8_t*>(value.buffer) + offset);
  }
}

}  // namespace

BOOT_OPTION* RefindCurrentBbsGroup() {
  const uint16_t number = RememberedBbsGroup();
  gCurrentBbsGroup = number == 0 ? nullptr : gBootOptionServices->find_boot_option(number);
  return gCurrentBbsGroup;
}

EFI_STATUS SaveLegacyDevOrder(VARIABLE_CACHE_ENTRY* entry) {
  if (entry->buffer == nullptr || entry->size == 0) return EFI_SUCCESS;
  UINTN order_size = 0;
  const PoolPtr<uint16_t> boot_order(static_cast<uint16_t*>(
      ReadNvramVariable(u"BootOrder", &kGlobalVariableGuid, nullptr, &order_size)));
  if (boot_order == nullptr) return EFI_SUCCESS;
  const ByteSpan cached(static_cast<const uint8_t*>(entry->buffer), entry->size);
  PoolPtr<uint8_t> stored_form = AllocateZeroedPool<uint8_t>(entry->size);
  PoolPtr<uint8_t> cache_form = AllocateZeroedPool<uint8_t>(entry->size);
  PoolPtr<uint8_t> disabled;
  UINTN disabled_size = 0;
  if (stored_form == nullptr || cache_form == nullptr) return EFI_OUT_OF_RESOURCES;
  size_t filled = 0;
  for (UINTN i = 0; i < order_size / sizeof(uint16_t); ++i) {
    BOOT_OPTION* option = gBootOptionServices->find_boot_option(boot_order.get()[i]);
    if (option == nullptr) break;
    if (!gBootOptionServices->is_legacy_boot_option(*option)) continue;
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(cached, option->group_offset);
    if (!group) break;
    const size_t length = group->next - group->offset;
    if (filled + length > cached.size()) break;  // a group taken twice never overruns
    std::memcpy(stored_form.get() + filled, cached.data() + group->offset, length);
    std::memcpy(cache_form.get() + filled, cached.data() + group->offset, length);
    option->group_offset = filled;
    const LEGACY_GROUP placed = *ReadLegacyGroup({stored_form.get(), entry->size}, filled);
    filled += length;
    const MutableByteSpan stored_bytes(stored_form.get(), entry->size);
    for (UINTN d = 0; d < option->device_count; ++d) {
      const uint16_t index = option->devices[d].bbs_index;
      bool listed = false;
      for (size_t k = 0; k < placed.entry_count; ++k) {
        listed = listed || LegacyEntry(stored_bytes, placed, k) == index;
      }
      if (listed) continue;
      // The device's place is a placeholder now: it is stored as disabled.
      for (size_t k = 0; k < placed.entry_count; ++k) {
        if (LegacyEntry(stored_bytes, placed, k) != gBootOrderPlaceholder) continue;
        SetLegacyEntry(stored_bytes, placed, k,
                       static_cast<uint16_t>(index | kLegacyEntryDisabled));
        break;
      }
      UINTN path_size = 0;
      const PoolPtr<uint8_t> path(gLegacyOrderServices->bbs_entry_device_path(index, &path_size));
      if (path != nullptr && !AppendBytes(&disabled, &disabled_size, path.get(), path_size)) {
        return EFI_OUT_OF_RESOURCES;
      }
    }
  }
  // Entries that are still placeholders hold no device; they are never stored as numbers.
  for (size_t at = 0; at < filled;) {
    const MutableByteSpan stored_bytes(stored_form.get(), filled);
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(stored_bytes, at);
    if (!group) break;
    for (size_t k = 0; k < group->entry_count; ++k) {
      if (LegacyEntry(stored_bytes, *group, k) == gBootOrderPlaceholder) {
        SetLegacyEntry(stored_bytes, *group, k, kLegacyEntryDisabledMask);
      }
    }
    at = group->next;
  }
  SetCacheEntry(entry, cache_form.get(), entry->size);
  UINTN stored_size = 0;
  uint32_t attributes = kOrderAttributes;
  const PoolPtr<uint8_t> stored(static_cast<uint8_t*>(
      ReadNvramVariable(kLegacyDevOrderName, &kLegacyDevOrderGuid, &attributes, &stored_size)));
  if (stored != nullptr && (stored_size != entry->size ||
                            std::memcmp(stored.get(), stored_form.get(), stored_size) != 0)) {
    SignalProtocolEvent(BOOT_ORDER_CHANGED_EVENT);
  }
  SAVE_RESULT result;
  result.Take(gRuntimeServices->set_variable(kLegacyDevOrderName, &kLegacyDevOrderGuid, attributes,
                                             entry->size, stored_form.get()));
  const EFI_STATUS disabled_status =
      gRuntimeServices->set_variable(u"DisabledDevs", &kBootManagerVariableGuid,
                                     kDisabledDevsAttributes, disabled_size, disabled.get());
  // With no device disabled the write deletes the list; that it was not there is no failure.
  if (!(disabled_size == 0 && disabled_status == EFI_NOT_FOUND)) result.Take(disabled_status);
  return result.first;
}

bool IsConvertedSlot(UINTN slot) {
  return slot == kLanguageSlot || slot == kBootOrderSlot || slot == kDriverOrderSlot ||
         slot == kLegacyDevOrderSlot;
}

EFI_STATUS SaveConvertedSlot(UINTN slot) {
  if (gVariableCache == nullptr || slot >= gVariableCacheCount) return EFI_INVALID_PARAMETER;
  VARIABLE_CACHE_ENTRY& entry = gVariableCache[slot];
  if (entry.buffer == nullptr || entry.size == 0) return EFI_SUCCESS;
  switch (slot) {
    case kBootOrderSlot:
      return SaveOrder(
          {gBootOptions, gBootOptionCount, gBootOrderPlaceholder, u"Boot%04X", u"BootOrder", true},
          entry);
    case kDriverOrderSlot:
      return SaveOrder({gDriverOptions, gDriverOptionCount, gDriverOrderPlaceholder, u"Driver%04X",
                        u"DriverOrder", false},
                       entry);
    case kLegacyDevOrderSlot:
      return SaveLegacyDevOrder(&entry);
    case kLanguageSlot: {
      // The write reloads the entry, so it is written from a copy; a discard goes back to it.
      UINTN size = 0;
      const PoolPtr<uint8_t> value(GetCachedVariable(slot, &size));
      if (value == nullptr) return EFI_OUT_OF_RESOURCES;
      const EFI_STATUS status = WriteSetupVariable(slot, value.get(), size);
      if (!EFI_ERROR(status)) SetCacheEntry(&gKeptLanguage, value.get(), size);
      return status;
    }
    default:
      return EFI_INVALID_PARAMETER;
  }
}

EFI_STATUS DiscardConvertedSlot(UINTN slot) {
  if (gVariableCache == nullptr || slot >= gVariableCacheCount) return EFI_INVALID_PARAMETER;
  if (slot == kLanguageSlot) {
    // The language went to its store when it was chosen; the kept one is what was saved.
    if (gKeptLanguage.buffer == nullptr) return EFI_SUCCESS;
    return WriteSetupVariable(slot, gKeptLanguage.buffer, gKeptLanguage.size);
  }
  UINTN size = 0;
  uint8_t* stored = ReadSetupVariable(slot, &size);
  if (stored == nullptr) return EFI_SUCCESS;
  VARIABLE_CACHE_ENTRY& entry = gVariableCache[slot];
  FreePoolBuffer(entry.buffer);
  entry = {stored, size};
  ShowDisplayForm(slot, &entry);
  return EFI_SUCCESS;
}

// The save is refused while a no-submit-if of any page, or an inconsistent-if of any page,
// holds; each shows its message.
bool SaveRefusedByConditions() {
  if (CheckNoSubmitConditions()) return true;
  const OFFSET_LIST* pages = gSetupTables.page_list;
  for (UINTN index = 0; pages != nullptr && index < pages->count; ++index) {
    if (CheckInconsistentPage(index)) return true;
  }
  return false;
}

EFI_STATUS SaveChanges(const CONFIRMATION* question, bool* written) {
  bool any_written = false;
  if (written != nullptr) *written = false;
  if (question != nullptr && !Confirm(*question)) return EFI_ABORTED;
  if (SaveRefusedByConditions()) return EFI_ABORTED;
  SignalProtocolEvent(BEFORE_SAVE_EVENT);
  if (SetupChanges().reset_required) {
    UINTN slot = 0;
    if (FindVariableByStoreId(&slot) != nullptr) {
      SetSetupValue(slot, 0, sizeof(kResetMarkerValue), &kResetMarkerValue);
    }
  }
  SAVE_RESULT result;
  for (UINTN slot = 0; slot < gVariableCacheCount; ++slot) {
    const VARIABLE_CACHE_ENTRY& entry = gVariableCache[slot];
    if (entry.buffer == nullptr || entry.size == 0) continue;  // nothing to write is no failure
    EFI_STATUS status = EFI_SUCCESS;
    if (IsConvertedSlot(slot)) {
      status = SaveConvertedSlot(slot);
    } else {
      // The write reloads the entry, so it is written from a copy.
      UINTN size = 0;
      const PoolPtr<uint8_t> value(GetCachedVariable(slot, &size));
      status =
          value == nullptr ? EFI_OUT_OF_RESOURCES : WriteSetupVariable(slot, value.get(), size);
    }
    result.Take(status);
    any_written = any_written || !EFI_ERROR(status);
  }
  CallHook(HOOK_AFTER_SAVE_CHANGES, EmptyHook);
  SignalProtocolEvent(AFTER_SAVE_EVENT);
  if (written != nullptr) *written = any_written;
  return result.first;
}

bool SaveChangesWithPrompt() {
  bool written = false;
  const EFI_STATUS status = SaveChanges(&kSaveAndResetQuestion, &written);
  if (written) NoteSaved(true);
  return !EFI_ERROR(status);
}

EFI_STATUS DiscardChanges(bool ask) {
  if (ask && !Confirm(kLoadPreviousQuestion)) return EFI_ABORTED;
  const uint16_t group = RememberedBbsGroup();
  FreeStoredValueSnapshot();
  const EFI_STATUS status = BuildVariableCache(nullptr);
  if (gKeptLanguage.buffer != nullptr) {
    WriteSetupVariable(kLanguageSlot, gKeptLanguage.buffer, gKeptLanguage.size);
  }
  CallHook(HOOK_AFTER_DISCARD_CHANGES, EmptyHook);
  RestoreBbsGroup(group);
  DropUnsavedReset();
  SendFormOpenClose(kCallbackRetrieve);
  const EFI_STATUS signalled = SignalProtocolEvent(kChangesDiscardedEvent);
  return EFI_ERROR(status) ? status : signalled;
}

bool DiscardChangesWithPrompt() {
  if (!Confirm(kExitWithoutSavingQuestion)) return false;
  DropUnsavedReset();
  DiscardChanges(false);
  ForgetSaves();
  return true;
}

void LoadOptimalDefaults(const VARIABLE_CACHE_ENTRY* defaults, const CONFIRMATION* question) {
  if (question != nullptr && !Confirm(*question)) return;
  if (defaults == nullptr || gVariableCache == nullptr) return;
  const uint16_t group = RememberedBbsGroup();
  // Drivers may read and write values through the browser while they take their defaults and
  // when they are told that the defaults were loaded.
  const bool was_allowed = gBrowserCallbackAllowed;
  gBrowserCallbackAllowed = true;
  const UINTN pages = gSetupTables.page_list == nullptr ? 0 : gSetupTables.page_list->count;
  for (UINTN page = 0; page < pages; ++page) {
    UINTN count = 0;
    if (EFI_ERROR(GetPageControlCount(page, &count))) continue;
    for (UINTN n = 0; n < count; ++n) {
      CONTROL_RECORD* control = nullptr;
      if (EFI_ERROR(GetPageControl(page, n, &control)) || QuestionOpcode(control) == nullptr) {
        continue;
      }
      if ((control->flags & kControlInteractive) != 0 &&
          ProcessControlCallback(control, control->question_id, 0, kCallbackDefaultStandard) !=
              EFI_UNSUPPORTED) {
        continue;  // the owner took the default itself
      }
      if ((control->flags & kControlDefaultByExpression) != 0) continue;
      LoadControlDefault(control, defaults);
    }
  }
  SignalProtocolEvent(kDefaultsLoadedEvent);
  gBrowserCallbackAllowed = was_allowed;
  RestoreBbsGroup(group);
  RequireReset();
  CallHook(HOOK_AFTER_LOAD_DEFAULTS, EmptyHook);
}

void SetCurrentBbsGroup(BOOT_OPTION* group) { gCurrentBbsGroup = group; }
