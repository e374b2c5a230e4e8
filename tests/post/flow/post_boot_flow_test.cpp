// The whole POST as the platform's boot phase calls it: the wait, the hot keys, the boot flows,
// the POST error prompt and the boot of "BootNext" and "BootOrder".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/lib/pool.h"
#include "post/boot/boot_launch.h"
#include "post/flow/boot_list_walk.h"
#include "post/flow/post_error_check.h"
#include "post/flow/post_status.h"
#include "post/security/password_check.h"
#include "tests/post/flow/post_flow_test.h"
#include "uefi/global_variable.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ExitedWithCode;

constexpr EFI_GUID kTimeoutGuid = {
    0x6E9A738A, 0x0E1F, 0x4173, {0x87, 0x53, 0xF8, 0x54, 0xFF, 0x80, 0x8B, 0xBE}};
constexpr EFI_GUID kBootFlowGuid = {
    0xEF152FB4, 0x7B2F, 0x427D, {0xBD, 0xB4, 0x7E, 0x0A, 0x05, 0x82, 0x6E, 0x64}};
constexpr EFI_GUID kBootNowCountGuid = {
    0x052E6EB0, 0xF240, 0x42C5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xC6, 0xB4}};
// UEFI attribute bits: 2 is boot-service access alone, while 7 adds non-volatile storage (1) and
// runtime access (4).
constexpr uint32_t kBootServiceOnly = 2;
constexpr uint32_t kStored = 7;
constexpr size_t kBootMenuDisabledByte = 441;

