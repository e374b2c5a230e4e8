// The passwords of POST as the person at the keyboard meets them: the user password asked before
// the hot keys count, the administrator password on the way into setup, the level each gives,
// and the halt after three wrong entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/engine/password_encoding.h"
#include "browser/engine/post_services.h"
#include "browser/text/screen_buffer.h"
#include "post/flow/post_screen.h"
#include "post/security/password_check.h"
#include "tests/post/flow/post_flow_test.h"
#include "uefi/console_control.h"
#include "uefi/post_ui_override.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ExitedWithCode;

constexpr EFI_GUID kPasswordGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr uint32_t kPasswordAttributes = 3;
constexpr EFI_STATUS_CODE_VALUE kPasswordInvalidCode = 0x03051001;
constexpr uint64_t kKeyGapMilliseconds = 100;

EFI_STATUS RunPost() { return gPostManagerInterface.run_post_boot_flow(); }

// A password field as setup stores it: zero-padded to 20 characters, the whole field encoded.
void StoreField(uint8_t* field, const std::u16string& password) {
  CHAR16 text[kPasswordCharacters] = {};
  std::memcpy(text, password.data(), password.size() * sizeof(CHAR16));
  EncodePassword(text, kPasswordFieldBytes);
  std::memcpy(field, text, kPasswordFieldBytes);
}

class PostPasswords : public PostFlowTest {
 protected:
  void PutPasswords(const std::u16string& user, const std::u16string& administrator,
                    uint8_t quiet_boot = 0) {
    SETUP_PASSWORD_RECORD record = {};
    record.quiet_boot = quiet_boot;
    if (!user.empty()) StoreField(record.user_password, user);
    if (!administrator.empty()) StoreField(record.administrator_password, administrator);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    PutVariable(u"OkaZubSetup", kPasswordGuid, kPasswordAttributes,
                std::vector<uint8_t>(bytes, bytes + sizeof(record)));
  }

  // Types each key of `keys` a moment apart, from `start` on; returns when the last one comes.
  uint64_t TypeLater(uint64_t start, const std::u16string& keys) {
    uint64_t at = start;
    for (const char16_t key : keys) {
      at += kKeyGapMilliseconds;
      PressLater(at, key == u'\x1b' ? Key::Scan(SCAN_ESC) : Key::Char(key));
    }
    return at;
  }

  std::string SystemAccess() {
    const std::vector<uint8_t> stored = Stored(u"SystemAccess", kSystemAccessVariableGuid);
    return stored.size() == 1 ? std::to_string(stored[0]) : "absent";
  }

  // Option 1's image reports what it found when POST reached it, and keeps the machine.
  void ScriptReportingImage() {
    PutBootOption(1, true, u"Disk");
    PutOrder({1});
    firmware().images().Add({.device_path = FilePathFor(u"Boot0001.efi"),
                             .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
                               Transcript() += "booted 1; asked " +
                                               std::to_string(TimesShown(u"Enter Password")) +
                                               "; SystemAccess " + SystemAccess() + "\n";
                               EndWithTranscript();
                             }});
  }
};

class UserPasswordOnly : public PostPasswords {
 protected:
  void BeforeDriverLoads() override { PutPasswords(u"Kestrel", u""); }
};
class BothPasswords : public PostPasswords {
 protected:
  void BeforeDriverLoads() override { PutPasswords(u"Kestrel", u"Falcon"); }
};
class AdministratorPasswordOnly : public PostPasswords {
 protected:
  void BeforeDriverLoads() override { PutPasswords(u"", u"Falcon"); }
};
class UserPasswordInQuietBoot : public PostPasswords {
 protected:
  void BeforeDriverLoads() override { PutPasswords(u"Kestrel", u"", /*quiet_boot=*/1); }
};

TEST_F(UserPasswordOnly, TheRightPasswordInEitherCaseGivesFullAccessYetNoBootMenu) {
  ScriptReportingImage();
  PutSetup({});
  for (const std::u16string typed : {u"Kestrel\r", u"kESTREL\r"}) {
    EXPECT_EXIT(
        {
          const uint64_t typed_at = TypeLater(1000, typed);
          PressLater(typed_at + 1000, Key::Scan(SCAN_F8));
          RunPost();
        },
        ExitedWithCode(0), "^booted 1; asked 1; SystemAccess 0\n$");
  }
}

TEST_F(BothPasswords, TheUserPasswordGivesUserAccessAndKeepsSetupClosed) {
  ScriptReportingImage();
  EXPECT_EXIT(
      {
        const uint64_t typed_at = TypeLater(1000, u"Kestrel\r");
        PressLater(typed_at + 1000, Key::Scan(SCAN_F2));
        RunPost();
      },
      ExitedWithCode(0), "^booted 1; asked 1; SystemAccess 1\n$");
}

