/*
 * Exercises the runtime services of the fake firmware: variables, clock and reset. The variable
 * tests seed the store directly with Put, call the service through the runtime table, and then
 * inspect the store with Find or the write log. The clock tests move virtual time instead of
 * waiting, and the reset tests rely on reset_system returning so that the recorded reset can be
 * examined.
 */
#include <cstring>

#include "tests/fake/firmware_test.h"
#include "tests/fake/test/expect_violation.h"
#include "uefi/global_variable.h"

namespace {

constexpr uint32_t kNvBs = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t kNvBsRt = kNvBs | EFI_VARIABLE_RUNTIME_ACCESS;

using VariableTest = FirmwareTest;

// One row of the write table: the arguments of a SetVariable call, the status it must return and
// the data left in the store afterwards.
struct WRITE_CASE {
  const char* what;
  uint32_t attributes;
  std::vector<uint8_t> data;
  EFI_STATUS status;
  std::optional<std::vector<uint8_t>> stored;  // nullopt: the variable is gone.
};

// Each case writes "Setup" over an existing 2-byte value {1, 2} with NV+BS+RT attributes.
TEST_F(VariableTest, WritesFollowTheStandardsRules) {
  // A refused write must leave {1, 2} untouched. In the last row the data alone fills the limit of
  // 33732 bytes, so the 60-byte record header and the 12 bytes of the name "Setup" push it over.
  const WRITE_CASE cases[] = {
      {"replace", kNvBsRt, {7}, EFI_SUCCESS, std::vector<uint8_t>{7}},
      {"size 0 deletes", kNvBsRt, {}, EFI_SUCCESS, std::nullopt},
      {"attributes 0 delete", 0, {9}, EFI_SUCCESS, std::nullopt},
      {"changed attributes refused", kNvBs, {7}, EFI_INVALID_PARAMETER, std::vector<uint8_t>{1, 2}},
      {"append",
       kNvBsRt | EFI_VARIABLE_APPEND_WRITE,
       {3},
       EFI_SUCCESS,
       std::vector<uint8_t>{1, 2, 3}},
      {"runtime without boot services",
       EFI_VARIABLE_RUNTIME_ACCESS,
       {7},
       EFI_INVALID_PARAMETER,
       std::vector<uint8_t>{1, 2}},
      {"too large", kNvBsRt, std::vector<uint8_t>(FakeVariableStore::kMaxVariableSize),
       EFI_OUT_OF_RESOURCES, std::vector<uint8_t>{1, 2}},
  };
  for (const WRITE_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Put replaces whatever the previous case left, so the cases do not depend on their order.
    firmware().variables().Put(u"Setup", kGlobalVariableGuid, kNvBsRt, {1, 2});
    EXPECT_EQ(RuntimeServices()->set_variable(u"Setup", &kGlobalVariableGuid, c.attributes,
                                              c.data.size(), c.data.data()),
              c.status);
    const FakeVariableStore::VARIABLE* stored =
        firmware().variables().Find(u"Setup", kGlobalVariableGuid);
    // An assertion, so that a mismatch stops before either side is dereferenced.
    ASSERT_EQ(stored != nullptr, c.stored.has_value());
    if (stored != nullptr) EXPECT_EQ(stored->data, *c.stored);
  }
}

TEST_F(VariableTest, ReadsReportSizesAndMissingVariables) {
  firmware().variables().Put(u"Timeout", kGlobalVariableGuid, kNvBsRt, {10, 0});
  uint32_t attributes = 0;
  // One byte is too few for the 2-byte value. The failed call writes the needed size into this
  // variable, and the second call succeeds because it passes that size back.
  UINTN size = 1;
  uint8_t data[2] = {};
  EXPECT_EQ(
      RuntimeServices()->get_variable(u"Timeout", &kGlobalVariableGuid, &attributes, &size, data),
      EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(
      RuntimeServices()->get_variable(u"Timeout", &kGlobalVariableGuid, &attributes, &size, data),
      EFI_SUCCESS);
  EXPECT_EQ(attributes, kNvBsRt);
  EXPECT_EQ(data[0], 10);
  // A variable is identified by name and GUID together, so the same name under another GUID is not
  // found.
  EXPECT_EQ(RuntimeServices()->get_variable(u"Timeout", &kImageSecurityDatabaseGuid, nullptr, &size,
                                            data),
            EFI_NOT_FOUND);
}

TEST_F(VariableTest, TheNthWriteFailsAndEveryWriteIsLogged) {
  // Counted from here: A is write 1, B is write 2 and fails, and C succeeds because the failure
  // strikes once.
  firmware().variables().FailNthWrite(2);
  const uint8_t value = 1;
  EXPECT_EQ(RuntimeServices()->set_variable(u"A", &kGlobalVariableGuid, kNvBs, 1, &value),
            EFI_SUCCESS);
  EXPECT_EQ(RuntimeServices()->set_variable(u"B", &kGlobalVariableGuid, kNvBs, 1, &value),
            EFI_DEVICE_ERROR);
  EXPECT_EQ(RuntimeServices()->set_variable(u"C", &kGlobalVariableGuid, kNvBs, 1, &value),
            EFI_SUCCESS);
  // The failed write is logged with its status, though nothing of it reaches the store.
  ASSERT_EQ(firmware().variables().Writes().size(), 3u);
  EXPECT_EQ(firmware().variables().Writes()[1].status, EFI_DEVICE_ERROR);
  EXPECT_EQ(firmware().variables().Find(u"B", kGlobalVariableGuid), nullptr);
}

TEST_F(VariableTest, GetNextVariableNameWalksTheStore) {
  firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kNvBsRt, {0, 0});
  firmware().variables().Put(u"db", kImageSecurityDatabaseGuid, kNvBsRt, {0});
  std::vector<std::u16string> names;
  // An empty name starts the walk. After that, each call reads the previous name and GUID from
  // these buffers and replaces them with the next pair.
  CHAR16 name[64] = {};
  EFI_GUID guid{};
  for (;;) {
    // The call replaces the size with the bytes used, 20 for "BootOrder", so the full buffer size
    // has to be given again on each pass.
    UINTN size = sizeof(name);
    const EFI_STATUS status = RuntimeServices()->get_next_variable_name(&size, name, &guid);
    if (status == EFI_NOT_FOUND) break;
    ASSERT_EQ(status, EFI_SUCCESS);
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"BootOrder", u"db"}));

  // Two bytes hold just the terminator of an empty name: enough for a valid start of a walk, but
  // not for the 20 bytes of the first name.
  UINTN small = 2;
  std::memcpy(name, u"", sizeof(CHAR16));
  EXPECT_EQ(RuntimeServices()->get_next_variable_name(&small, name, &guid), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(small, sizeof(u"BootOrder"));
}

