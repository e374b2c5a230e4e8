// A DNS reply from anyone on the link, checked against a fixed query.
#include <cstddef>
#include <cstdint>

#include "netupdate/clients/dns_message.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  uint8_t query[kDnsQueryLimit];
  const std::optional<size_t> query_size =
      BuildDnsQuery(size > 1 ? uint16_t(data[0] << 8 | data[1]) : 0, "update.example.test",
                    MutableByteSpan(query));
  if (!query_size) __builtin_trap();
  const DNS_ANSWER answer = CheckDnsReply(ByteSpan(query, *query_size), ByteSpan(data, size));
  (void)answer;
  return 0;
}
