// The "Edit Box" window as a caller meets it: the window's own title and prompt without a
// package of the caller's, the typed text in the caller's buffer on Enter or Ok, always
// terminated and kept to its limit, and the buffer untouched on Cancel. Keys alone reach the
// buttons, with Tab.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/engine/hii_string.h"
#include "frontend/edit_box_window.h"
#include "frontend/front_end_calls_table.h"
#include "frontend/node_widgets.h"
#include "gui/framework/application.h"
#include "gui/framework/view.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/fake/key_code.h"
#include "tests/gui/gui_stage.h"
#include "uefi/simple_text.h"

namespace {

class EditBoxWindow : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    // The window's texts are the driver's own, which this package stands in for.
    return {{56, u"Ok"}, {57, u"Cancel"}, {496, u"Edit Box"}, {497, u"Please input.............."}};
  }

  void SetUp() override {
    FormsFixture::SetUp();
    gEngineHiiHandle = hii_;
    ASSERT_TRUE(stage_.Start(&firmware()));
    InstallFrontEndCalls();
    gPaced = this;
    read_ = stage_.key_code().Protocol()->read_key;
    stage_.key_code().Protocol()->read_key = [](KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key)
                                                 EFIAPI { return gPaced->ReadPaced(self, key); };
  }

  void TearDown() override {
    stage_.key_code().Protocol()->read_key = read_;
    if (gEditBoxTree != nullptr) DestroyNodeWidgets(gEditBoxTree);
    RemoveFrontEndCalls();
    gEngineHiiHandle = nullptr;
    FormsFixture::TearDown();
  }

  // The keys the window reads while it runs, one every few passes as a person types them; a
  // step of `kLook` leaves what the screen shows in `shown_` instead.
  static constexpr char16_t kLook = 0xFFFF;
  EFI_STATUS ReadPaced(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
    const EFI_STATUS status = read_(self, key);
    if (status != EFI_NOT_READY || ++idle_ < kIdleReads) return status;
    if (next_ >= keys_.size()) {
      if (idle_ > kGiveUpReads) {
        ADD_FAILURE() << "the window stayed open after the last key";
        CApplication::GetInstance()->EndModal();
      }
      return status;
    }
    idle_ = 0;
    const char16_t next = keys_[next_++];
    if (next == kLook) {
      shown_ = stage_.ShownTexts();
      return status;
    }
    KEY_CODE_RECORD typed = {};
    typed.unicode_char = next;
    stage_.key_code().Press(typed);
    return status;
  }

  static constexpr int kIdleReads = 4;
  static constexpr int kGiveUpReads = 400;
  static inline EditBoxWindow* gPaced = nullptr;
  GuiStage stage_;
  KEY_CODE_READ_KEY read_ = nullptr;
  std::u16string keys_;
  size_t next_ = 0;
  int idle_ = 0;
  std::vector<std::u16string> shown_;
};

TEST_F(EditBoxWindow, WithoutACallersPackageItShowsItsOwnTitleAndPrompt) {
  CHAR16 buffer[8] = u"ab";
  keys_ = std::u16string(1, kLook) + u"c\r";
  ShowEditBox(nullptr, 0, 0, buffer, 7);
  EXPECT_THAT(shown_, testing::IsSupersetOf({std::u16string(u"Edit Box"),
                                             std::u16string(u"Please input.............."),
                                             std::u16string(u"ab")}));
  EXPECT_EQ(std::u16string(buffer), u"abc");
}

TEST_F(EditBoxWindow, OkKeepsTheTextToItsLimitAndCancelLeavesTheBuffer) {
  CHAR16 buffer[5] = {u'x', u'x', u'x', u'x', u'x'};  // no terminator yet
  keys_ = u"\b\b\b\b\bqrstuvw\t\r";                   // three past the limit of four, then Ok
  ShowEditBox(nullptr, 0, 0, buffer, 4);
  EXPECT_EQ(std::u16string(buffer), u"qrst") << "cut to the limit and terminated";

  keys_ = u"\b\bz\t\t\r";  // typed, then Tab past Ok to Cancel
  next_ = 0;
  ShowEditBox(nullptr, 0, 0, buffer, 4);
  EXPECT_EQ(std::u16string(buffer), u"qrst");
}

}  // namespace
