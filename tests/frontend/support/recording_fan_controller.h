// A smart fan controller that records every register write, in order, and keeps the values, so
// that a test sees what the fan window and the QX page wrote to the fans.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/fake/fake_firmware.h"
#include "uefi/smart_fan.h"

struct FAN_WRITE {
  uint8_t bank;
  uint8_t reg;
  uint8_t value;
  bool operator==(const FAN_WRITE&) const = default;
};

struct RECORDING_FAN_CONTROLLER {
  SMART_FAN_PROTOCOL protocol;
  std::vector<FAN_WRITE> writes;
  uint8_t banks[3][256];

  // Points the protocol's calls at this controller, which must outlive them; `firmware`, when
  // given, gets the protocol installed.
  void Attach(FakeFirmware* firmware);
};
