// The text input as a person writes into it: characters at the caret, lines broken by Enter and
// held to nine, the caret moved by keys and by the pointer, and the text handed back only when the
// focus leaves with something written.
#include <memory>
#include <string>

#include "browser/engine/browser_action.h"
#include "browser/string_tokens.h"
#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/edit_range.h"
#include "gui/widgets/text_input.h"
#include "tests/gui/gui_scenario.h"
#include "tests/gui/widgets/front_end_recorder.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ElementsAre;

constexpr char16_t kEnter = 0x0D;
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kTab = 0x09;
constexpr uint16_t kCapacity = 40;

class TextInput : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    other = CRef<CWidget>::Adopt(new CWidget(ContentRoot()));
    other->GetView()->SetPosition(100, 600);
    other->GetView()->SetWidth(200);
    other->GetView()->SetHeight(30);
    other->SetFocusable(true);
    other->SetState(kWidgetNormal);
    other->RegisterFocusable();
  }

  // An area bound as the front end binds one: a string of up to kCapacity characters.
  void Make(const std::u16string& text) {
    input = CRef<CTextInput>::Adopt(new CTextInput(ContentRoot()));
    input->GetView()->SetPosition(100, 100);
    input->GetView()->SetWidth(400);
    input->GetView()->SetHeight(400);
    input->GetView()->SetBackgroundColor(0xFF303040);
    input->GetTextElement()->SetColor(0xFFFFFFFF);
    input->SetControlData(std::make_unique<CEditRange>(0, kCapacity, 0, kIntegerDecimal));
    input->SetValueType(kValueText);
    input->SetValue(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    input->SetFocusable(true);
    input->SetState(kWidgetNormal);
    input->RegisterFocusable();
    CApplication::GetInstance()->SetFocusView(input->GetView());
    Pass();
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      Press(0, c);
      Pass();
    }
  }
  CView* Focused() const {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }
  std::u16string Edit() const { return input->GetEditText(); }
  std::u16string Value() const {
    return reinterpret_cast<const char16_t*>(input->GetValue().Data());
  }

  FrontEndRecorder front_end;
  CRef<CWidget> other;
  CRef<CTextInput> input;
};

TEST_F(TextInput, CharactersGoInAtTheCaretAndEnterBreaksTheLine) {
  Make(u"");
  Type(u"a");
  Type({kEnter});
  Type(u"b");
  EXPECT_EQ(Edit(), u"a\nb");
  EXPECT_EQ(input->GetTextElement()->CountLines(), 2u);
  EXPECT_EQ(input->GetCaret(), 3);

  // Back to the first line, in after the a, then a Backspace closes the gap again.
  Press(SCAN_UP);
  Pass();
  EXPECT_EQ(input->GetCaret(), 1);
  Type(u"c");
  EXPECT_EQ(Edit(), u"ac\nb");
  Type({kBackspace});
  EXPECT_EQ(Edit(), u"a\nb");
  EXPECT_EQ(input->GetCaret(), 1);
  EXPECT_TRUE(WriteScreenPng("widgets_text_input.png"));
}

TEST_F(TextInput, KeysAtTheEdgesChangeNothingAndOnlyTabIsLeftToThePage) {
  Make(u"xy");
  const struct {
    uint32_t action;
    bool handled;
  } kCases[] = {{kActionLeft, true}, {kActionUp, true}, {kActionNext, false}};
  for (const auto& c : kCases) {
    EXPECT_EQ(input->HandleKey(c.action), c.handled) << c.action;
    EXPECT_EQ(input->GetCaret(), 0) << c.action;
    EXPECT_EQ(Edit(), u"xy") << c.action;
  }
  // Keys with a scan code are swallowed.
  for (const uint16_t scan : {SCAN_ESC, SCAN_PAGE_UP}) {
    Press(scan);
    Pass();
    EXPECT_EQ(Focused(), input->GetView()) << scan;
    EXPECT_EQ(Edit(), u"xy") << scan;
  }
  // Tab is left to the page, never typed.
  Press(0, kTab);
  Pass();
  EXPECT_EQ(Edit(), u"xy");
}

