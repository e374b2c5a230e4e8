// Feeds arbitrary bytes as the front page's stored order ("FPLayoutOrder") and builds the front
// page from it, as every start of the front end does: the order taken must name each of the
// page's buttons once, whatever was stored.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontend/pages/front_page.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

std::vector<uint16_t> gTableOrder;

std::vector<uint16_t> SortedOrder() {
  UINTN count = 0;
  const uint16_t* order = FrontPageOrder(&count);
  std::vector<uint16_t> sorted(order, order + count);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  if (gTableOrder.empty()) {
    ForgetFuzzVariable();  // nothing stored: the table's own order
    BuildFrontPage();
    gTableOrder = SortedOrder();
    FreeFrontPageWindows();
  }
  UseFuzzVariable(ByteSpan(data, size));
  BuildFrontPage();
  if (SortedOrder() != gTableOrder) __builtin_trap();
  FreeFrontPageWindows();
  ForgetFuzzVariable();
  return 0;
}
