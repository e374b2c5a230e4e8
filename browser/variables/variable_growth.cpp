// The caches grown for a form set that a driver announced while setup runs: its new variables
// get a slot in every cache, read from their stores, and its pages get their page nodes and
// the defaults of their questions. A driver's stored settings always win over its forms'
// defaults, so that the next save does not reset them.
#include "browser/engine/dynamic_forms.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/page_value_services.h"
#include "browser/variables/setup_value.h"

namespace {

// While a growth runs: the new slots whose store had no value. Only they take their questions'
// standard defaults into the working cache.
struct NEW_SLOTS {
  UINTN first = 0;
  UINTN end = 0;
  bool* unstored = nullptr;
};
NEW_SLOTS gNewSlots;

bool IsUnstoredNewSlot(UINTN slot) {
  return gNewSlots.unstored != nullptr && slot >= gNewSlots.first && slot < gNewSlots.end &&
         gNewSlots.unstored[slot - gNewSlots.first];
}

// Grows the working cache and reads each new slot from its store.
void GrowWorkingCache(UINTN count) {
  const UINTN old_count = gVariableCacheCount;
  if (gVariableCache == nullptr || count <= old_count) return;
  if (!GrowCache(&gVariableCache, old_count, count)) return;
  for (UINTN slot = old_count; slot < count; ++slot) {
    ReloadCacheEntry(&gVariableCache[slot], slot);
  }
  gVariableCacheCount = count;
}

// Both defaults caches start a new slot from its stored value, or from nothing.
void GrowDefaultsCaches(UINTN count) {
  const UINTN old_count = gDefaultsCacheCount;
  if (gStandardDefaultsCache == nullptr || gManufacturingDefaultsCache == nullptr ||
      count <= old_count) {
    return;
  }
  if (!GrowCache(&gStandardDefaultsCache, old_count, count) ||
      !GrowCache(&gManufacturingDefaultsCache, old_count, count)) {
    return;  // a cache that did grow is only read up to the count, which stays
  }
  for (UINTN slot = old_count; slot < count; ++slot) {
    if (slot >= gVariableCacheCount || gVariableCache[slot].size == 0) continue;
    const VARIABLE_CACHE_ENTRY& stored = gVariableCache[slot];
    SetCacheEntry(&gStandardDefaultsCache[slot], stored.buffer, stored.size);
    SetCacheEntry(&gManufacturingDefaultsCache[slot], stored.buffer, stored.size);
  }
  gDefaultsCacheCount = count;
}

// The front end's copy of the values at setup entry takes a new slot's value as it starts, so
// that the new form set's values are no change of the user's.
void GrowEntryValueCache(UINTN count) {
  const UINTN old_count = gEntryValueCacheCount;
  if (gEntryValueCache == nullptr || count <= old_count) return;
  if (!GrowCache(&gEntryValueCache, old_count, count)) return;
  for (UINTN slot = old_count; slot < count && slot < gVariableCacheCount; ++slot) {
    const VARIABLE_CACHE_ENTRY& value = gVariableCache[slot];
    if (value.size != 0) SetCacheEntry(&gEntryValueCache[slot], value.buffer, value.size);
  }
  gEntryValueCacheCount = count;
}

// The first live page of the handle with that form id.
bool FindFormPage(uint64_t handle, uint16_t form_id, UINTN* index) {
  const UINTN pages = gSetupTables.page_list == nullptr ? 0 : gSetupTables.page_list->count;
  for (UINTN i = 0; i < pages; ++i) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(i, &page))) continue;
    if (page->hii_handle == handle && page->form_id == form_id) {
      *index = i;
      return true;
    }
  }
  return false;
}

// Shows the page the front end asked for, or the withdrawn page that was shown before its form
// set came back.
void ShowRequestedPage(EFI_HII_HANDLE handle) {
  UINTN index = 0;
  if (gGoToNewFormSetRequest.active) {
    const auto wanted = reinterpret_cast<uint64_t>(gGoToNewFormSetRequest.handle);
    gFrontEndServices->go_to_page(FindFormPage(wanted, gGoToNewFormSetRequest.form_id, &index)
                                      ? index
                                      : gDriverFormsPageIndex);
    gGoToNewFormSetRequest = {};
    return;
  }
  const auto owner = reinterpret_cast<uint64_t>(handle);
  if (gReAddState.shown_page_withdrawn && gReAddState.shown_handle == owner) {
    if (FindFormPage(owner, gReAddState.shown_form_id, &index))
      gFrontEndServices->go_to_page(index);
    gReAddState.shown_page_withdrawn = false;
  }
}

}  // namespace

void ApplyPageControlDefaults(const PAGE_RECORD* page, UINTN previous_count) {
  for (UINTN n = 0; n < page->control_count; ++n) {
    auto* control =
        reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + page->ControlOffsets()[n]);
    const UINTN width = GetFormDefaultWidth(control);
    if (width == 0) continue;
    WriteControlFormDefaults(control);
    const UINTN slot = control->variable_slot;
    if (slot < previous_count || !IsUnstoredNewSlot(slot)) continue;
    uint8_t* standard = control->DefaultArea() + control->default_width;
    AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount, slot,
                      GetVariableOffset(control), width, standard);
  }
}

void GrowVariableCache(EFI_HII_HANDLE handle, UINTN previous_count) {
  const UINTN count = VariableCount();
  GrowWorkingCache(count);
  GrowDefaultsCaches(count);

  PoolPtr<bool> unstored;
  if (count > previous_count && gVariableCache != nullptr) {
    unstored = AllocateZeroedPool<bool>((count - previous_count) * sizeof(bool));
    for (UINTN slot = previous_count; unstored != nullptr && slot < count; ++slot) {
      unstored.get()[slot - previous_count] =
          slot < gVariableCacheCount && gVariableCache[slot].size == 0;
    }
  }
  gNewSlots = {previous_count, count, unstored.get()};

  const auto owner = reinterpret_cast<uint64_t>(handle);
  const UINTN pages = gSetupTables.page_list == nullptr ? 0 : gSetupTables.page_list->count;
  for (UINTN index = 0; index < pages; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page)) || page->hii_handle != owner) continue;
    if ((page->flags & kPageDynamic) != 0 && page->parent_page == 0) {
      page->parent_page = gDriverFormsPageIndex;
    }
    gFrontEndServices->build_setup_pages(index, index + 1);
    ApplyPageControlDefaults(page, previous_count);
  }
  gNewSlots = {};
  GrowEntryValueCache(count);
  ShowRequestedPage(handle);
}
