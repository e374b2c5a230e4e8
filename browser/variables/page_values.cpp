// A page saved or discarded at a driver's request, with the pages its submenus lead to. Each
// variable that the walk touches is read from its store once; a save patches the page's values
// into that copy and writes it back once, leaving the working cache as it is (other pages may
// hold edits not yet saved), and a discard copies the stored bytes over the working cache's.
#include <cstring>

#include "browser/engine/ifr_accessors.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/page_value_services.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_store.h"

namespace {

constexpr uint16_t kNoStorageOffset = 0xFFFF;
constexpr uint16_t kUnresolvedTarget = 0;
// Submenus lead from page to page; each page is walked once, and no chain is followed deeper.
constexpr UINTN kMaxSubmenuDepth = 32;

enum class PAGE_ACTION { kSave, kDiscard };

enum SLOT_STATE : uint8_t {
  kSlotUntouched = 0,
  kSlotRead,       // the stored copy is held (it may be empty)
  kSlotPatched,    // the stored copy holds values of the page and is to be written
  kSlotConverted,  // one of the slots kept in another form: saved or discarded as a whole
};

// The stored copies of one walk, one per slot of the working cache.
class STORED_COPIES {
 public:
  ~STORED_COPIES() {
    FreeCache(&copies_, count_);
    FreePoolBuffer(states_);
  }

  bool Init(UINTN count) {
    copies_ = AllocateCache(count);
    states_ = static_cast<uint8_t*>(AllocZeroedBuffer(count));
    count_ = copies_ != nullptr && states_ != nullptr ? count : 0;
    return count_ == count;
  }
  UINTN Count() const { return count_; }
  SLOT_STATE State(UINTN slot) const { return static_cast<SLOT_STATE>(states_[slot]); }
  void Mark(UINTN slot, SLOT_STATE state) { states_[slot] = state; }

  // The slot's stored value, read on first use; an empty entry when the store has none.
  VARIABLE_CACHE_ENTRY& Stored(UINTN slot) {
    if (states_[slot] == kSlotUntouched) {
      UINTN size = 0;
      copies_[slot].buffer = ReadSetupVariable(slot, &size);
      copies_[slot].size = copies_[slot].buffer == nullptr ? 0 : size;
      states_[slot] = kSlotRead;
    }
    return copies_[slot];
  }

 private:
  VARIABLE_CACHE_ENTRY* copies_ = nullptr;
  uint8_t* states_ = nullptr;
  UINTN count_ = 0;
};

bool IsSubmenu(const CONTROL_RECORD& control) {
  const uint16_t type = control.control_type & kControlTypeMask;
  return type == kControlSubmenu || type == kControlSecondSubmenu;
}

// A submenu's target is followed only when it names a page with a live form set.
bool IsFollowableTarget(uint16_t target) {
  if (target == kUnresolvedTarget || target == kNoTargetPage) return false;
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(target, &page))) return false;
  return page->hii_handle != kFormSetAbsent && page->hii_handle != kFormSetWithdrawn;
}

// The question's bytes in its variable; false for a control without storage.
bool GetStorage(const CONTROL_RECORD& control, const uint8_t* op, UINTN* offset, UINTN* width) {
  *width = GetValueWidth(op);
  *offset = GetVariableOffset(&control);
  return *width != 0 && *offset != kNoStorageOffset;
}

// The working value's bytes of the question go into the stored copy.
void PatchStored(const CONTROL_RECORD& control, const uint8_t* op, STORED_COPIES* copies) {
  const UINTN slot = control.variable_slot;
  UINTN offset = 0;
  UINTN width = 0;
  if (slot >= copies->Count() || !GetStorage(control, op, &offset, &width)) return;
  if (IsConvertedSlot(slot)) {
    copies->Mark(slot, kSlotConverted);
    return;
  }
  VARIABLE_CACHE_ENTRY& stored = copies->Stored(slot);
  const VARIABLE_CACHE_ENTRY& working = gVariableCache[slot];
  if (stored.size < offset + width || working.size < offset + width) return;
  std::memcpy(static_cast<uint8_t*>(stored.buffer) + offset,
              static_cast<const uint8_t*>(working.buffer) + offset, width);
  copies->Mark(slot, kSlotPatched);
}

