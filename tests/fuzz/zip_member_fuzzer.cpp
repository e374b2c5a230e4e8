// A downloaded archive: its first member is checked and, when it passes, inflated into a buffer
// of its stated size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netupdate/clients/zip_member.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  const ZIP_MEMBER_VIEW member = ParseZipFirstMember(ByteSpan(data, size));
  if (member.refusal != ZIP_REFUSAL::kNone) return 0;
  // Keep the fuzzer's memory small; the limit itself is tested elsewhere.
  constexpr uint32_t kFuzzImageLimit = 1 << 20;
  if (member.uncompressed_size > kFuzzImageLimit) return 0;
  std::vector<uint8_t> image(member.uncompressed_size);
  uint32_t crc = 0;
  (void)InflateZipMember(member, MutableByteSpan(image), &crc);
  return 0;
}