TEST_F(AdministratorPasswordOnly, BootAsksNothingAndSetupEntryAsksOnce) {
  ScriptReportingImage();
  FrontEndKeepsMachine() = true;
  SetupObserver() = [this] {
    // The front end checks the password on its way into setup.
    Transcript() += "asked " + std::to_string(TimesShown(u"Enter Password")) + " before entry\n";
    TypeLater(VirtualMilliseconds(), u"falcon\r");
    CheckPasswordAtSetupEntry();
    Transcript() += "asked " + std::to_string(TimesShown(u"Enter Password")) + ", level " +
                    std::to_string(gSystemAccessLevel) + ", SystemAccess " + SystemAccess() + "\n";
  };
  Press(Key::Scan(SCAN_F2));
  EXPECT_EXIT(RunPost(), ExitedWithCode(0),
              "^setup\nasked 0 before entry\nasked 1, level 2, SystemAccess 0\n$");
}

TEST_F(UserPasswordOnly, EscCostsNoTryAndTheTwentyFirstCharacterIsIgnored) {
  ScriptReportingImage();
  EXPECT_EXIT(
      {
        // A wrong entry (its message waits for Enter), two Escapes, then 21 characters.
        uint64_t at = TypeLater(1000, u"wrong\r\r\x1b\x1b");
        at = TypeLater(at, u"abcdefghijklmnopqrstu");
        const uint64_t full_at = at;
        firmware().events().At((full_at + 50) * 1'000'000, [] {
          UINTN masks = 0;
          for (UINTN cell = 0; cell < ScreenCells(); ++cell) {
            masks += gScreenBuffer->characters[cell] == u'*' ? 1 : 0;
          }
          Transcript() += std::to_string(masks) + " shown\n";
        });
        // That entry is wrong too; the third try still comes.
        TypeLater(at, u"\r\rKestrel\r");
        RunPost();
      },
      ExitedWithCode(0), "^20 shown\nbooted 1; asked 1; SystemAccess 0\n$");
}

TEST_F(UserPasswordOnly, APasswordThatArrivesInOneBurstCountsWhole) {
  ScriptReportingImage();
  EXPECT_EXIT(
      {
        // A serial or remote console delivers the whole line at once.
        for (const char16_t key : std::u16string(u"Kestrel\r")) PressLater(1000, Key::Char(key));
        firmware().events().At(60'000 * 1'000'000ull, [] {
          Transcript() += "still asked after a minute\n";
          EndWithTranscript();
        });
        RunPost();
      },
      ExitedWithCode(0), "^booted 1; asked 1; SystemAccess 0\n$");
}

TEST_F(UserPasswordOnly, ThreeWrongEntriesHaltWithTheMessageShown) {
  ScriptReportingImage();
  EXPECT_EXIT(
      {
        TypeLater(1000, u"one\r\rtwo\r\rthree\r");
        firmware().events().SetIdleHandler([this]() -> bool {
          bool reported = false;
          for (const auto& report : firmware().status_code().Reports()) {
            reported = reported || report.value == kPasswordInvalidCode;
          }
          const std::u16string last = firmware().console().OutputLog().back();
          Transcript() += std::string("halted; invalid shown last: ") +
                          (last.find(u"Invalid Password") != std::u16string::npos ? "yes" : "no") +
                          "; code reported: " + (reported ? "yes" : "no") + "\n";
          EndWithTranscript();
        });
        RunPost();
      },
      ExitedWithCode(0), "^halted; invalid shown last: yes; code reported: yes\n$");
}

EFI_CONSOLE_CONTROL_PROTOCOL gConsoleControl = {
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode, BOOLEAN*, BOOLEAN*)
        EFIAPI -> EFI_STATUS {
          *mode = EfiConsoleControlScreenText;
          return EFI_SUCCESS;
        },
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE)
        EFIAPI -> EFI_STATUS { return EFI_SUCCESS; },
    nullptr,
};

TEST_F(UserPasswordOnly, InputThatCameWithoutANotificationIsStillAskedFor) {
  ScriptReportingImage();
  // The screen is set up while there is no console input yet; input then appears unannounced.
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = SystemTable()->con_in;
  SystemTable()->con_in = nullptr;
  firmware().protocols().InstallPlatformProtocol(nullptr, kConsoleControlProtocolGuid,
                                                 &gConsoleControl);
  firmware().AddGraphicsOutput();
  ASSERT_EQ(gPostState, kPostTextScreen);
  ASSERT_EQ(gPostInputReady, 0);
  SystemTable()->con_in = input;
  EXPECT_EXIT(
      {
        TypeLater(1000, u"Kestrel\r");
        RunPost();
      },
      ExitedWithCode(0), "^booted 1; asked 1; SystemAccess 0\n$");
}

}  // namespace