TEST_F(TextInput, ATenthLineIsRefusedWithOneWarningAndTheTextKept) {
  Make(u"");
  const std::u16string nine = u"1\n2\n3\n4\n5\n6\n7\n8\n9";
  Type(nine);
  EXPECT_EQ(Edit(), nine);
  EXPECT_TRUE(front_end.confirms.empty());
  Type({kEnter});
  EXPECT_EQ(Edit(), nine);
  EXPECT_EQ(input->GetCaret(), nine.size());
  ASSERT_EQ(front_end.confirms.size(), 1u);
  EXPECT_EQ(front_end.confirms[0].title_token, kStrLineLimitTitle);
  EXPECT_EQ(front_end.confirms[0].text_token, kStrLineLimitText);
  // A caret move is no insertion: nothing is undone.
  Press(SCAN_LEFT);
  Pass();
  EXPECT_EQ(Edit(), nine);
  EXPECT_EQ(front_end.confirms.size(), 1u);
}

TEST_F(TextInput, AFullTextTakesNoMoreCharacters) {
  Make(u"");
  Type(std::u16string(kCapacity + 3, u'z'));
  EXPECT_EQ(input->GetLength(), kCapacity);
  EXPECT_EQ(Edit(), std::u16string(kCapacity, u'z'));
}

TEST_F(TextInput, AClickBelowTheTextPutsTheCaretAtItsEndAndOpensTheFullPanel) {
  Make(u"hello");
  Click(150, 450);
  EXPECT_EQ(input->GetCaret(), 5);
  EXPECT_THAT(front_end.panel_modes, ElementsAre(3));
  Click(100 + 15 + 1, 100 + 12);
  EXPECT_EQ(input->GetCaret(), 0);
}

TEST_F(TextInput, TheTextIsHandedBackWhenTheFocusLeavesWithSomethingWritten) {
  Make(u"old");
  Type(u"!");
  CApplication::GetInstance()->SetFocusView(other->GetView());
  Pass();
  EXPECT_EQ(Value(), u"!old");
  EXPECT_EQ(input->GetValue().Size(), (kCapacity + 1) * sizeof(char16_t));
  EXPECT_GE(front_end.panel_hides, 1);

  // Emptied, it writes nothing back.
  CApplication::GetInstance()->SetFocusView(input->GetView());
  Pass();
  for (int i = 0; i < 4; ++i) {
    Press(SCAN_RIGHT);
    Pass();
  }
  Type(std::u16string(4, kBackspace));
  EXPECT_EQ(Edit(), u"");
  CApplication::GetInstance()->SetFocusView(other->GetView());
  Pass();
  EXPECT_EQ(Value(), u"!old");
}

TEST_F(TextInput, AWiderRangeTakesCharactersOnlyIntoBuffersOfItsOwnSize) {
  Make(u"abc");
  input->SetControlData(std::make_unique<CEditRange>(0, 4 * kCapacity, 0, kIntegerDecimal));
  input->SetValueType(kValueText);
  Type(std::u16string(kCapacity + 3, u'z'));
  EXPECT_EQ(input->GetLength(), 0);
  const std::u16string text(kCapacity + 3, u'y');
  input->SetValue(text.c_str(), (text.size() + 1) * sizeof(char16_t));
  Type(u"z");
  EXPECT_EQ(input->GetLength(), kCapacity + 4);
}

TEST_F(TextInput, AGrayedOutAreaTakesNoCharacters) {
  Make(u"abc");
  input->SetState(kWidgetDisabled);
  EXPECT_FALSE(input->HandleKey(kActionLetter));
  EXPECT_EQ(Edit(), u"abc");
}

}  // namespace
