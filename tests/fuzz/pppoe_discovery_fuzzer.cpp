// Frames from anyone on the link fed to a PPPoE connection that has just sent its first
// discovery request: offers, confirmations and terminations with any tags, each behind a two-byte
// length, with a timer tick between them, so that a tag length or a session taken from the bytes
// that reaches outside the frame shows under the sanitizers.
#include "netupdate/clients/pppoe_connection.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "tests/fuzz/pppoe_fuzz_link.h"

namespace {

class Wire : public IFrameSender {
 public:
  void PPPOE_Send_Frame(ByteSpan, bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  Wire wire;
  CPppoeConnection connection(wire, FuzzPppoeSettings());
  connection.StartDiscovery();
  FeedFrames(connection, ByteSpan(data, size), 0);
  return 0;
}