std::vector<uint8_t> U16(uint16_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }
std::vector<uint8_t> U32(uint32_t value) {
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// The tests run this inside EXPECT_EXIT, which uses a child process and matches what the child
// writes to stderr. A booted image or the front end can end that child with the transcript, so the
// call need not return, and variables, keys and statics changed there are gone in the next case.
EFI_STATUS RunPost() { return gPostManagerInterface.run_post_boot_flow(); }

class PostBootFlow : public PostFlowTest {
 protected:
  // Two active options, booted in the order {1, 2}.
  void GivenTwoOptions() {
    PutBootOption(1, true, u"Disk");
    PutBootOption(2, true, u"Network");
    PutOrder({1, 2});
  }
  // The option's image notes the time since POST began and what it can see of POST, then keeps
  // the machine.
  void ScriptObservingImage(uint16_t number) {
    // Time counts from this call, not from RunPost, so nothing between the two may advance the
    // virtual clock.
    const uint64_t start = VirtualMilliseconds();
    firmware().images().Add(
        {.device_path = FilePathFor(number == 1 ? u"Boot0001.efi" : u"Boot0002.efi"),
         .entry = [this, number, start](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
           const std::vector<uint8_t> timeout = Stored(u"SetupTimeout", kTimeoutGuid);
           Transcript() += "booted " + std::to_string(number) + " after " +
                           std::to_string((VirtualMilliseconds() - start) / 1000) + " s";
           if (timeout.size() == 2) {
             // Joins the two little-endian bytes: {10, 0} reads as 10. A variable that is absent
             // or of another size leaves the time-out out of the transcript.
             Transcript() += ", time-out " + std::to_string(timeout[0] | timeout[1] << 8);
           }
           Transcript() += ", state " +
                           std::to_string(gPostManagerInterface.query_post_state(0, 0, 0, 0)) +
                           "\n";
           EndWithTranscript();
         }});
  }
};

// The order names option 2 first, so booting 2 shows that the order decides and not the lower
// number. The image must find the value 10 already stored when it starts.
TEST_F(PostBootFlow, WithoutAStoredTimeOutPostWaitsTenSecondsStoresThemAndBootsTheFirstOption) {
  PutBootOption(1, true, u"Disk");
  PutBootOption(2, true, u"Network");
  PutOrder({2, 1});
  ScriptObservingImage(2);
  EXPECT_EXIT(RunPost(), ExitedWithCode(0), "^booted 2 after 10 s, time-out 10, state 7\n$");
}

// The value 0xFFFF (65535) sets no end to the wait; F2 after 600,000 ms does. Once the front end
// returns, option 1 boots with no further wait, still at 600 s.
TEST_F(PostBootFlow, AnEndlessTimeOutWaitsForAHotKey) {
  GivenTwoOptions();
  PutVariable(u"SetupTimeout", kTimeoutGuid, kStored, U16(0xFFFF));
  ScriptObservingImage(1);
  PressLater(600'000, Key::Scan(SCAN_F2));
  EXPECT_EXIT(RunPost(), ExitedWithCode(0),
              "^setup\nbooted 1 after 600 s, time-out 65535, state 7\n$");
}

// 6552 s is kept as 65520 tenths, while 6553 and 7000 both give 65534, so the longest wait applies
// from 6553 on. The image reads the virtual clock without a start value: the expectations hold
// only while it stands at zero when POST starts.
TEST_F(PostBootFlow, LongTimeOutsAreCutToTheLongestWait) {
  GivenTwoOptions();
  firmware().images().Add({.device_path = FilePathFor(u"Boot0001.efi"),
                           .entry = [](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
                             Transcript() += "booted after " +
                                             std::to_string(VirtualMilliseconds() / 100) +
                                             " tenths\n";
                             EndWithTranscript();
                           }});
  for (const uint16_t seconds : {6552, 6553, 7000}) {
    PutVariable(u"SetupTimeout", kTimeoutGuid, kStored, U16(seconds));
    EXPECT_EXIT(
        RunPost(), ExitedWithCode(0),
        seconds == 6552 ? "^booted after 65520 tenths\n$" : "^booted after 65534 tenths\n$");
  }
}

// A "setup" line before the boot marks a key that opened setup. Delete with left Control held and
// "x" leave no such line, so the option boots directly.
TEST_F(PostBootFlow, DeleteF2AndDotEnterSetupButNotWithControlHeld) {
  struct CASE {
    EFI_KEY_DATA key;
    const char* transcript;
  };
  const CASE cases[] = {
      {Key::Scan(SCAN_DELETE), "^setup\nbooted 1\n$"},
      {Key::Scan(SCAN_F2), "^setup\nbooted 1\n$"},
      {Key::Char(u'.'), "^setup\nbooted 1\n$"},
      {Key::Scan(SCAN_DELETE, EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED), "^booted 1\n$"},
      {Key::Char(u'x'), "^booted 1\n$"},
  };
  GivenTwoOptions();
  ScriptImage(1, EFI_SUCCESS, /*takes_over=*/true);
  for (const CASE& c : cases) {
    EXPECT_EXIT(
        {
          Press(c.key);
          RunPost();
        },
        ExitedWithCode(0), c.transcript);
  }
}

// Both presses fall within the 3 s wait, at 1 s and 1.5 s. The option's image reports their effect
// after the front end has returned, so it sees the values left behind by the menu. Its at(0)
// throws if the front end was never entered.
TEST_F(PostBootFlow, F8TwiceAnnouncesTheBootMenuOnceAndOpensTheFrontEndInBootMenuState) {
  GivenTwoOptions();
  PutSetup({});
  firmware().images().Add(
      {.device_path = FilePathFor(u"Boot0001.efi"),
       .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
         Transcript() += "booted 1; announced " +
                         std::to_string(TimesShown(u"Entering Boot Menu...")) +
                         " time; entered in state " +
                         std::to_string(SetupEntries().at(0).post_state) + "; BootFlow " +
                         std::to_string(StoredU32(u"BootFlow", kBootFlowGuid)) + "; BootNowCount " +
                         std::to_string(Stored(u"BootNowCount", kBootNowCountGuid)[0]) + "\n";
         EndWithTranscript();
       }});
  PutVariable(u"SetupTimeout", kTimeoutGuid, kStored, U16(3));
  PressLater(1000, Key::Scan(SCAN_F8));
  PressLater(1500, Key::Scan(SCAN_F8));
  EXPECT_EXIT(RunPost(), ExitedWithCode(0),
              "^setup\nbooted 1; announced 1 time; entered in state 6; BootFlow 6; "
              "BootNowCount 2\n$");
}

// With this byte set to 1, F8 must leave no "setup" line; the option boots as if no menu key had
// been pressed.
TEST_F(PostBootFlow, ABootMenuDisabledInSetupOpensNoMenu) {
  GivenTwoOptions();
  PutSetup({{kBootMenuDisabledByte, 1}});
  ScriptImage(1, EFI_SUCCESS, /*takes_over=*/true);
  Press(Key::Scan(SCAN_F8));
  EXPECT_EXIT(RunPost(), ExitedWithCode(0), "^booted 1\n$");
}

// Option 3 finds "BootNext" already gone, so an image that hangs or resets is not chosen by it
// again. Each image returns, with success or an error, and the boot goes on: 1, 2, then 3 once
// more although the order lists only 1 and 2. Setup then keeps the machine, which ends the run.
TEST_F(PostBootFlow, BootNextIsDeletedThenBootedThenTheOrderAndSetupOpensWhenAllReturn) {
  GivenTwoOptions();
  PutBootOption(3, true, u"Stick");
  PutVariable(u"BootNext", kGlobalVariableGuid, kStored, U16(3));
  firmware().images().Add({.device_path = FilePathFor(u"Boot0003.efi"),
                           .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
                             Transcript() += Stored(u"BootNext", kGlobalVariableGuid).empty()
                                                 ? "booted 3 without BootNext\n"
                                                 : "booted 3 with BootNext\n";
                             return EFI_SUCCESS;
                           }});
  ScriptImage(1);
  ScriptImage(2, EFI_LOAD_ERROR);
  FrontEndKeepsMachine() = true;
  EXPECT_EXIT(
      RunPost(), ExitedWithCode(0),
      "^booted 3 without BootNext\nbooted 1\nbooted 2\nbooted 3 without BootNext\nsetup\n$");
}

