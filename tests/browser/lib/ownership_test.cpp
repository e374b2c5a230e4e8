#include <gtest/gtest.h>

#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/owned_event.h"
#include "browser/lib/raised_tpl.h"
#include "browser/lib/secret_buffer.h"
#include "tests/fake/events.h"
#include "tests/fake/firmware_test.h"

namespace {

class OwnershipTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
};

void EFIAPI CountTick(EFI_EVENT, void* context) { ++*static_cast<int*>(context); }

TEST_F(OwnershipTest, AnEventEndsWithItsOwnerAndNeverFiresAfterwards) {
  int ticks = 0;
  {
    OwnedEvent timer;
    ASSERT_EQ(timer.Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountTick, &ticks),
              EFI_SUCCESS);
    ASSERT_EQ(BootServices()->set_timer(timer.Get(), TimerPeriodic, 100 * 10000), EFI_SUCCESS);
    AdvanceTime(250);
    EXPECT_EQ(ticks, 2);
    OwnedEvent moved = std::move(timer);
    EXPECT_FALSE(timer);
  }
  AdvanceTime(500);
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(LeakedEvents().empty());
}

TEST_F(OwnershipTest, TheTaskPriorityComesBackOnEveryPath) {
  const auto raise_and_leave_early = [] {
    RaisedTpl raised(TPL_NOTIFY);
    return raised.Previous();
  };
  EXPECT_EQ(raise_and_leave_early(), TPL_APPLICATION);
  EXPECT_EQ(firmware().events().CurrentTpl(), TPL_APPLICATION);
}

TEST_F(OwnershipTest, ASecretIsWipedAndFreed) {
  uint8_t typed[8];
  std::memset(typed, 'x', sizeof(typed));
  WipeMemory(typed, sizeof(typed));
  for (const uint8_t byte : typed) EXPECT_EQ(byte, 0);

  SecretBuffer secret;
  ASSERT_TRUE(secret.Allocate(40));
  std::memcpy(secret.Data(), u"hunter2", 16);
  SecretBuffer kept = std::move(secret);
  EXPECT_EQ(secret.Data(), nullptr);
  EXPECT_EQ(kept.Size(), 40u);
  kept.Release();
  EXPECT_TRUE(LeakedPool().empty());
}

}  // namespace
