// The fixture of the client tests: a fresh fake firmware whose tables the driver's library
// keeps, as the driver's entry would.
#pragma once

#include "browser/lib/firmware_services.h"
#include "tests/fake/firmware_test.h"

class NetClientTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
  uint64_t NowMs() { return firmware().events().NowNanoseconds() / 1'000'000; }
};
