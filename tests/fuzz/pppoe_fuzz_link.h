// What the PPPoE targets share: the client's settings on the link and the run of frames that an
// input holds, each behind a two-byte length, with a timer tick after each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "netupdate/clients/pppoe_connection.h"
#include "platform/byte_reader.h"

inline constexpr MAC_ADDRESS kFuzzClient = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
inline constexpr uint8_t kFuzzService[] = {'B', 'I', 'O', 'S'};
inline constexpr uint8_t kFuzzName[] = {'u', 's', 'e', 'r'};
inline constexpr uint8_t kFuzzPassword[] = {'p', 'a', 's', 's'};

inline uint32_t FuzzSeed() { return 0x11223344; }

inline PPPOE_SETTINGS FuzzPppoeSettings() {
  return {.own_address = kFuzzClient,
          .service_name = kFuzzService,
          .ppp = {.mru = 0,
                  .mru_option = true,
                  .seed = FuzzSeed,
                  .name = kFuzzName,
                  .password = kFuzzPassword}};
}

// Feeds every frame of `input` to the connection, from `now_ms` on.
inline void FeedFrames(CPppoeConnection& connection, ByteSpan input, uint64_t now_ms) {
  ByteReader reader(input);
  while (!reader.AtEnd()) {
    const uint16_t length = reader.Be16();
    const ByteSpan frame = reader.Bytes(std::min<size_t>(length, reader.Remaining()));
    if (reader.Failed()) break;
    connection.Input(frame, now_ms);
    now_ms += kPppoeTickMs;
    connection.Tick(now_ms);
  }
}