namespace {

// The platform's console control: it shows the screen it was last switched to.
EFI_CONSOLE_CONTROL_SCREEN_MODE gShownScreen = EfiConsoleControlScreenText;
EFI_CONSOLE_CONTROL_PROTOCOL gSwitchingConsoleControl = {
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode, BOOLEAN*, BOOLEAN*)
        EFIAPI -> EFI_STATUS {
          *mode = gShownScreen;
          return EFI_SUCCESS;
        },
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE mode) EFIAPI -> EFI_STATUS {
      gShownScreen = mode;
      return EFI_SUCCESS;
    },
    nullptr,
};

TEST_F(UserPasswordInQuietBoot, ThePromptIsShownOnTheTextScreenNotBehindTheLogo) {
  ScriptReportingImage();
  firmware().protocols().InstallPlatformProtocol(nullptr, kConsoleControlProtocolGuid,
                                                 &gSwitchingConsoleControl);
  firmware().AddGraphicsOutput();
  ASSERT_EQ(gPostState, kPostQuietBootLogo);
  ASSERT_EQ(gShownScreen, EfiConsoleControlScreenGraphics);
  EXPECT_EXIT(
      {
        firmware().events().At(500 * 1'000'000ull, [] {
          Transcript() +=
              gShownScreen == EfiConsoleControlScreenText ? "text shown\n" : "logo shown\n";
        });
        TypeLater(1000, u"Kestrel\r");
        RunPost();
      },
      ExitedWithCode(0), "^text shown\nbooted 1; asked 1; SystemAccess 0\n$");
}

}  // namespace

namespace {

// Another driver's password check: it notes what it was told before it was asked, and answers
// with the level it is given.
std::string gOverrideCalls;
UINTN gOverrideLevel = 0;

TEST_F(UserPasswordOnly, AnOverrideChecksThePasswordOnlyOnceItWasToldThePostState) {
  static POST_UI_OVERRIDE_PROTOCOL override = {};
  override.share_state = [](UINTN selector, UINTN, void*, void*) EFIAPI -> EFI_STATUS {
    gOverrideCalls += std::to_string(selector) + " ";
    return EFI_SUCCESS;
  };
  override.hand_over = [](EFI_HANDLE, void*) EFIAPI -> EFI_STATUS {
    gOverrideCalls += "hand-over ";
    return EFI_SUCCESS;
  };
  override.check_password = [](UINTN, UINTN*, UINTN) EFIAPI -> UINTN {
    Transcript() += gOverrideCalls + "check\n";
    return gOverrideLevel;
  };
  firmware().protocols().InstallPlatformProtocol(nullptr, kPostUiOverrideProtocolGuid, &override);
  ScriptReportingImage();
  // Any level the override reports lets the machine boot; a wide one is kept as it is.
  for (const UINTN level : {UINTN{2}, UINTN{0x100}}) {
    gOverrideLevel = level;
    firmware().events().SetIdleHandler([] {
      Transcript() += "halted\n";
      EndWithTranscript();
      return false;
    });
    EXPECT_EXIT(
        RunPost(), ExitedWithCode(0),
        "^0 3 4 5 6 7 8 9 12 13 hand-over check\nbooted 1; asked 0; SystemAccess absent\n$");
  }
}

}  // namespace

namespace {

class AdministratorPasswordInNativeQuietBoot : public PostPasswords {
 protected:
  void BeforeDriverLoads() override { PutPasswords(u"", u"Falcon", /*quiet_boot=*/2); }
};

TEST_F(AdministratorPasswordInNativeQuietBoot, NoCopyOfThePasswordRecordIsFreedUnwiped) {
  uint8_t field[kPasswordFieldBytes] = {};
  StoreField(field, u"Falcon");
  firmware().pool().WatchFor(std::vector<uint8_t>(field, field + sizeof(field)));
  firmware().AddGraphicsOutput();
  PutBootOption(1, true, u"Disk");
  PutOrder({1});
  firmware().images().Add(
      {.device_path = FilePathFor(u"Boot0001.efi"),
       .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
         Transcript() += "booted; freed unwiped " +
                         std::to_string(firmware().pool().FreedBlocksHoldingWatched().size()) +
                         "\n";
         EndWithTranscript();
       }});
  EXPECT_EXIT(RunPost(), ExitedWithCode(0), "^booted; freed unwiped 0\n$");
}

}  // namespace
