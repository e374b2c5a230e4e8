#include "tests/fake/firmware_test.h"

#include <sstream>

namespace {
constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;
}  // namespace

EFI_KEY_DATA Key::Char(CHAR16 character, uint32_t shift_state) {
  EFI_KEY_DATA key{};
  key.key.unicode_char = character;
  key.key_state.key_shift_state = shift_state == 0 ? 0 : EFI_SHIFT_STATE_VALID | shift_state;
  return key;
}

EFI_KEY_DATA Key::Scan(uint16_t scan_code, uint32_t shift_state) {
  EFI_KEY_DATA key{};
  key.key.scan_code = scan_code;
  key.key_state.key_shift_state = shift_state == 0 ? 0 : EFI_SHIFT_STATE_VALID | shift_state;
  return key;
}

void FirmwareTest::SetUp() {
  firmware_ = std::make_unique<FakeFirmware>(FirmwareOptions());
  pool_mark_ = firmware_->pool().Mark();
}

void FirmwareTest::TearDown() {
  EXPECT_EQ(firmware_->events().CurrentTpl(), TPL_APPLICATION)
      << "the test ended with the task priority still raised";
  if (check_leaks_at_end_) ExpectNothingLeaked();
  firmware_.reset();
}

void FirmwareTest::PressLater(uint64_t milliseconds, const EFI_KEY_DATA& key) {
  FakeConsole* console = &firmware_->console();
  firmware_->events().At(milliseconds * kNanosecondsPerMillisecond,
                         [console, key] { console->Press(key); });
}

std::vector<FakePool::BLOCK> FirmwareTest::LeakedPool() const {
  return firmware_->pool().LiveBlocks(pool_mark_);
}

std::vector<EFI_EVENT> FirmwareTest::LeakedEvents() const {
  return firmware_->events().OpenDriverEvents();
}

void FirmwareTest::ExpectNothingLeaked() {
  for (const FakePool::BLOCK& block : LeakedPool()) {
    ADD_FAILURE() << "leaked " << (block.pages ? "pages" : "pool") << ": " << block.size
                  << " bytes from allocation #" << block.sequence;
  }
  const std::vector<EFI_EVENT> events = LeakedEvents();
  EXPECT_TRUE(events.empty()) << events.size() << " event(s) left open";
}
