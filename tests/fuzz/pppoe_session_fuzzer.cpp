// Frames from a hostile server fed to a PPPoE connection that has just confirmed its session:
// each input is a run of frames, each behind a two-byte length, with a timer tick between them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netupdate/clients/pppoe_connection.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "tests/fuzz/pppoe_fuzz_link.h"

namespace {

constexpr MAC_ADDRESS kServer = {0x52, 0x54, 0x00, 0xAA, 0xBB, 0xCC};
class Wire : public IFrameSender {
 public:
  void PPPOE_Send_Frame(ByteSpan frame, bool) override { last.assign(frame.begin(), frame.end()); }
  std::vector<uint8_t> last;
};

std::vector<uint8_t> Discovery(uint8_t code, uint16_t session, uint8_t host_uniq) {
  const uint8_t tags[] = {0x01, 0x01, 0,    4,    'B', 'I', 'O',       'S', 0x01, 0x02, 0,
                          1,    'a',  0x01, 0x03, 0,   4,   host_uniq, 0,   0,    0};
  std::vector<uint8_t> frame(kFuzzClient.begin(), kFuzzClient.end());
  frame.insert(frame.end(), kServer.begin(), kServer.end());
  const uint8_t header[] = {0x88,
                            0x63,
                            0x11,
                            code,
                            static_cast<uint8_t>(session >> 8),
                            static_cast<uint8_t>(session),
                            0,
                            sizeof(tags)};
  frame.insert(frame.end(), std::begin(header), std::end(header));
  frame.insert(frame.end(), std::begin(tags), std::end(tags));
  return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  Wire wire;
  CPppoeConnection connection(wire, FuzzPppoeSettings());
  connection.StartDiscovery();
  connection.Input(Discovery(kPppoePado, 0, 1), 0);
  connection.Input(Discovery(kPppoePads, 0x0102, 2), 0);
  if (connection.State() != PPPOE_STATE::kSession) __builtin_trap();
  FeedFrames(connection, ByteSpan(data, size), 0);
  return 0;
}