// The stored bytes of the question go back into the working cache.
EFI_STATUS RestoreWorking(const CONTROL_RECORD& control, const uint8_t* op, STORED_COPIES* copies) {
  const UINTN slot = control.variable_slot;
  UINTN offset = 0;
  UINTN width = 0;
  if (slot >= copies->Count() || !GetStorage(control, op, &offset, &width)) return EFI_SUCCESS;
  if (IsConvertedSlot(slot)) {
    copies->Mark(slot, kSlotConverted);
    return EFI_SUCCESS;
  }
  const VARIABLE_CACHE_ENTRY& stored = copies->Stored(slot);
  if (stored.size < offset + width) return EFI_SUCCESS;
  return AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount, slot, offset, width,
                           static_cast<uint8_t*>(stored.buffer) + offset);
}

EFI_STATUS WalkPage(UINTN page, PAGE_ACTION action, STORED_COPIES* copies, UINTN depth) {
  EFI_STATUS status = MarkPageVisited(page);
  if (EFI_ERROR(status)) return status;
  UINTN count = 0;
  status = GetPageControlCount(page, &count);
  if (EFI_ERROR(status)) return status;
  for (UINTN n = 0; n < count; ++n) {
    CONTROL_RECORD* control = nullptr;
    status = GetPageControl(page, n, &control);
    if (EFI_ERROR(status)) return status;
    const uint8_t* op = QuestionOpcode(control);
    if (op == nullptr) continue;
    if (IsSubmenu(*control)) {
      const uint16_t target = control->target_page_index;
      if (depth < kMaxSubmenuDepth && IsFollowableTarget(target) && !IsPageVisited(target)) {
        status = WalkPage(target, action, copies, depth + 1);
        if (EFI_ERROR(status)) return status;
      }
      continue;
    }
    if (action == PAGE_ACTION::kSave) {
      PatchStored(*control, op, copies);
    } else {
      status = RestoreWorking(*control, op, copies);
      if (EFI_ERROR(status)) return status;
    }
  }
  return EFI_SUCCESS;
}

// Writes every copy the walk patched, and the converted slots as the full save does; one
// failure does not keep the others from being written.
EFI_STATUS FinishSave(STORED_COPIES* copies) {
  EFI_STATUS first = EFI_SUCCESS;
  for (UINTN slot = 0; slot < copies->Count(); ++slot) {
    EFI_STATUS status = EFI_SUCCESS;
    if (copies->State(slot) == kSlotPatched) {
      const VARIABLE_CACHE_ENTRY& stored = copies->Stored(slot);
      status = WriteSetupVariableToStore(slot, stored.buffer, stored.size);
    } else if (copies->State(slot) == kSlotConverted) {
      status = SaveConvertedSlot(slot);
    }
    if (EFI_ERROR(status) && !EFI_ERROR(first)) first = status;
  }
  return first;
}

EFI_STATUS FinishDiscard(STORED_COPIES* copies) {
  EFI_STATUS first = EFI_SUCCESS;
  for (UINTN slot = 0; slot < copies->Count(); ++slot) {
    if (copies->State(slot) != kSlotConverted) continue;
    const EFI_STATUS status = DiscardConvertedSlot(slot);
    if (EFI_ERROR(status) && !EFI_ERROR(first)) first = status;
  }
  return first;
}

EFI_STATUS RunPageAction(UINTN page, PAGE_ACTION action) {
  if (gVariableCache == nullptr) return EFI_NOT_READY;
  STORED_COPIES copies;
  if (!copies.Init(gVariableCacheCount)) return EFI_OUT_OF_RESOURCES;
  const EFI_STATUS status = WalkPage(page, action, &copies, 0);
  if (EFI_ERROR(status)) return status;
  return action == PAGE_ACTION::kSave ? FinishSave(&copies) : FinishDiscard(&copies);
}

}  // namespace

EFI_STATUS SavePage(UINTN page_index) { return RunPageAction(page_index, PAGE_ACTION::kSave); }

EFI_STATUS DiscardPage(UINTN page_index) {
  return RunPageAction(page_index, PAGE_ACTION::kDiscard);
}
