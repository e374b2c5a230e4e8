// The passwords of POST as the person at the keyboard meets them: the user password asked before
// the hot keys count, the administrator password on the way into setup, the level each gives,
// and the halt after three wrong entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/engine/form_browser.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/password_encoding.h"
#include "browser/engine/post_services.h"
#include "browser/text/screen_buffer.h"
#include "post/boot/boot_hot_keys.h"
#include "post/boot/boot_menu.h"
#include "post/boot/setup_entry_signal.h"
#include "post/flow/boot_flow.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "post/security/password_check.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/post/flow/post_flow_test.h"
#include "uefi/console_control.h"
#include "uefi/global_variable.h"
#include "uefi/ifr_builder.h"
#include "uefi/post_ui_override.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ExitedWithCode;

constexpr EFI_GUID kPasswordGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr uint32_t kPasswordAttributes = 3;
constexpr EFI_GUID kTimeoutGuid = {
    0x6E9A738A, 0x0E1F, 0x4173, {0x87, 0x53, 0xF8, 0x54, 0xFF, 0x80, 0x8B, 0xBE}};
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
                    std::to_string(PostStatus().access_level) + ", SystemAccess " + SystemAccess() +
                    "\n";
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
          // The '*' are drawn in the field's blue on light grey.
          constexpr uint8_t kFieldColour = 0x71;
          UINTN masks = 0;
          for (UINTN cell = 0; cell < ScreenCells(); ++cell) {
            masks += gScreenBuffer->characters[cell] == u'*' &&
                             gScreenBuffer->attributes[cell] == kFieldColour
                         ? 1
                         : 0;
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

// The platform's console control: what the console shows now, text or graphics.
EFI_CONSOLE_CONTROL_SCREEN_MODE gConsoleShows = EfiConsoleControlScreenText;
EFI_CONSOLE_CONTROL_PROTOCOL gConsoleControl = {
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode, BOOLEAN*, BOOLEAN*)
        EFIAPI -> EFI_STATUS {
          *mode = gConsoleShows;
          return EFI_SUCCESS;
        },
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE mode) EFIAPI -> EFI_STATUS {
      gConsoleShows = mode;
      return EFI_SUCCESS;
    },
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
  ASSERT_EQ(PostStatus().state, kPostTextScreen);
  ASSERT_EQ(gPostInputReady, 0);
  SystemTable()->con_in = input;
  EXPECT_EXIT(
      {
        TypeLater(1000, u"Kestrel\r");
        RunPost();
      },
      ExitedWithCode(0), "^booted 1; asked 1; SystemAccess 0\n$");
}

// Another driver's forms: one form set with one page.
EFI_HII_HANDLE AddDriverForms() {
  constexpr EFI_GUID kFormSet = {0x5e1f0a27, 0x3c44, 0x4b8d, {0x9a, 1, 2, 3, 4, 5, 6, 7}};
  constexpr EFI_GUID kList = {0x5e1f0a28, 0x3c44, 0x4b8d, {0x9a, 1, 2, 3, 4, 5, 6, 7}};
  constexpr EFI_STRING_ID kTitle = 2;
  constexpr EFI_STRING_ID kHelp = 3;
  IfrPackageBuilder forms;
  forms.FormSet(kFormSet, kTitle, kHelp, {EFI_HII_PLATFORM_SETUP_FORMSET_GUID});
  forms.Form(1, kTitle).Subtitle(kTitle).End();
  forms.End();
  STRING_PACKAGE strings;
  strings.language = "en-US";
  strings.strings = {{kTitle, u"Driver"}, {kHelp, u"Help"}};
  const std::vector<uint8_t> list =
      BuildPackageList(kList, {BuildStringPackage(strings), forms.Build()});
  EFI_HII_HANDLE handle = nullptr;
  gHiiDatabase->new_package_list(gHiiDatabase,
                                 reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                                 nullptr, &handle);
  return handle;
}

EFI_STATUS ShowDriverForms(EFI_HII_HANDLE handle) {
  return SendForm(&gFormBrowser2Interface, &handle, 1, nullptr, 0, nullptr, nullptr);
}