TEST_F(PostBootFlow, AFrontEndThatCannotStartEndsAForcedSetup) {
  GivenTwoOptions();
  // This flow forces setup: the wait is endless and setup would be entered again and again.
  PutVariable(u"BootFlow", kBootFlowGuid, kBootServiceOnly, U32(1));
  ScriptImage(1, EFI_SUCCESS, /*takes_over=*/true);
  // The key gets past the endless wait at 2 s. The front end returns, and the single "setup" line
  // shows that it is not entered again before option 1 boots.
  PressLater(2000, Key::Scan(SCAN_F2));
  EXPECT_EXIT(RunPost(), ExitedWithCode(0), "^setup\nbooted 1\n$");
}

// With the time-out at 0, both rounds start at 0 s: the image returns, the front end returns too,
// and the list is walked again with no wait. The message count must still be 0, for there was an
// option to start.
TEST_F(PostBootFlow, WithNothingBootedAndNoFrontEndTheListIsTriedAgainAtOnce) {
  PutBootOption(1, true, u"Disk");
  PutOrder({1});
  static int starts = 0;
  firmware().images().Add(
      {.device_path = FilePathFor(u"Boot0001.efi"),
       .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
         Transcript() += "booted 1 at " + std::to_string(VirtualMilliseconds() / 1000) + " s\n";
         if (++starts == 2) {
           Transcript() +=
               "said " + std::to_string(TimesShown(u"No option to boot to.")) + " time\n";
           EndWithTranscript();
         }
         return EFI_SUCCESS;
       }});
  PutVariable(u"SetupTimeout", kTimeoutGuid, kStored, U16(0));
  EXPECT_EXIT(RunPost(), ExitedWithCode(0),
              "^booted 1 at 0 s\nsetup\nbooted 1 at 0 s\nsaid 0 time\n$");
}

// F2 opens setup, and the observer calls POST again from inside it. An administrator gets a second
// "setup" line and "not found" once that front end returns; a user gets "unsupported" with no
// second entry.
TEST_F(PostBootFlow, ACallWhileSetupRunsEntersSetupAtOnceUnlessTheUserLevelForbidsIt) {
  struct CASE {
    uint32_t access_level;
    const char* transcript;
  };
  const CASE cases[] = {
      {kAccessAdministrator, "^setup\nsetup\nnested call: not found\n$"},
      {kAccessUser, "^setup\nnested call: unsupported\n$"},
  };
  GivenTwoOptions();
  for (const CASE& c : cases) {
    EXPECT_EXIT(
        {
          SetupObserver() = [&c] {
            // The nested entry runs this observer again; the depth check stops it there, or the
            // calls would nest without end.
            static int depth = 0;
            if (depth++ > 0) return;
            // Set only after the outer setup has opened, so that the level bears on the nested
            // call.
            SetAccessLevel(c.access_level);
            const EFI_STATUS status = RunPost();
            Transcript() += std::string("nested call: ") +
                            (status == EFI_NOT_FOUND     ? "not found"
                             : status == EFI_UNSUPPORTED ? "unsupported"
                                                         : "other") +
                            "\n";
            EndWithTranscript();
          };
          Press(Key::Scan(SCAN_F2));
          RunPost();
        },
        ExitedWithCode(0), c.transcript);
  }
}

TEST_F(PostBootFlow, TheVersionLineCarriesTheFirmwareVersionAndBuildYear) {
  GivenTwoOptions();
  firmware().images().Add({.device_path = FilePathFor(u"Boot0001.efi"),
                           .entry = [](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
                             CHAR16* line = GetHiiString(gEngineHiiHandle, 4, u"en-US");
                             const std::u16string text = line != nullptr ? line : u"";
                             // The text is copied before its pool buffer is freed; a null string
                             // becomes an empty text and fails the match.
                             FreePoolBuffer(line);
                             Transcript() += std::string(text.begin(), text.end()) + "\n";
                             EndWithTranscript();
                           }});
  EXPECT_EXIT(RunPost(), ExitedWithCode(0),
              "^Version 2\\.17\\.1246\\. Copyright \\(C\\) 2018 Foyer\n$");
}

