// Entering setup as POST does, on the fake firmware with the driver's built setup data, a screen,
// the board's pointer device and keyboard: the front end starts, shows the Advanced mode or the
// boot menu, and ends when it is left. Every loop pass, modal or not, reads the keyboard until no
// key is pending; that last read is where the test looks at the pass and presses its keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/engine/front_end_services.h"
#include "browser/engine/post_services.h"
#include "frontend/front_end_start.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "gui/framework/application.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "post/boot/boot_menu.h"
#include "post/flow/post_status.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/global_variable.h"
#include "uefi/key_code.h"

namespace {

class SetupEntry : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                   kKeyCodeProtocolGuid, key_code_.Protocol());
    firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, 7,
                               {'e', 'n', '-', 'U', 'S', 0});
    GivenBuiltDriverFile();
    GivenDriverStrings({{"en-US",
                         {{1, u"English"},
                          {4, u"Version %x.%02x.%04x. Copyright (C) %04x Foyer"},
                          {56, u"Ok"},
                          {78, u"Please select boot device:"},
                          {82, u"Enter: choose"},
                          {83, u"Enter Setup"}}}});
    ASSERT_EQ(StartEngine(), EFI_SUCCESS);
    firmware().protocols().InstallPlatformProtocol(nullptr, kGraphicsOutputProtocolGuid,
                                                   screen_.Protocol());
    gScenario = this;
    read_key_ = key_code_.Protocol()->read_key;
    key_code_.Protocol()->read_key = [](KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key)
                                         EFIAPI -> EFI_STATUS {
      const EFI_STATUS status = gScenario->read_key_(self, key);
      if (status == EFI_NOT_READY) gScenario->OnPass();
      return status;
    };
    firmware().protocols().InstallPlatformProtocol(nullptr, kPointerDeviceProtocolGuid,
                                                   pointer_.Protocol());
  }

  void OnPass() {
    ++passes_;
    if (on_pass_) on_pass_(passes_);
    // A run that nothing ends would keep the test forever.
    if (passes_ >= kPassLimit) CApplication::GetInstance()->Quit();
  }

  void Press(uint16_t scan_code, char16_t character = 0) {
    KEY_CODE_RECORD key = {};
    key.scan_code = scan_code;
    key.unicode_char = character;
    key_code_.Press(key);
  }

  std::vector<std::u16string> ShownTexts() const {
    return ::ShownTexts(CRootElement::GetInstance()->GetScreenView());
  }

  static constexpr int kPassLimit = 200;
  static SetupEntry* gScenario;
  FakeGraphicsOutput screen_{1024, 768};
  FakePointerDevice pointer_;
  FakeKeyCode key_code_;
  KEY_CODE_READ_KEY read_key_ = nullptr;
  std::function<void(int)> on_pass_;
  int passes_ = 0;
};

SetupEntry* SetupEntry::gScenario = nullptr;

TEST_F(SetupEntry, TheAdvancedModeIsShownUntilTheRunEndsAndPostGetsItsBoxesBack) {
  SetPostState(kPostSetupRunning);
  const auto text_mode_box = gPostManagerInterface.show_post_message_box;
  std::vector<std::u16string> shown;
  bool in_setup = false;
  bool box_is_the_front_ends = false;
  on_pass_ = [&](int pass) {
    if (pass != 3) return;
    shown = ShownTexts();
    in_setup = PostStatus().in_setup;
    box_is_the_front_ends = gPostManagerInterface.show_post_message_box == ShowMessageStrings;
    CApplication::GetInstance()->Quit();
  };
  EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  EXPECT_TRUE(in_setup);
  EXPECT_TRUE(box_is_the_front_ends);
  EXPECT_EQ(gPostManagerInterface.show_post_message_box, text_mode_box);
  EXPECT_FALSE(PostStatus().in_setup);
  EXPECT_EQ(PostStatus().state, kPostFrontEndRunning);
  EXPECT_EQ(passes_, 3);
  EXPECT_THAT(shown, testing::Contains(u"Version 2.17.1246. Copyright (C) 2018 Foyer"));
  EXPECT_FALSE(screen_.Blits().empty());
}

TEST_F(SetupEntry, TheBootMenuListsEnterSetupWhichBootsNothingAndShowsThePages) {
  SetPostState(kPostBootMenuRequested);
  std::vector<std::u16string> menu;
  std::vector<std::u16string> after;
  bool pages_in_front = false;
  on_pass_ = [&](int pass) {
    if (pass == 3) {
      menu = ShownTexts();
      Press(0, u'\r');  // the only line: "Enter Setup"
    } else if (pass == 10) {
      after = ShownTexts();
      pages_in_front = CRootElement::GetInstance()->GetContentRootView()->GetLastChild() ==
                       NodeView(gMainPagesRoot);
      CApplication::GetInstance()->Quit();
    }
  };
  EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  EXPECT_THAT(menu, testing::IsSupersetOf({std::u16string(u"Please select boot device:"),
                                           std::u16string(u"Enter Setup")}));
  EXPECT_EQ(gBootMenuChoice, 0);
  EXPECT_TRUE(pages_in_front);
  EXPECT_THAT(after, testing::Contains(u"Version 2.17.1246. Copyright (C) 2018 Foyer"));
}

}  // namespace
