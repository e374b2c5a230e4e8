// The board's readers of bytes from devices: the USB tablet's input reports and the Ethernet
// frames that reach the PPPoE framing driver from the link, IPv4 inside session frames and ARP
// requests. The first byte chooses the reader; a packet handed out must lie inside the frame, and
// a reply must fit its buffer.
#include <cstddef>
#include <cstdint>

#include "reference-board/drivers/pointer/tablet_report.h"
#include "reference-board/drivers/pppoe_framing/session_framing.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

// The session that the setup utility's client publishes while its link is up.
constexpr VornPppoeData kSession = {
    .valid = 1,
    .client_address = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56},
    .server_address = {0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF},
    .reserved = 0,
    .ether_type = kEtherTypeSession,
    .version_type = 0x11,
    .code = 0,
    .session_id = {0x12, 0x34},
    .ppp_protocol = 0x0021,
};

void ReadFrame(ByteSpan frame) {
  const std::optional<ByteSpan> ipv4 = UnframeIpv4(kSession, frame);
  if (ipv4 &&
      (ipv4->data() < frame.data() || ipv4->data() + ipv4->size() > frame.data() + frame.size())) {
    __builtin_trap();
  }
  if (frame.size() < kEthernetHeaderBytes) return;
  uint8_t reply[kFrameLimit];
  const std::optional<size_t> size =
      ArpReply(kSession, frame.subspan(kEthernetHeaderBytes), MutableByteSpan(reply));
  if (size && *size > sizeof(reply)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  if (size == 0) return 0;
  const ByteSpan input(data + 1, size - 1);
  if (data[0] & 1) {
    ReadFrame(input);
    return 0;
  }
  const std::optional<TABLET_REPORT> report = ParseTabletReport(input);
  if (report && (report->x > kTabletAxisMaximum || report->y > kTabletAxisMaximum)) {
    __builtin_trap();
  }
  return 0;
}