class PostAfterOsIndications : public PostBootFlow {
 protected:
  // The variable must be there before the driver loads, for the load itself answers it. 5 is bit
  // 0, the standard's request for the firmware UI, plus bit 2.
  void BeforeDriverLoads() override {
    PutVariable(u"OsIndications", kGlobalVariableGuid, kStored, {5, 0, 0, 0, 0, 0, 0, 0});
  }
};

// The first three checks hold before RunPost: loading took bit 0 out of 5 and left 4, announced
// support for bit 0, and stored "BootFlow" 4. POST then opens setup at 0 s with no key queued.
TEST_F(PostAfterOsIndications, TheFirmwareUiRequestOpensSetupWithoutAKeyOrAWait) {
  EXPECT_EQ(Stored(u"OsIndications", kGlobalVariableGuid),
            (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Stored(u"OsIndicationsSupported", kGlobalVariableGuid),
            (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(StoredU32(u"BootFlow", kBootFlowGuid), 4u);
  GivenTwoOptions();
  FrontEndKeepsMachine() = true;
  const uint64_t start = VirtualMilliseconds();
  SetupObserver() = [start] {
    Transcript() += "after " + std::to_string((VirtualMilliseconds() - start) / 1000) + " s\n";
  };
  EXPECT_EXIT(RunPost(), ExitedWithCode(0), "^setup\nafter 0 s\n$");
}

// Here the variable has 16 bytes whose first eight equal the request above, so only the size tells
// the two apart.
class PostAfterLongOsIndications : public PostBootFlow {
 protected:
  void BeforeDriverLoads() override {
    PutVariable(u"OsIndications", kGlobalVariableGuid, kStored, kLong);
  }
  const std::vector<uint8_t> kLong = {5, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
};

TEST_F(PostAfterLongOsIndications, AnIndicationsVariableOfAnotherSizeIsLeftAsItIs) {
  EXPECT_EQ(Stored(u"OsIndications", kGlobalVariableGuid), kLong);
}

// No option exists, so the message comes once at the start, again after "x" at 1 s and after F1 at
// 2 s: 3 in all. F2 at 3 s opens setup without adding a fourth.
TEST_F(PostBootFlow, RetryingTheBootListWithNothingToBootSaysSoAtOnceAndAfterEveryKey) {
  PutVariable(u"BootFlow", kBootFlowGuid, kBootServiceOnly, U32(5));
  PressLater(1000, Key::Char(u'x'));
  PressLater(2000, Key::Scan(SCAN_F1));
  PressLater(3000, Key::Scan(SCAN_F2));
  FrontEndKeepsMachine() = true;
  SetupObserver() = [this] {
    Transcript() += "said " + std::to_string(TimesShown(u"No option to boot to.")) + " times\n";
  };
  EXPECT_EXIT(RunPost(), ExitedWithCode(0), "^setup\nsaid 3 times\n$");
}

// The flow is used up in each case: "BootFlow" reads 0 afterwards. Only the case without F8 or
// "BootNext" reaches the platform's protocol and returns 0; the other two return unsupported with
// no "first option" line.
TEST_F(PostBootFlow, TheFirstOptionFlowMakesOneAttemptAndReturns) {
  struct CASE {
    const char* name;
    bool f8_first;
    bool boot_next;
    const char* transcript;
  };
  const CASE cases[] = {
      {"one attempt", false, false, "^first option\nreturned 0, BootFlow 0, BootNext absent\n$"},
      {"F8 pressed", true, false, "^returned unsupported, BootFlow 0, BootNext absent\n$"},
      // The flow boots its first option only: "BootNext" is used up without a boot.
      {"BootNext waiting", false, true, "^returned unsupported, BootFlow 0, BootNext absent\n$"},
  };
  GivenTwoOptions();
  PutSetup({});
  // In this flow the platform boots its first option itself.
  static FIRST_OPTION_BOOT_PROTOCOL platform = {[]() EFIAPI -> EFI_STATUS {
    Transcript() += "first option\n";
    return EFI_SUCCESS;
  }};
  firmware().protocols().InstallPlatformProtocol(nullptr, kFirstOptionBootProtocolGuid, &platform);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          PutVariable(u"BootFlow", kBootFlowGuid, kBootServiceOnly, U32(7));
          if (c.boot_next) PutVariable(u"BootNext", kGlobalVariableGuid, kStored, U16(2));
          if (c.f8_first) Press(Key::Scan(SCAN_F8));
          const EFI_STATUS status = RunPost();
          Transcript() +=
              std::string("returned ") +
              (status == EFI_UNSUPPORTED ? "unsupported" : std::to_string(status)) + ", BootFlow " +
              std::to_string(StoredU32(u"BootFlow", kBootFlowGuid)) + ", BootNext " +
              (Stored(u"BootNext", kGlobalVariableGuid).empty() ? "absent" : "kept") + "\n";
          EndWithTranscript();
        },
        ExitedWithCode(0), c.transcript);
  }
}

// The one option is inactive, so nothing is booted. The front end keeps the machine: a "returned"
// line in the transcript would mean that RunPost came back instead.
TEST_F(PostBootFlow, TheFirstOptionFlowWithNoActiveOptionOpensSetupAfterTheFallback) {
  PutBootOption(1, false, u"Disk");
  PutOrder({1});
  PutSetup({});
  PutVariable(u"BootFlow", kBootFlowGuid, kBootServiceOnly, U32(7));
  FrontEndKeepsMachine() = true;
  EXPECT_EXIT(
      {
        const EFI_STATUS status = RunPost();
        Transcript() += "returned " + std::to_string(status) + "\n";
        EndWithTranscript();
      },
      ExitedWithCode(0), "^setup\n$");
}

// A platform that found an error during POST and prompts for it.
struct POST_ERRORS {
  POST_ERROR_STATUS_PROTOCOL status;
  POST_ERROR_CHECK_PROTOCOL check;
};

// The second byte of "CMOSfailflag" starts at 1 and must read 0 by the time setup opens, which is
// when the observer looks. The prompt answers 1, and setup follows without a key.
TEST_F(PostBootFlow, AnErrorPromptAnsweredWithSetupOpensSetupAndClearsTheCmosFlag) {
  GivenTwoOptions();
  PutVariable(u"CMOSfailflag", kCmosFailFlagGuid, kStored, {0, 1});
  static POST_ERRORS errors = {};
  errors.status.first_error = 1;
  errors.status.prompt = [](uint8_t* answer) EFIAPI -> EFI_STATUS {
    Transcript() += "prompt\n";
    *answer = 1;
    return EFI_SUCCESS;
  };
  errors.status.refresh = []() EFIAPI {};
  errors.check.check = [](POST_ERROR_STATUS_PROTOCOL*) EFIAPI -> EFI_STATUS { return EFI_SUCCESS; };
  firmware().protocols().InstallPlatformProtocol(nullptr, kPostErrorStatusProtocolGuid,
                                                 &errors.status);
  firmware().protocols().InstallPlatformProtocol(nullptr, kPostErrorCheckProtocolGuid,
                                                 &errors.check);
  FrontEndKeepsMachine() = true;
  SetupObserver() = [this] {
    Transcript() +=
        "CMOSfailflag " + std::to_string(Stored(u"CMOSfailflag", kCmosFailFlagGuid).at(1)) + "\n";
  };
  EXPECT_EXIT(RunPost(), ExitedWithCode(0), "^prompt\nsetup\nCMOSfailflag 0\n$");
}

// Each group takes 8 bytes: a 4-byte type, a 2-byte length and one 2-byte device, where the length
// 4 counts itself and the device. Offset 0 finds the device bytes 3, 0 and boots; offset 8 finds
// 5, 0xFF, a disabled device. Offset 16 is exactly the end of the array, and 1000 lies far beyond.
TEST(LegacyGroup, BootsOnlyWhenTheGroupLiesInsideAndItsFirstDeviceIsEnabled) {
  // Two groups: {type, length, devices...}; the second one's first device is disabled.
  const uint8_t order[] = {1, 0, 0, 0, 4, 0, 3, 0, 2, 0, 0, 0, 4, 0, 5, 0xFF};
  struct CASE {
    uint64_t offset;
    size_t size;
    bool boots;
  };
  // Size 6 holds the type and the length but no device, and size 4 ends before the length.
  const CASE cases[] = {
      {0, sizeof(order), true},
      {8, sizeof(order), false},
      {16, sizeof(order), false},
      {1000, sizeof(order), false},
      {0, 6, false},
      {0, 4, false},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(LegacyGroupCanBoot(order, c.size, c.offset), c.boots)
        << "offset " << c.offset << ", size " << c.size;
  }
  // Length 0 leaves no room for a device, so the bytes 3, 0 after it must not be taken for one.
  const uint8_t empty_group[] = {1, 0, 0, 0, 0, 0, 3, 0};
  EXPECT_FALSE(LegacyGroupCanBoot(empty_group, sizeof(empty_group), 0));
}

}  // namespace
