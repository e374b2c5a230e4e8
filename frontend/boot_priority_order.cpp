#include "frontend/boot_priority_order.h"

#include <cstring>
#include <string_view>

#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "uefi/global_variable.h"

namespace {

PoolPtr<uint16_t> gPendingOrder;
UINTN gPendingSize = 0;

}  // namespace

bool SetPendingBootPriority(const uint16_t* order, UINTN size) {
  if (order == nullptr || size == 0) return false;
  if (gPendingOrder == nullptr || gPendingSize != size) {
    PoolPtr<uint16_t> fresh = AllocateZeroedPool<uint16_t>(size);
    if (fresh == nullptr) return false;
    gPendingOrder = std::move(fresh);
    gPendingSize = size;
  }
  std::memcpy(gPendingOrder.get(), order, size);
  return true;
}

bool HasPendingBootPriority() { return gPendingOrder != nullptr; }

EFI_STATUS FindBootOrderCache(const EFI_GUID& guid, void** buffer, UINTN* size) {
  if (gVariableCache == nullptr) return EFI_NOT_FOUND;
  const UINTN count = VariableCount();
  for (UINTN slot = 0; slot < count && slot < gVariableCacheCount; ++slot) {
    const VARIABLE_RECORD* record = GetVariableRecord(slot);
    if (record == nullptr || std::u16string_view(record->name) != u"BootOrder" ||
        std::memcmp(&record->guid, &guid, sizeof(EFI_GUID)) != 0) {
      continue;
    }
    *buffer = gVariableCache[slot].buffer;
    *size = gVariableCache[slot].size;
    return *buffer != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  return EFI_NOT_FOUND;
}

void WriteBootPriority() {
  if (gPendingOrder == nullptr) return;
  void* cached = nullptr;
  UINTN size = 0;
  // Options came or went since the order was dragged: the order no longer names them.
  if (FindBootOrderCache(kGlobalVariableGuid, &cached, &size) == EFI_SUCCESS &&
      size == gPendingSize) {
    std::memcpy(cached, gPendingOrder.get(), gPendingSize);
  }
  DropPendingBootPriority();
}

void DropPendingBootPriority() {
  gPendingOrder.reset();
  gPendingSize = 0;
}
