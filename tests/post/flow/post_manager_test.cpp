// The POST-manager interface as another driver calls it during POST: messages on the text POST
// screen, the cursor, the progress bar over the logo, and the boxes handed to an override.
#include <gtest/gtest.h>

#include <string>

#include "browser/engine/post_services.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "tests/fake/ffs_builder.h"
#include "tests/post/flow/post_flow_test.h"
#include "uefi/post_ui_override.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kConsoleMode80x25 = 0;
constexpr UINTN kConsoleMode100x31 = 2;
constexpr EFI_GUID kPasswordGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr size_t kQuietBootByte = 80;
// The text POST screen opens with the sign-on line and the keys of POST.
constexpr UINTN kFirstFreeRow = 2;

POST_MANAGER_PROTOCOL& Post() { return gPostManagerInterface; }

class PostScreen : public PostFlowTest {
 protected:
  // The consoles are there: the text POST screen in this console mode.
  void ShowTextPostScreen(UINTN mode) {
    ASSERT_EQ(SystemTable()->con_out->set_mode(SystemTable()->con_out, mode), EFI_SUCCESS);
    SetUpPostScreen();
  }
  std::u16string Row(size_t row) { return firmware().console().RowText(row); }
  std::pair<UINTN, UINTN> Cursor() {
    UINTN column = 0;
    UINTN row = 0;
    EXPECT_EQ(Post().get_post_cursor(&column, &row), EFI_SUCCESS);
    return {column, row};
  }
};

TEST_F(PostScreen, ANewLineMessageWrapsAtEightyColumnsAndTextInPlaceAtTheScreensEdge) {
  ShowTextPostScreen(kConsoleMode100x31);
  EXPECT_EQ(PostStatus().state, kPostTextScreen);
  const std::u16string long_a(90, u'a');
  ASSERT_EQ(Post().print_post_message(long_a.c_str()), EFI_SUCCESS);
  EXPECT_EQ(Row(kFirstFreeRow), std::u16string(80, u'a'));
  EXPECT_EQ(Row(kFirstFreeRow + 1), std::u16string(10, u'a'));

  const std::u16string long_b(110, u'b');
  ASSERT_EQ(Post().print_post_message_in_place(long_b.c_str(), 1), EFI_SUCCESS);
  EXPECT_EQ(Row(kFirstFreeRow + 2), std::u16string(100, u'b'));
  EXPECT_EQ(Row(kFirstFreeRow + 3), std::u16string(10, u'b'));
  EXPECT_EQ(Post().print_post_message_in_place(u"x", 2), EFI_UNSUPPORTED);
}

TEST_F(PostScreen, InPlaceTextContinuesTheLineAndAReturnAloneWritesOverIt) {
  ShowTextPostScreen(kConsoleMode80x25);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Post().print_post_message_in_place(u"abc", 1), EFI_SUCCESS);
  EXPECT_EQ(Row(kFirstFreeRow), u"abcabcabc");
  EXPECT_EQ(Cursor(), std::make_pair(UINTN{9}, kFirstFreeRow));

  ASSERT_EQ(Post().set_post_cursor(0, kFirstFreeRow + 2), EFI_SUCCESS);
  ASSERT_EQ(Post().print_post_message(u"one\r\ntwo"), EFI_SUCCESS);
  ASSERT_EQ(Post().print_post_message(u"one\rtwo"), EFI_SUCCESS);
  EXPECT_EQ(Row(kFirstFreeRow + 2), u"one");
  EXPECT_EQ(Row(kFirstFreeRow + 3), u"two");
  EXPECT_EQ(Row(kFirstFreeRow + 4), u"two");
  EXPECT_EQ(Cursor(), std::make_pair(UINTN{0}, kFirstFreeRow + 5));
}

TEST_F(PostScreen, MessagesPastTheBottomScrollTheWindowUp) {
  ShowTextPostScreen(kConsoleMode80x25);
  for (int line = 0; line < 27; ++line) {
    const std::string text = "line " + std::to_string(line);
    const std::u16string wide(text.begin(), text.end());
    ASSERT_EQ(Post().print_post_message(wide.c_str()), EFI_SUCCESS);
  }
  EXPECT_EQ(Row(0), u"line 2");
  EXPECT_EQ(Row(23), u"line 25");
  EXPECT_EQ(Row(24), u"line 26");
}

