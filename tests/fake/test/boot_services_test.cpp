#include <array>

#include "tests/fake/firmware_test.h"
#include "tests/fake/test/expect_violation.h"
#include "uefi/global_variable.h"

namespace {

using MemoryTest = FirmwareTest;

TEST_F(MemoryTest, FreeingWhatThePoolDidNotHandOutFailsTheTest) {
  void* block = nullptr;
  ASSERT_EQ(BootServices()->allocate_pool(EfiBootServicesData, 24, &block), EFI_SUCCESS);
  ASSERT_EQ(BootServices()->free_pool(block), EFI_SUCCESS);
  EXPECT_VIOLATION(BootServices()->free_pool(block), "already freed");

  int on_stack = 0;
  EXPECT_VIOLATION(BootServices()->free_pool(&on_stack), "did not return");

  EFI_PHYSICAL_ADDRESS pages = 0;
  ASSERT_EQ(BootServices()->allocate_pages(AllocateAnyPages, EfiBootServicesData, 2, &pages),
            EFI_SUCCESS);
  EXPECT_VIOLATION(BootServices()->free_pages(pages, 1), "allocated as 2");
  EXPECT_VIOLATION(BootServices()->free_pool(reinterpret_cast<void*>(pages)), "AllocatePages");
  EXPECT_EQ(BootServices()->free_pages(pages, 2), EFI_SUCCESS);
}

TEST_F(MemoryTest, TheNthAllocationFailsAndHeldBlocksAreListed) {
  firmware().pool().FailNthAllocation(2);
  void* first = nullptr;
  void* second = nullptr;
  void* third = nullptr;
  EXPECT_EQ(BootServices()->allocate_pool(EfiBootServicesData, 8, &first), EFI_SUCCESS);
  EXPECT_EQ(BootServices()->allocate_pool(EfiBootServicesData, 8, &second), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(BootServices()->allocate_pool(EfiBootServicesData, 16, &third), EFI_SUCCESS);
  EXPECT_EQ(BootServices()->free_pool(first), EFI_SUCCESS);

  ASSERT_EQ(LeakedPool().size(), 1u);
  EXPECT_EQ(LeakedPool()[0].size, 16u);
  BootServices()->free_pool(third);
  ExpectNothingLeaked();
}

TEST_F(MemoryTest, EveryServiceThatAllocatesCanBeMadeToFail) {
  static constexpr EFI_GUID kSomeProtocol = {0x9, 0x8, 0x7, {6, 5, 4, 3, 2, 1, 0, 0}};
  EFI_EVENT event = nullptr;
  firmware().pool().FailNthAllocation(1);
  EXPECT_EQ(BootServices()->create_event(EVT_TIMER, 0, nullptr, nullptr, &event),
            EFI_OUT_OF_RESOURCES);
  ASSERT_EQ(BootServices()->create_event(EVT_TIMER, 0, nullptr, nullptr, &event), EFI_SUCCESS);

  firmware().pool().FailNthAllocation(1);
  void* registration = nullptr;
  EXPECT_EQ(BootServices()->register_protocol_notify(&kSomeProtocol, event, &registration),
            EFI_OUT_OF_RESOURCES);

  firmware().pool().FailNthAllocation(1);
  EFI_HANDLE handle = nullptr;
  int interface = 0;
  EXPECT_EQ(BootServices()->install_protocol_interface(&handle, &kSomeProtocol,
                                                       EFI_NATIVE_INTERFACE, &interface),
            EFI_OUT_OF_RESOURCES);
  EXPECT_FALSE(firmware().HasProtocol(kSomeProtocol));

  firmware().pool().FailNthAllocation(1);
  EFI_HANDLE* handles = nullptr;
  UINTN count = 0;
  EXPECT_EQ(BootServices()->locate_handle_buffer(AllHandles, nullptr, nullptr, &count, &handles),
            EFI_OUT_OF_RESOURCES);
  BootServices()->close_event(event);
}

TEST_F(MemoryTest, Crc32IsTheStandardOne) {
  constexpr char kCheck[] = "123456789";
  uint32_t crc = 0;
  ASSERT_EQ(BootServices()->calculate_crc32(kCheck, sizeof(kCheck) - 1, &crc), EFI_SUCCESS);
  EXPECT_EQ(crc, 0xCBF43926u);
  // The system table's own checksum is computed over it with the field zeroed.
  EFI_SYSTEM_TABLE copy = *SystemTable();
  copy.hdr.crc32 = 0;
  BootServices()->calculate_crc32(&copy, sizeof(copy), &crc);
  EXPECT_EQ(crc, SystemTable()->hdr.crc32);
}

using TplTest = FirmwareTest;

TEST_F(TplTest, RaisingDownOrRestoringUpFailsTheTest) {
  const EFI_TPL old = BootServices()->raise_tpl(TPL_NOTIFY);
  EXPECT_EQ(old, TPL_APPLICATION);
  EXPECT_VIOLATION(BootServices()->raise_tpl(TPL_CALLBACK), "from the higher TPL");
  BootServices()->restore_tpl(TPL_CALLBACK);
  EXPECT_VIOLATION(BootServices()->restore_tpl(TPL_NOTIFY), "from the lower TPL");
  BootServices()->restore_tpl(TPL_APPLICATION);
}

TEST_F(TplTest, ServicesAboveTheirPriorityFailTheTest) {
  BootServices()->raise_tpl(TPL_NOTIFY);
  UINTN size = 0;
  EXPECT_VIOLATION(
      RuntimeServices()->get_variable(u"Lang", &kGlobalVariableGuid, nullptr, &size, nullptr),
      "GetVariable called at TPL 16");
  BootServices()->restore_tpl(TPL_APPLICATION);
}

struct NOTIFY_LOG {
  std::vector<EFI_TPL> seen_at;
};

void EFIAPI RecordTpl(EFI_EVENT, void* context) {
  auto* log = static_cast<NOTIFY_LOG*>(context);
  // The notify runs at its own priority: raising to it again is allowed, lower is not.
  EFI_BOOT_SERVICES* bs = FakeFirmware::Current().BootServices();
  const EFI_TPL own = bs->raise_tpl(TPL_CALLBACK);
  log->seen_at.push_back(own);
  bs->restore_tpl(own);
}

using EventTest = FirmwareTest;

TEST_F(EventTest, ANotifyWaitsUntilThePriorityDropsBelowIt) {
  NOTIFY_LOG log;
  EFI_EVENT event = nullptr;
  ASSERT_EQ(BootServices()->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RecordTpl, &log, &event),
            EFI_SUCCESS);
  BootServices()->raise_tpl(TPL_CALLBACK);
  BootServices()->signal_event(event);
  EXPECT_TRUE(log.seen_at.empty());
  BootServices()->restore_tpl(TPL_APPLICATION);
  EXPECT_EQ(log.seen_at, std::vector<EFI_TPL>{TPL_CALLBACK});

  BootServices()->signal_event(event);
  EXPECT_EQ(log.seen_at.size(), 2u);
  BootServices()->close_event(event);
}

TEST_F(EventTest, AClosedEventUsedAgainFailsTheTest) {
  EFI_EVENT event = nullptr;
  ASSERT_EQ(BootServices()->create_event(EVT_TIMER, 0, nullptr, nullptr, &event), EFI_SUCCESS);
  ASSERT_EQ(BootServices()->close_event(event), EFI_SUCCESS);
  EXPECT_VIOLATION(BootServices()->signal_event(event), "already closed");
  EXPECT_VIOLATION(BootServices()->set_timer(event, TimerRelative, 1), "already closed");
  EXPECT_VIOLATION(BootServices()->close_event(event), "already closed");
  EXPECT_TRUE(LeakedEvents().empty());
}

TEST_F(EventTest, TimersRunOnTheVirtualClock) {
  NOTIFY_LOG log;
  EFI_EVENT poll = nullptr;
  ASSERT_EQ(BootServices()->create_event(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RecordTpl,
                                         &log, &poll),
            EFI_SUCCESS);
  BootServices()->set_timer(poll, TimerPeriodic, 500 * kTimerTicksPerMillisecond);
  AdvanceTime(10'000);
  EXPECT_EQ(log.seen_at.size(), 20u);
  BootServices()->stall(1'000'000);
  EXPECT_EQ(log.seen_at.size(), 22u);

  // A ten-second time-out costs nothing.
  EFI_EVENT timeout = nullptr;
  BootServices()->create_event(EVT_TIMER, 0, nullptr, nullptr, &timeout);
  BootServices()->set_timer(timeout, TimerRelative, 10'000 * kTimerTicksPerMillisecond);
  const uint64_t before = firmware().events().NowNanoseconds();
  UINTN index = 99;
  EXPECT_EQ(BootServices()->wait_for_event(1, &timeout, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(firmware().events().NowNanoseconds() - before, 10'000'000'000u);
  EXPECT_EQ(log.seen_at.size(), 42u);

  BootServices()->close_event(poll);
  BootServices()->close_event(timeout);
}

TEST_F(EventTest, SignallingOneEventOfAGroupSignalsThemAll) {
  static constexpr EFI_GUID kGroup = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  NOTIFY_LOG first_log;
  NOTIFY_LOG second_log;
  EFI_EVENT first = nullptr;
  EFI_EVENT second = nullptr;
  BootServices()->create_event_ex(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RecordTpl, &first_log, &kGroup,
                                  &first);
  BootServices()->create_event_ex(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RecordTpl, &second_log, &kGroup,
                                  &second);
  BootServices()->signal_event(second);
  EXPECT_EQ(first_log.seen_at.size(), 1u);
  EXPECT_EQ(second_log.seen_at.size(), 1u);
  BootServices()->close_event(first);
  BootServices()->close_event(second);
}

TEST_F(EventTest, AWaitThatNothingCanEndFailsTheTest) {
  EFI_EVENT never = nullptr;
  BootServices()->create_event(0, 0, nullptr, nullptr, &never);
  UINTN index = 0;
  EXPECT_VIOLATION(EXPECT_EQ(BootServices()->wait_for_event(1, &never, &index), EFI_NOT_READY),
                   "waits forever");
  BootServices()->close_event(never);
}

}  // namespace
