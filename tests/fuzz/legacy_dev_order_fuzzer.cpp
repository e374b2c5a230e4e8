// Splits arbitrary bytes into a "LegacyDevOrder" value and a "DisabledDevs" list (the first two
// bytes give the order's size), walks every group and entry the way the boot manager does, and
// looks every listed device path up in the list, so that a group length or a path length taken
// from the bytes that reaches outside them shows under the sanitizers.
#include <cstdint>
#include <optional>

#include "browser/variables/legacy_dev_order.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  if (size < 2) return 0;
  const size_t order_size = static_cast<size_t>(data[0] | (data[1] << 8)) % (size - 1);
  const ByteSpan order(data + 2, order_size);
  const ByteSpan disabled(data + 2 + order_size, size - 2 - order_size);
  volatile uint32_t sink = 0;
  for (size_t at = 0; at < order.size();) {
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(order, at);
    if (!group) break;
    if (group->next <= at || group->next > order.size()) __builtin_trap();
    for (size_t i = 0; i < group->entry_count; ++i) sink = sink + LegacyEntry(order, *group, i);
    at = group->next;
  }
  for (size_t at = 0; at < disabled.size();) {
    const size_t path = FirstPathSize(disabled.subspan(at));
    if (path == 0) break;
    if (!DevicePathListHolds(disabled, disabled.subspan(at, path))) __builtin_trap();
    at += path;
  }
  return 0;
}
