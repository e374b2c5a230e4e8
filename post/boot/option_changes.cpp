#include "post/boot/option_changes.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/post_services.h"
#include "browser/engine/protocol_event.h"
#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/variable_cache.h"
#include "post/boot/boot_options.h"
#include "post/boot/boot_order_cache.h"
#include "uefi/global_variable.h"

namespace {

constexpr uint32_t kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINTN kOptionNameChars = 11;  // "Driver####" and the terminator
constexpr uint8_t kOkBox = 1;
constexpr uint16_t kResetRequested = 1;

struct OPTION_KIND {
  BOOT_OPTION** table;
  UINTN* count;
  uint16_t* placeholder;
  UINTN order_slot;
  UINTN count_slot;
  const CHAR16* name_format;
  const CHAR16* order_variable;
  uint16_t** deleted;
  UINTN* deleted_count;
  const CHAR16* deleted_text;
  bool driver_options;
};

const OPTION_KIND kBootKind = {&gBootOptions,
                               &gBootOptionCount,
                               &gBootOrderPlaceholder,
                               kBootOrderSlot,
                               kBootOptionCountSlot,
                               u"Boot%04X",
                               kBootOrderVariable,
                               &gDeletedBootOptions,
                               &gDeletedBootOptionCount,
                               u"Boot Option Deleted Successfully",
                               false};
const OPTION_KIND kDriverKind = {&gDriverOptions,
                                 &gDriverOptionCount,
                                 &gDriverOrderPlaceholder,
                                 kDriverOrderSlot,
                                 kDriverOptionCountSlot,
                                 u"Driver%04X",
                                 kDriverOrderVariable,
                                 &gDeletedDriverOptions,
                                 &gDeletedDriverOptionCount,
                                 u"Driver Deleted Successfully",
                                 true};

uint16_t OrderEntry(const uint8_t* order, UINTN index) {
  uint16_t value = 0;
  std::memcpy(&value, order + index * sizeof(uint16_t), sizeof(value));
  return value;
}

bool IsHidden(const BOOT_OPTION& option) { return (option.attributes & LOAD_OPTION_HIDDEN) != 0; }

bool IsListed(const uint8_t* order, UINTN entries, uint16_t number) {
  for (UINTN i = 0; i < entries; ++i) {
    if (OrderEntry(order, i) == number) return true;
  }
  return false;
}

// The position in the cached order that stands for the option at `index` of the table: its
// number, or else the placeholder that the save turns into it (the n-th placeholder stands for
// the n-th option, in table order, that is neither listed nor hidden).
std::optional<UINTN> EntryOfOption(const OPTION_KIND& kind, const uint8_t* order, UINTN entries,
                                   UINTN index) {
  const BOOT_OPTION* table = *kind.table;
  for (UINTN i = 0; i < entries; ++i) {
    if (OrderEntry(order, i) == table[index].number) return i;
  }
  if (IsHidden(table[index])) return std::nullopt;
  UINTN rank = 0;
  for (UINTN i = 0; i < index; ++i) {
    if (!IsHidden(table[i]) && !IsListed(order, entries, table[i].number)) ++rank;
  }
  std::optional<UINTN> last;
  for (UINTN i = 0; i < entries; ++i) {
    if (OrderEntry(order, i) != *kind.placeholder) continue;
    if (rank-- == 0) return i;
    last = i;
  }
  return last;
}

bool RememberDeleted(const OPTION_KIND& kind, uint16_t number) {
  void* grown = ReallocPool(*kind.deleted, *kind.deleted_count * sizeof(uint16_t),
                            (*kind.deleted_count + 1) * sizeof(uint16_t));
  if (grown == nullptr) return false;
  *kind.deleted = static_cast<uint16_t*>(grown);
  (*kind.deleted)[(*kind.deleted_count)++] = number;
  return true;
}

EFI_STATUS DeleteOption(const OPTION_KIND& kind, uint16_t number) {
  POST_MANAGER_PROTOCOL* post = nullptr;
  const EFI_STATUS located = gBootServices->locate_protocol(&kPostManagerProtocolGuid, nullptr,
                                                            reinterpret_cast<void**>(&post));
  if (EFI_ERROR(located)) return located;
  UINTN index = 0;
  while (index < *kind.count && (*kind.table)[index].number != number) ++index;
  if (index == *kind.count) return EFI_NOT_FOUND;
  if (IsLegacyBootOption((*kind.table)[index])) return EFI_SUCCESS;
  UINTN size = 0;
  PoolPtr<uint8_t> cached = CopyCachedSlot(kind.order_slot, &size);
  if (cached == nullptr) return EFI_NOT_READY;
  if (!RememberDeleted(kind, number)) return EFI_OUT_OF_RESOURCES;

  // The new order: the cached one without the option. An option the page shows disabled stands
  // there as a placeholder; the one taken out is the placeholder that the save would give this
  // option, so the other disabled options keep their places.
  const UINTN entries = std::min<UINTN>(size / sizeof(uint16_t), *kind.count);
  const std::optional<UINTN> removed = EntryOfOption(kind, cached.get(), entries, index);
  PoolPtr<uint16_t> order = AllocateZeroedPool<uint16_t>((entries + 1) * sizeof(uint16_t));
  if (order == nullptr) return EFI_OUT_OF_RESOURCES;
  UINTN kept = 0;
  for (UINTN i = 0; i < entries; ++i) {
    if (i != removed) order.get()[kept++] = OrderEntry(cached.get(), i);
  }
  RemoveOptionRecord(*kind.table, kind.count, index);
  MoveHiddenOptionsBack(order.get(), kept, kind.driver_options);
  StoreCachedSlot(kind.order_slot, order.get(), kept * sizeof(uint16_t));

  const uint16_t option_count = static_cast<uint16_t>(*kind.count);
  EFI_STATUS status = StoreCachedSlot(kind.count_slot, &option_count, sizeof(option_count));
  if (!kind.driver_options && !EFI_ERROR(status)) {
    const uint16_t entries_now = CountBootListEntries();
    status = StoreCachedSlot(kBootListCountSlot, &entries_now, sizeof(entries_now));
  }
  if (EFI_ERROR(status)) return status;
  uint8_t chosen = 0;
  post->show_post_message_box(u"SUCCESS", kind.deleted_text, kOkBox, &chosen);
  return EFI_SUCCESS;
}

EFI_STATUS WriteOptionAttributes(const OPTION_KIND& kind, const BOOT_OPTION& option) {
  CHAR16 name[kOptionNameChars];
  SPrintWide(name, kOptionNameChars, kind.name_format, option.number);
  UINTN size = 0;
  PoolPtr<uint8_t> variable(
      static_cast<uint8_t*>(ReadNvramVariable(name, &kGlobalVariableGuid, nullptr, &size)));
  if (variable == nullptr || size < sizeof(uint32_t)) return EFI_SUCCESS;
  std::memcpy(variable.get(), &option.attributes, sizeof(option.attributes));
  return gRuntimeServices->set_variable(name, &kGlobalVariableGuid, kOrderAttributes, size,
                                        variable.get());
}

void KeepFirstFailure(EFI_STATUS* first, EFI_STATUS status) {
  if (!EFI_ERROR(*first) && EFI_ERROR(status)) *first = status;
}

// Active bits from the cached order, placeholders back to the inactive options they stand for.
EFI_STATUS SaveOrder(const OPTION_KIND& kind, bool signal_change) {
  BOOT_OPTION* table = *kind.table;
  const UINTN count = *kind.count;
  UINTN size = 0;
  PoolPtr<uint8_t> cached = CopyCachedSlot(kind.order_slot, &size);
  // With no option enumerated the order's entries are unknown here, not deleted: a save must
  // not drop them (deleting the last option empties the cached order as well).
  if (count == 0 && cached != nullptr && size >= sizeof(uint16_t)) return EFI_SUCCESS;
  PoolPtr<uint16_t> order = AllocateZeroedPool<uint16_t>((count + 1) * sizeof(uint16_t));
  if (order == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINTN entries = std::min<UINTN>(cached != nullptr ? size / sizeof(uint16_t) : 0, count);
  for (UINTN i = 0; i < entries; ++i) order.get()[i] = OrderEntry(cached.get(), i);

  for (UINTN i = 0; i < count; ++i) {
    if (IsHidden(table[i])) continue;
    bool listed = false;
    for (UINTN j = 0; j < entries && !listed; ++j) listed = order.get()[j] == table[i].number;
    table[i].attributes = listed ? (table[i].attributes | LOAD_OPTION_ACTIVE)
                                 : (table[i].attributes & ~LOAD_OPTION_ACTIVE);
  }
  EFI_STATUS first_failure = EFI_SUCCESS;
  for (UINTN i = 0; i < count; ++i)
    KeepFirstFailure(&first_failure, WriteOptionAttributes(kind, table[i]));

  // Each placeholder takes the next inactive option; surplus placeholders are dropped.
  UINTN next = 0;
  UINTN written = 0;
  for (UINTN i = 0; i < entries; ++i) {
    uint16_t entry = order.get()[i];
    if (entry == *kind.placeholder) {
      while (next < count &&
             ((table[next].attributes & LOAD_OPTION_ACTIVE) != 0 || IsHidden(table[next])))
        ++next;
      if (next == count) continue;
      entry = table[next++].number;
    }
    order.get()[written++] = entry;
  }
  if (signal_change) {
    UINTN stored_size = 0;
    PoolPtr<uint8_t> stored(static_cast<uint8_t*>(
        ReadNvramVariable(kind.order_variable, &kGlobalVariableGuid, nullptr, &stored_size)));
    if (stored_size != written * sizeof(uint16_t) ||
        (written != 0 && std::memcmp(stored.get(), order.get(), stored_size) != 0))
      SignalProtocolEvent(BOOT_ORDER_CHANGED_EVENT);
  }
  const EFI_STATUS status =
      gRuntimeServices->set_variable(kind.order_variable, &kGlobalVariableGuid, kOrderAttributes,
                                     written * sizeof(uint16_t), order.get());
  // An empty order deletes the variable, and one that is already gone is no failure.
  if (!(written == 0 && status == EFI_NOT_FOUND)) KeepFirstFailure(&first_failure, status);
  return first_failure;
}

// The variables of options deleted in setup go too; otherwise they come back at the next boot.
EFI_STATUS DeleteRemovedVariables(const OPTION_KIND& kind) {
  EFI_STATUS first_failure = EFI_SUCCESS;
  for (UINTN i = 0; i < *kind.deleted_count; ++i) {
    CHAR16 name[kOptionNameChars];
    SPrintWide(name, kOptionNameChars, kind.name_format, (*kind.deleted)[i]);
    const EFI_STATUS status =
        gRuntimeServices->set_variable(name, &kGlobalVariableGuid, 0, 0, nullptr);
    if (status != EFI_NOT_FOUND) KeepFirstFailure(&first_failure, status);
  }
  FreeAndNull(kind.deleted);
  *kind.deleted_count = 0;
  return first_failure;
}

}  // namespace

EFI_STATUS DeleteBootOption(uint16_t number) { return DeleteOption(kBootKind, number); }

EFI_STATUS DeleteDriverOption(uint16_t number) {
  if (gDriverOptionCount == 0) return EFI_NOT_FOUND;
  return DeleteOption(kDriverKind, number);
}

EFI_STATUS SaveBootAndDriverOrder(bool* written) {
  bool any_written = false;
  SignalProtocolEvent(BEFORE_SAVE_EVENT);
  UINTN marker_slot = 0;
  if (SetupChanges().reset_required && FindVariableByStoreId(&marker_slot) != nullptr) {
    UINTN size = 0;
    PoolPtr<uint8_t> marker = CopyCachedSlot(marker_slot, &size);
    if (marker != nullptr && size >= sizeof(kResetRequested)) {
      std::memcpy(marker.get(), &kResetRequested, sizeof(kResetRequested));
      StoreCachedSlot(marker_slot, marker.get(), size);
    }
  }
  EFI_STATUS first_failure = EFI_SUCCESS;
  for (UINTN slot = 0; slot < VariableCount(); ++slot) {
    EFI_STATUS status;
    if (slot == kBootOrderSlot || slot == kDriverOrderSlot) {
      status = slot == kBootOrderSlot ? SaveOrder(kBootKind, true) : SaveOrder(kDriverKind, false);
      any_written = any_written || !EFI_ERROR(status);
    } else if (slot == kLegacyDevOrderSlot) {
      // The cache shows a disabled device as the placeholder; its stored form names it again.
      const bool cached = gVariableCache != nullptr && slot < gVariableCacheCount;
      status = cached ? SaveLegacyDevOrder(&gVariableCache[slot]) : EFI_SUCCESS;
      any_written = any_written || (cached && !EFI_ERROR(status));
    } else {
      status = WriteCachedSlot(slot, &any_written);
    }
    KeepFirstFailure(&first_failure, status);
  }
  KeepFirstFailure(&first_failure, DeleteRemovedVariables(kBootKind));
  KeepFirstFailure(&first_failure, DeleteRemovedVariables(kDriverKind));
  CallHook(HOOK_AFTER_SAVE_CHANGES, nullptr);
  SignalProtocolEvent(AFTER_SAVE_EVENT);
  if (written != nullptr) *written = any_written;
  return first_failure;
}
