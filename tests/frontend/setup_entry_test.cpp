// Entering setup as POST does, on the fake firmware with the driver's built setup data, a screen,
// the board's pointer device and keyboard: the front end starts, shows the Advanced mode and ends
// when it is left. The pointer device's once-a-pass call lets the test look at each pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/engine/front_end_services.h"
#include "browser/engine/post_services.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "gui/framework/application.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"
#include "uefi/global_variable.h"
#include "uefi/key_code.h"

namespace {

void CollectShownTexts(const CView* view, std::vector<std::u16string>* texts) {
  if (!view->IsVisible()) return;
  const CElement* delegate = view->GetDelegate();
  if (delegate != nullptr && delegate->IsKindOf(CTextElement::kClassInfo)) {
    const auto* text = static_cast<const CTextElement*>(delegate);
    if (!text->GetShownText().empty()) texts->push_back(text->GetShownText());
  }
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    CollectShownTexts(child, texts);
  }
}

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
                          {83, u"Enter Setup"}}}});
    ASSERT_EQ(StartEngine(), EFI_SUCCESS);
    firmware().protocols().InstallPlatformProtocol(nullptr, kGraphicsOutputProtocolGuid,
                                                   screen_.Protocol());
    // Every main-loop pass ends with the device's poll: the test's look at the pass.
    gScenario = this;
    pointer_.Protocol()->poll = [](POINTER_DEVICE_PROTOCOL*) EFIAPI -> EFI_STATUS {
      gScenario->OnPass();
      return EFI_SUCCESS;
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

  std::vector<std::u16string> ShownTexts() const {
    std::vector<std::u16string> texts;
    CollectShownTexts(CRootElement::GetInstance()->GetScreenView(), &texts);
    return texts;
  }

  static constexpr int kPassLimit = 200;
  static SetupEntry* gScenario;
  FakeGraphicsOutput screen_{1024, 768};
  FakePointerDevice pointer_;
  FakeKeyCode key_code_;
  std::function<void(int)> on_pass_;
  int passes_ = 0;
};

SetupEntry* SetupEntry::gScenario = nullptr;

TEST_F(SetupEntry, TheAdvancedModeIsShownUntilTheRunEnds) {
  gPostState = kPostSetupRunning;
  std::vector<std::u16string> shown;
  bool in_setup = false;
  on_pass_ = [&](int pass) {
    if (pass != 3) return;
    shown = ShownTexts();
    in_setup = gInSetup;
    CApplication::GetInstance()->Quit();
  };
  EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  EXPECT_TRUE(in_setup);
  EXPECT_FALSE(gInSetup);
  EXPECT_EQ(gPostState, kPostFrontEndRunning);
  EXPECT_EQ(passes_, 3);
  EXPECT_THAT(shown, testing::Contains(u"Version 2.17.1246. Copyright (C) 2018 Foyer"));
  EXPECT_FALSE(screen_.Blits().empty());
}

}  // namespace