// Whoever does not know the user password gets neither into setup nor to a boot, whatever
// order the platform's boot phase, other drivers and the keys come in: each way ends at the
// prompt, which halts the machine after three wrong entries.
TEST_F(UserPasswordOnly, NoWayInPassesByThePassword) {
  struct WAY {
    const char* name;
    std::function<void()> go;
  };
  constexpr uint64_t kWhilePromptWaits = 500;
  constexpr uint16_t kF3 = 0x0D;
  const WAY ways[] = {
      {"F2 at POST",
       [this] {
         Press(Key::Scan(SCAN_F2));
         RunPost();
       }},
      {"F8 at POST",
       [this] {
         Press(Key::Scan(SCAN_F8));
         RunPost();
       }},
      {"a boot-option hot key at POST",
       [this] {
         const std::vector<uint8_t> option = Stored(u"Boot0001", kGlobalVariableGuid);
         const uint32_t key_data = 1u << kBootKeyInputKeyCountShift;
         std::vector<uint8_t> key(10);
         const uint32_t crc = Crc32(option.data(), option.size());
         const uint16_t number = 1;
         std::memcpy(key.data(), &key_data, 4);
         std::memcpy(key.data() + 4, &crc, 4);
         std::memcpy(key.data() + 8, &number, 2);
         key.insert(key.end(), {kF3, 0, 0, 0});
         PutVariable(u"Key0001", kGlobalVariableGuid, 7, key);
         Press(Key::Scan(kF3));
         RunPost();
       }},
      {"setup forced by the stored boot flow",
       [this] {
         PutVariable(u"BootFlow", kBootFlowVariableGuid, 2, {1, 0, 0, 0});
         RunPost();
       }},
      {"SendForm before POST", [] { ShowDriverForms(AddDriverForms()); }},
      {"SendForm while POST asks",
       [this] {
         const EFI_HII_HANDLE forms = AddDriverForms();
         firmware().events().At(kWhilePromptWaits * 1'000'000, [forms] { ShowDriverForms(forms); });
         RunPost();
       }},
      {"SendForm after a first-option POST",
       [this] {
         PutVariable(u"BootFlow", kBootFlowVariableGuid, 2, {7, 0, 0, 0});
         RunPost();
         ShowDriverForms(AddDriverForms());
       }},
      {"the front end's boot menu from another driver's forms",
       [] {
         BuildBootMenuList();
         BootFromBootMenu();
       }},
      {"POST while SendForm asks",
       [this] {
         // POST boots at once, while the keys are still to come.
         PutVariable(u"SetupTimeout", kTimeoutGuid, kPasswordAttributes, {0, 0});
         firmware().events().At(kWhilePromptWaits * 1'000'000, [] { RunPost(); });
         ShowDriverForms(AddDriverForms());
       }},
      {"a nested call while POST asks",
       [this] {
         firmware().events().At(kWhilePromptWaits * 1'000'000, [] { RunPost(); });
         RunPost();
       }},
  };
  PutBootOption(1, true, u"Disk");
  PutOrder({1});
  ScriptImage(1, EFI_SUCCESS, /*takes_over=*/true);
  // The consoles are there before anything runs, as on the machine.
  firmware().protocols().InstallPlatformProtocol(nullptr, kConsoleControlProtocolGuid,
                                                 &gConsoleControl);
  firmware().AddGraphicsOutput();
  ASSERT_EQ(PostStatus().state, kPostTextScreen);
  // The front end's own entry, as it opens setup or the boot menu.
  SetupObserver() = [] { SignalSetupEnter(); };
  for (const WAY& way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_EXIT(
        {
          TypeLater(1000, u"one\r\rtwo\r\rthree\r");
          firmware().events().SetIdleHandler([]() -> bool {
            Transcript() += "halted\n";
            EndWithTranscript();
          });
          way.go();
          Transcript() += "returned\n";
          EndWithTranscript();
        },
        ExitedWithCode(0), "^halted\n$");
  }
}

// The user's level may not enter setup: when every option comes back, the list is tried again.
TEST_F(BothPasswords, AtTheUsersLevelTheListIsTriedAgainWhenEveryOptionReturns) {
  PutBootOption(1, true, u"Disk");
  PutOrder({1});
  static int boots = 0;
  firmware().images().Add(
      {.device_path = FilePathFor(u"Boot0001.efi"),
       .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
         Transcript() += "booted 1\n";
         if (++boots == 3) {
           Transcript() += "said " + std::to_string(TimesShown(u"No option to boot to.")) + "\n";
           EndWithTranscript();
         }
         return EFI_SUCCESS;
       }});
  EXPECT_EXIT(
      {
        TypeLater(1000, u"Kestrel\r");
        firmware().events().SetIdleHandler([]() -> bool {
          Transcript() += "waits for a key\n";
          EndWithTranscript();
        });
        RunPost();
      },
      ExitedWithCode(0), "^booted 1\nbooted 1\nbooted 1\nsaid 0\n$");
}

class QuietBootUserPassword : public PostPasswords {
 protected:
  void BeforeDriverLoads() override {
    constexpr size_t kQuietBootByte = 80;
    PutPasswords(u"Kestrel", u"");
    std::vector<uint8_t> record = Stored(u"OkaZubSetup", kPasswordGuid);
    record[kQuietBootByte] = 1;
    PutVariable(u"OkaZubSetup", kPasswordGuid, kPasswordAttributes, record);
  }
};

// Over the quiet-boot logo the prompt switches the console to text, where it can be seen; once
// the password is given the logo is back in graphics.
TEST_F(QuietBootUserPassword, ThePromptIsShownInTextAndTheLogoComesBackAfterIt) {
  constexpr uint32_t kLogoBlue = 0x0000FF;
  constexpr uint64_t kWhilePromptWaits = 500'000'000;
  constexpr uint64_t kAfterThePassword = 3'000'000'000;
  firmware().protocols().InstallPlatformProtocol(nullptr, kConsoleControlProtocolGuid,
                                                 &gConsoleControl);
  FakeGraphicsOutput& screen = firmware().AddGraphicsOutput();
  ASSERT_EQ(PostStatus().state, kPostQuietBootLogo);
  ASSERT_EQ(gConsoleShows, EfiConsoleControlScreenGraphics);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL blue = {.blue = 0xFF, .green = 0, .red = 0, .reserved = 0};
  gGraphicsOutput->blt(gGraphicsOutput, &blue, EfiBltVideoFill, 0, 0, 0, 0, screen.Width(),
                       screen.Height(), 0);
  const auto shows = [&screen] {
    const bool logo = screen.Pixel(screen.Width() / 2, screen.Height() / 2) == kLogoBlue;
    return std::string(gConsoleShows == EfiConsoleControlScreenText ? "text" : "graphics") +
           (logo ? " with the logo" : " without the logo");
  };
  EXPECT_EXIT(
      {
        firmware().events().At(kWhilePromptWaits,
                               [&] { Transcript() += "the prompt: " + shows() + "\n"; });
        TypeLater(1000, u"Kestrel\r");
        firmware().events().At(kAfterThePassword, [&] {
          Transcript() += "after it: " + shows() + "\n";
          EndWithTranscript();
        });
        RunPost();
      },
      ExitedWithCode(0), "^the prompt: text without the logo\nafter it: graphics with the logo\n$");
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