using TimeAndResetTest = FirmwareTest;

TEST_F(TimeAndResetTest, TheClockFollowsVirtualTimeAndSetTime) {
  EFI_TIME start{};
  ASSERT_EQ(RuntimeServices()->get_time(&start, nullptr), EFI_SUCCESS);
  // Virtual time is in milliseconds, so this is 1 minute and 1 second.
  AdvanceTime(61'000);
  EFI_TIME later{};
  RuntimeServices()->get_time(&later, nullptr);
  EXPECT_EQ((later.minute * 60 + later.second) - (start.minute * 60 + start.second), 61);

  // Starting from a time the firmware returned keeps the fields not set here valid.
  EFI_TIME wanted = later;
  wanted.year = 2031;
  wanted.month = 2;
  wanted.day = 28;
  wanted.hour = 23;
  wanted.minute = 59;
  wanted.second = 59;
  ASSERT_EQ(RuntimeServices()->set_time(&wanted), EFI_SUCCESS);
  // One second after 23:59:59 on 28 February 2031 is midnight on 1 March, so the carry passes
  // through every field up to the month.
  AdvanceTime(1000);
  EFI_TIME next{};
  RuntimeServices()->get_time(&next, nullptr);
  EXPECT_EQ(next.month, 3);
  EXPECT_EQ(next.day, 1);
  EXPECT_EQ(next.hour, 0);

  wanted.day = 29;  // 2031 is not a leap year.
  EXPECT_EQ(RuntimeServices()->set_time(&wanted), EFI_INVALID_PARAMETER);
}

TEST_F(TimeAndResetTest, AResetIsRecordedAndReturns) {
  EXPECT_FALSE(firmware().WasReset());
  RuntimeServices()->reset_system(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
  EXPECT_TRUE(firmware().WasReset());
  EXPECT_EQ(firmware().LastReset()->type, EfiResetWarm);
  // The first reset did not stop the test, so a second one can be made; it is reported as a
  // violation.
  EXPECT_VIOLATION(RuntimeServices()->reset_system(EfiResetCold, EFI_SUCCESS, 0, nullptr), "again");
}

TEST_F(TimeAndResetTest, AHaltAfterAResetEndsTheTest) {
  RuntimeServices()->reset_system(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
  // Halt ends the process here, so it runs in the child process of a death test, which matches the
  // message on stderr.
  EXPECT_DEATH(Halt(), "Halt after the machine was reset");
}

}  // namespace
