// Frames from anyone on the link fed to a PPPoE connection that has just sent its first
// discovery request: offers, confirmations and terminations with any tags, each behind a two-byte
// length, with a timer tick between them, so that a tag length or a session taken from the bytes
// that reaches outside the frame shows under the sanitizers.
#include <cstddef>
#include <cstdint>

#include "netupdate/clients/pppoe_connection.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

constexpr MAC_ADDRESS kClient = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr uint8_t kService[] = {'B', 'I', 'O', 'S'};
constexpr uint8_t kName[] = {'u', 's', 'e', 'r'};
constexpr uint8_t kPassword[] = {'p', 'a', 's', 's'};

uint32_t Seed() { return 0x11223344; }

class Wire : public IFrameSender {
 public:
  void PPPOE_Send_Frame(ByteSpan, bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  Wire wire;
  const PPPOE_SETTINGS settings = {
      .own_address = kClient,
      .service_name = kService,
      .ppp = {.mru = 0, .mru_option = true, .seed = Seed, .name = kName, .password = kPassword}};
  CPppoeConnection connection(wire, settings);
  uint64_t now_ms = 0;
  connection.StartDiscovery();
  ByteReader reader(ByteSpan(data, size));
  while (!reader.AtEnd()) {
    const uint16_t length = reader.Be16();
    const ByteSpan frame = reader.Bytes(std::min<size_t>(length, reader.Remaining()));
    if (reader.Failed()) break;
    connection.Input(frame, now_ms);
    now_ms += kPppoeTickMs;
    connection.Tick(now_ms);
  }
  return 0;
}
