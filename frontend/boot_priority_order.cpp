#include "frontend/boot_priority_order.h"

#include <cstring>

#include "browser/lib/pool.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"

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

void WriteBootPriority() {
  if (gPendingOrder == nullptr) return;
  if (gVariableCache != nullptr && kBootOrderSlot < gVariableCacheCount) {
    VARIABLE_CACHE_ENTRY& cached = gVariableCache[kBootOrderSlot];
    // Options came or went since the order was dragged: the order no longer names them.
    if (cached.buffer != nullptr && cached.size == gPendingSize) {
      std::memcpy(cached.buffer, gPendingOrder.get(), gPendingSize);
    }
  }
  DropPendingBootPriority();
}

void DropPendingBootPriority() {
  gPendingOrder.reset();
  gPendingSize = 0;
}