TEST_F(PostScreen, TheCursorStaysOnTheScreenAndNullPointersAreRefused) {
  ShowTextPostScreen(kConsoleMode100x31);
  ASSERT_EQ(Post().set_post_cursor(99, 30), EFI_SUCCESS);
  EXPECT_EQ(Cursor(), std::make_pair(UINTN{99}, UINTN{30}));
  EXPECT_EQ(Post().set_post_cursor(100, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(Post().set_post_cursor(0, 31), EFI_UNSUPPORTED);
  UINTN column = 0;
  EXPECT_EQ(Post().get_post_cursor(&column, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Post().get_post_text_attribute(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Post().show_post_menu(nullptr, 0, 0, nullptr, 0, nullptr), EFI_NOT_READY);
  EXPECT_EQ(Post().query_post_state(0, 0, 0, 0), static_cast<EFI_STATUS>(kPostTextScreen));
}

class QuietBootScreen : public PostScreen {
 protected:
  void BeforeDriverLoads() override {
    std::vector<uint8_t> record(81);
    record[kQuietBootByte] = 1;
    PutVariable(u"OkaZubSetup", kPasswordGuid, 3, record);
  }
  bool Filled(uint32_t x, uint32_t y) {
    return (firmware().graphics_output()->Pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
  }
};

TEST_F(QuietBootScreen, TheProgressBarStartedBeforeTheLogoFillsInWholeStepsAndStopsAtItsWidth) {
  EXPECT_EQ(Post().step_post_progress_bar(), EFI_UNSUPPORTED);
  EXPECT_EQ(Post().start_post_progress_bar(100, 300, 203, 10, 0), EFI_INVALID_PARAMETER);
  ASSERT_EQ(Post().start_post_progress_bar(100, 300, 203, 10, 10), EFI_SUCCESS);
  firmware().AddGraphicsOutput();
  LocateGraphicsOutput();
  SetUpPostScreen();
  EXPECT_EQ(PostStatus().state, kPostQuietBootLogo);
  // The logo's set-up drew the first step: 20 of the 200 pixels.
  EXPECT_TRUE(Filled(110, 305));
  EXPECT_FALSE(Filled(130, 305));
  for (int step = 0; step < 9; ++step) ASSERT_EQ(Post().step_post_progress_bar(), EFI_SUCCESS);
  EXPECT_TRUE(Filled(290, 305));
  EXPECT_FALSE(Filled(301, 305));
  firmware().graphics_output()->ClearBlits();
  ASSERT_EQ(Post().step_post_progress_bar(), EFI_SUCCESS);
  EXPECT_TRUE(firmware().graphics_output()->Blits().empty());
}

// Another driver's boxes: it sees each call as the caller made it.
struct OVERRIDE_LOG {
  std::u16string title;
  std::u16string text;
  uint8_t type = 0;
  uint8_t* chosen = nullptr;
  int handed_over = 0;
};
OVERRIDE_LOG gOverrideLog;

TEST_F(PostScreen, BoxesGoToAnInstalledOverrideUnchangedAndNoTextBoxAppears) {
  ShowTextPostScreen(kConsoleMode80x25);
  static POST_UI_OVERRIDE_PROTOCOL override = {};
  using MESSAGE_BOX = decltype(POST_MANAGER_PROTOCOL::show_post_message_box);
  const MESSAGE_BOX message_box = [](const CHAR16* title, const CHAR16* text, uint8_t type,
                                     uint8_t* chosen) EFIAPI -> EFI_STATUS {
    gOverrideLog.title = title;
    gOverrideLog.text = text;
    gOverrideLog.type = type;
    gOverrideLog.chosen = chosen;
    *chosen = 1;
    return EFI_SUCCESS;
  };
  override.message_box = reinterpret_cast<void*>(message_box);
  override.share_state = [](UINTN, UINTN, void*, void*)
                             EFIAPI -> EFI_STATUS { return EFI_SUCCESS; };
  override.hand_over = [](EFI_HANDLE, void*) EFIAPI -> EFI_STATUS {
    ++gOverrideLog.handed_over;
    return EFI_SUCCESS;
  };
  firmware().protocols().InstallPlatformProtocol(nullptr, kPostUiOverrideProtocolGuid, &override);
  uint8_t chosen = 0;
  EXPECT_EQ(Post().show_post_message_box(u"Drive", u"Unlock it?", 3, &chosen), EFI_SUCCESS);
  EXPECT_EQ(gOverrideLog.title, u"Drive");
  EXPECT_EQ(gOverrideLog.text, u"Unlock it?");
  EXPECT_EQ(gOverrideLog.type, 3);
  EXPECT_EQ(gOverrideLog.chosen, &chosen);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(gOverrideLog.handed_over, 1);
  EXPECT_EQ(TimesShown(u"Unlock it?"), 0u);
}

TEST_F(PostScreen, NothingPrintsWhileSetupRuns) {
  GTEST_FLAG_SET(death_test_style, "fast");
  ShowTextPostScreen(kConsoleMode80x25);
  FrontEndKeepsMachine() = true;
  SetupObserver() = [] {
    Transcript() +=
        Post().print_post_message(u"late") == EFI_UNSUPPORTED ? "refused\n" : "printed\n";
  };
  Press(Key::Scan(SCAN_F2));
  EXPECT_EXIT(Post().run_post_boot_flow(), ::testing::ExitedWithCode(0), "^setup\nrefused\n$");
}

}  // namespace

namespace {

// The platform's console control: it remembers the screen it was last switched to.
struct CONSOLE_CONTROL_LOG {
  int switches = 0;
  EFI_CONSOLE_CONTROL_SCREEN_MODE mode = EfiConsoleControlScreenGraphics;
};
CONSOLE_CONTROL_LOG gConsoleControlLog;

EFI_CONSOLE_CONTROL_PROTOCOL gFakeConsoleControl = {
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode, BOOLEAN*, BOOLEAN*)
        EFIAPI -> EFI_STATUS {
          *mode = gConsoleControlLog.mode;
          return EFI_SUCCESS;
        },
    [](EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE mode) EFIAPI -> EFI_STATUS {
      ++gConsoleControlLog.switches;
      gConsoleControlLog.mode = mode;
      return EFI_SUCCESS;
    },
    nullptr,
};

TEST_F(PostScreen, TheScreenIsSetUpOnceTheConsolesArriveAndInputIsPreparedOnce) {
  EXPECT_EQ(PostStatus().state, kPostDriverLoaded);
  firmware().protocols().InstallPlatformProtocol(nullptr, kConsoleControlProtocolGuid,
                                                 &gFakeConsoleControl);
  EXPECT_EQ(PostStatus().state, kPostDriverLoaded);  // no screen yet
  firmware().AddGraphicsOutput();
  EXPECT_EQ(PostStatus().state, kPostTextScreen);
  EXPECT_EQ(gConsoleControlLog.mode, EfiConsoleControlScreenText);
  EXPECT_NE(gPostKeyTimer, nullptr);
  EXPECT_EQ(gPostInputReady, 1);
  // A second screen changes the screen in use but sets nothing up again.
  const int switches = gConsoleControlLog.switches;
  FakeGraphicsOutput& second = firmware().AddGraphicsOutput();
  EXPECT_EQ(gConsoleControlLog.switches, switches);
  EXPECT_EQ(gGraphicsOutput, second.Protocol());
}

}  // namespace

namespace {

// A 24-bit BMP of one colour.
std::vector<uint8_t> SolidBmp(uint32_t width, uint32_t height) {
  const uint32_t row_bytes = (width * 3 + 3) & ~3u;
  const uint32_t image_bytes = row_bytes * height;
  std::vector<uint8_t> bmp(54 + image_bytes, 0x80);
  auto put32 = [&bmp](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(6, 0);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put32(26, 1 | (24 << 16));  // one plane, 24 bits
  put32(30, 0);
  put32(34, image_bytes);
  for (size_t at = 38; at < 54; ++at) bmp[at] = 0;
  return bmp;
}

TEST_F(PostScreen, MessagesStartBelowThePostImageAndEarlierOnesMoveThere) {
  firmware().boot_volume().AddFile({.name = kPostTextImageFileGuid,
                                    .type = EFI_FV_FILETYPE_FREEFORM,
                                    .attributes = 0,
                                    .sections = RawSection(SolidBmp(40, 95))});
  firmware().AddGraphicsOutput();
  ASSERT_EQ(Post().print_post_message(u"early"), EFI_SUCCESS);
  ShowTextPostScreen(kConsoleMode80x25);
  EXPECT_EQ(PostStatus().state, kPostTextScreen);
  EXPECT_EQ(Row(5), u"early");
  EXPECT_EQ(Row(6).rfind(u"Version ", 0), 0U);
  ASSERT_EQ(Post().print_post_message(u"later"), EFI_SUCCESS);
  EXPECT_EQ(Row(5 + kFirstFreeRow + 1), u"later");
}

TEST_F(PostScreen, TheTextPostScreenOpensWithTheSignOnLineAndThePostKeys) {
  ShowTextPostScreen(kConsoleMode80x25);
  EXPECT_EQ(Row(0), u"Version 2.17.1246. Copyright (C) 2018 Foyer");
  EXPECT_EQ(Row(1), u"Press DEL or F2 to enter setup, F8 for the boot menu.");
  EXPECT_EQ(Cursor(), std::make_pair(UINTN{0}, kFirstFreeRow));
}

}  // namespace
