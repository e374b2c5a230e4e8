// The GoogleTest fixture of every host test: a fresh fake firmware for each test, the person at
// the keyboard, the clock, and checks at the end that the driver left the machine as it should.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/fake/fake_firmware.h"
#include "uefi/simple_text.h"

// Keys as a person presses them.
struct Key {
  static EFI_KEY_DATA Char(CHAR16 character, uint32_t shift_state = 0);
  static EFI_KEY_DATA Scan(uint16_t scan_code, uint32_t shift_state = 0);
  static EFI_KEY_DATA Enter() { return Char(CHAR_CARRIAGE_RETURN); }
  static EFI_KEY_DATA Escape() { return Scan(SCAN_ESC); }
};

class FirmwareTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Options of the firmware a test class wants; called once, before the firmware starts.
  virtual FakeFirmware::OPTIONS FirmwareOptions() const { return {}; }

  FakeFirmware& firmware() { return *firmware_; }
  EFI_SYSTEM_TABLE* SystemTable() { return firmware_->SystemTable(); }
  EFI_BOOT_SERVICES* BootServices() { return firmware_->BootServices(); }
  EFI_RUNTIME_SERVICES* RuntimeServices() { return firmware_->RuntimeServices(); }

  void Press(const EFI_KEY_DATA& key) { firmware_->console().Press(key); }
  void Press(CHAR16 character) { Press(Key::Char(character)); }
  // Presses `key` once `milliseconds` of virtual time have passed.
  void PressLater(uint64_t milliseconds, const EFI_KEY_DATA& key);
  void AdvanceTime(uint64_t milliseconds) { firmware_->AdvanceTime(milliseconds); }

  // Pool blocks and events made since the test began and not released.
  std::vector<FakePool::BLOCK> LeakedPool() const;
  std::vector<EFI_EVENT> LeakedEvents() const;
  // Fails the test when the driver holds pool or events it made during the test.
  void ExpectNothingLeaked();
  // Makes TearDown check for leaks as well.
  void CheckLeaksAtEnd() { check_leaks_at_end_ = true; }

 private:
  std::unique_ptr<FakeFirmware> firmware_;
  uint64_t pool_mark_ = 0;
  bool check_leaks_at_end_ = false;
};
